#pragma once
// Colours to the indexes of a colour table of at most 256 entries, numbered in the order the
// colours are first seen. Score pictures have few colours (white, black, the background, the
// cursor) and the greys of smoothed text edges, so they fit; the caller turns to full colour
// when a 257th colour comes. Greys are looked up directly, other colours in a small
// open-addressed table, and the last colour is remembered since pixels come in runs.
// One object per image; any thread.

#include <array>
#include <cstdint>

#include <QList>
#include <QRgb>

namespace benirama {

class ColourIndex {
public:
    static constexpr int32_t kMaxColours = 256;

    ColourIndex();

    // The index of colour (its alpha ignored), added when new; -1 when it would be the 257th.
    int IndexOf(QRgb colour);
    // The colours by index, opaque.
    const QList<QRgb>& Table() const { return table_; }
    int32_t Count() const { return static_cast<int32_t>(table_.size()); }

private:
    static constexpr size_t kSlots = 1024;           // four times the most colours kept
    static constexpr uint32_t kEmpty = 0xFF000000u;  // never a colour without its alpha

    int Add(QRgb colour);

    std::array<int16_t, 256> grey_{};
    std::array<uint32_t, kSlots> slots_{};
    std::array<uint8_t, kSlots> indexes_{};
    QList<QRgb> table_;
    uint32_t last_ = kEmpty;
    int lastIndex_ = -1;
};

}  // namespace benirama
