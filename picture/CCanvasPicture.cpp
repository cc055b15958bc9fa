/*
 * Builds an export canvas, collects up to kMaxTiles tile records, copies them onto the canvas in
 * order and saves it as a 24-bit bitmap. A tile records only its source pointer, size and
 * position, so each source must stay alive until ComposeCanvas runs.
 */
#include "picture/CCanvasPicture.h"

#include "picture/BitmapFile.h"
#include "picture/PictureErrors.h"

namespace benirama {

int CCanvasPicture::CreateCanvas(int32_t width, int32_t height, Rgb background) {
    // The count and size are reset before the size is checked, so a failed call leaves neither a
    // canvas nor any tiles.
    count_ = 0;
    width_ = width;
    height_ = height;
    surface_.reset();
    if (width < 1 || height < 1) {
        ReportPictureError(gnll::kImageError);
        return 0;
    }
    surface_ = Surface::MakeExportCanvas(width, height, background);
    if (!surface_) {
        ReportPictureError(gnll::kImageError);
        return 0;
    }
    return 1;
}

// The arguments come height, width, y, x, while the Tile stores them as x, y, width, height.
int CCanvasPicture::AddCanvasTile(const Surface* source, int32_t height, int32_t width, int32_t y,
                                  int32_t x) {
    if (count_ >= kMaxTiles) {
        ReportPictureError(gnll::kImageError);
        return 0;
    }
    tiles_[count_] = Tile{source, x, y, width, height};
    ++count_;
    return 1;
}

void CCanvasPicture::ComposeCanvas() {
    if (!surface_) return;
    for (int32_t i = 0; i < count_; ++i) {
        const Tile& tile = tiles_[i];
        if (tile.source == nullptr) continue;
        // Copies the top-left width by height block of the source to x, y; later tiles overwrite
        // earlier ones where they overlap.
        surface_->CopyFrom(*tile.source, PixelRect{0, 0, tile.width, tile.height}, tile.x, tile.y);
    }
}

void CCanvasPicture::ClearCanvasTiles() { count_ = 0; }

int CCanvasPicture::SaveCanvas(const std::string& path) {
    // Without a canvas, the null image makes WriteBitmapFile report an image error and return 0.
    return WriteBitmapFile(surface_ ? surface_->Image() : QImage(), path, 0);
}

void CCanvasPicture::ReleaseCanvas() {
    surface_.reset();
    count_ = 0;
}

}  // namespace benirama
