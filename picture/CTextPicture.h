#pragma once
// A picture family of white surfaces carrying positioned text items: the title strip of an
// exported image or printed page. Up to 33 pictures of up to 64 items; the tables are
// module-level, so one owner at a time. Adding items does not draw: the owner redraws once
// afterwards. A picture's control keeps id -1; its presses are ignored and a release
// redraws every picture. UI thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "picture/COffScreenControl.h"
#include "picture/Surface.h"

namespace benirama {

struct TextItem {
    std::string text;  // Shift-JIS
    int32_t x = 0;
    int32_t y = 0;
    int32_t reserved = 0;
    int32_t format = 0;  // TextFormat flags; 0 is top-left
};

class CTextPicture {
public:
    static constexpr int32_t kCapacity = 33;
    static constexpr int32_t kMaxItems = 64;
    static constexpr int32_t kDefaultCharacterSize = 30;

    // Resets the family and adds picture 0 (see AddPicture).
    CTextPicture(COffScreenControl* control, const PixelRect& placement, int32_t reserved);

    // Adds picture t = count: no items, opaque text background, character size 30, drawn
    // once. Returns 0 with a GNLL line when 33 pictures exist already.
    int AddPicture(COffScreenControl* control, const PixelRect& placement, int32_t reserved);

    // Appends one item with a copy of sjisText. Returns 0 with a GNLL line when picture t
    // is full (or does not exist).
    int AddTextItem(int32_t t, int32_t x, int32_t y, std::string_view sjisText, int32_t reserved,
                    int32_t format);
    // Appends one item per character of sjisText, going down from (x, y) by 16 pixels (by
    // character size - 6 for sizes above 30). An empty text appends one empty item. Items
    // beyond the capacity are refused with one GNLL line; returns 0 then.
    int AddVerticalText(int32_t t, int32_t x, int32_t y, std::string_view sjisText,
                        int32_t reserved, int32_t format);

    // Each item goes into the rectangle (x, y) to (x + size x bytes, y + size).
    void RedrawTextPicture(int32_t t);
    void RedrawAllTextPictures();
    void PresentTextPicture(int32_t t);
    // Frees every picture's surface and items.
    void ReleaseTextPictures();

    void SetCharacterSize(int32_t t, int32_t characterSize);
    void SetTransparentText(int32_t t, int32_t transparent);

    int32_t PictureCount() const;
    int32_t ItemCount(int32_t t) const;
    // Item i of picture t; an empty item when there is none.
    TextItem Item(int32_t t, int32_t i) const;
    const Surface* TextSurface(int32_t t) const;
    void DrawTextPicture(int32_t t, DrawingSurface& target) const;
};

}  // namespace benirama
