#pragma once
// One large image composed of rendered surfaces: the whole-score export. Tiles (a source
// surface, not owned, and the size to copy from its top-left corner to a place on the
// canvas) wait in a list of at most 192 until they are composed; later tiles overwrite
// earlier ones. The owner creates, fills batch by batch, saves and deletes the canvas within
// one export. UI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "picture/Surface.h"

namespace benirama {

class CCanvasPicture {
public:
    static constexpr int32_t kMaxTiles = 192;

    // Makes a width x height canvas filled with background. On failure (a size below 1, or
    // no memory for the pixels) writes a GNLL line and returns 0; the canvas then has no
    // surface, composing does nothing and saving fails.
    int CreateCanvas(int32_t width, int32_t height, Rgb background);

    // Note the order: height first, x last. The 193rd waiting tile is refused with a GNLL
    // line (returns 0).
    int AddCanvasTile(const Surface* source, int32_t height, int32_t width, int32_t y, int32_t x);
    // Copies every waiting tile in the order added (clipped to the canvas); the tiles stay
    // waiting.
    void ComposeCanvas();
    // Forgets the waiting tiles; what was composed stays.
    void ClearCanvasTiles();
    // Writes the canvas as a 24-bit bitmap file. Returns 0 with a GNLL line on failure.
    int SaveCanvas(const std::string& path);
    void ReleaseCanvas();

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t TileCount() const { return count_; }
    const Surface* CanvasSurface() const { return surface_.get(); }

private:
    struct Tile {
        const Surface* source = nullptr;
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
    };

    Tile tiles_[kMaxTiles];
    int32_t count_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::unique_ptr<Surface> surface_;
};

}  // namespace benirama
