/*
 * Colours are looked up in three steps: the last colour returned, a direct grey table indexed by
 * the red byte, then linear probing in the slot table; a new colour gets the next table index from
 * Add.
 */
#include "picture/ColourIndex.h"

namespace benirama {

ColourIndex::ColourIndex() {
    grey_.fill(-1);
    slots_.fill(kEmpty);
}

int ColourIndex::IndexOf(QRgb colour) {
    colour &= 0xFFFFFFu;
    // Same colour as last time returns at once; last_ starts as kEmpty, which a masked colour,
    // with a zero top byte, never equals.
    if (colour == last_) return lastIndex_;
    const int red = qRed(colour);
    int index = -1;
    if (red == qGreen(colour) && red == qBlue(colour)) {
        index = grey_[static_cast<size_t>(red)];
        if (index < 0) {
            index = Add(colour);
            if (index >= 0) grey_[static_cast<size_t>(red)] = static_cast<int16_t>(index);
        }
    } else {
        // Fibonacci hashing of the 24 colour bits into the slot range.
        size_t slot = ((colour * 2654435761u) >> 22) & (kSlots - 1);
        while (slots_[slot] != kEmpty && slots_[slot] != colour) slot = (slot + 1) & (kSlots - 1);
        if (slots_[slot] == colour) {
            index = indexes_[slot];
        } else {
            index = Add(colour);
            if (index >= 0) {
                slots_[slot] = colour;
                indexes_[slot] = static_cast<uint8_t>(index);
            }
        }
    }
    // A refused colour is not remembered, so asking again goes through the tables and is refused
    // again.
    if (index >= 0) {
        last_ = colour;
        lastIndex_ = index;
    }
    return index;
}

int ColourIndex::Add(QRgb colour) {
    if (table_.size() >= kMaxColours) return -1;
    table_.append(colour | 0xFF000000u);
    return static_cast<int>(table_.size() - 1);
}

}  // namespace benirama
