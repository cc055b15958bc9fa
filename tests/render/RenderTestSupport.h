#pragma once
// Helpers of the render tests: one application object on the offscreen platform, Shift-JIS
// literals, songs built cell by cell, and renderers without windows.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "render/ScoreRenderer.h"
#include "score/CKotoSongData.h"

namespace benirama::test {

std::string Sjis(std::string_view utf8);

// An empty song of that shape (every measure one rest), key row 0.
std::unique_ptr<CKotoSongData> EmptySong(int32_t measures, int32_t beats = 4);

// Enters a plucked note (time value index from the table) at slot 0 or 1 of a cell.
void PutNote(CSongData& song, int32_t measure, int32_t cell, int32_t note, int32_t timeIndex,
             int32_t slot = 0, int32_t push = 0, int32_t note2 = 0);
void PutRest(CSongData& song, int32_t measure, int32_t cell, int32_t timeIndex, int32_t slot = 0);

// Time value indexes.
constexpr int32_t kSixteenth = 0;
constexpr int32_t kEighth = 1;
constexpr int32_t kQuarter = 3;
constexpr int32_t kDottedQuarter = 4;
constexpr int32_t kHalf = 6;
constexpr int32_t kDoubleDottedHalf = 9;
constexpr int32_t kWhole = 10;

// A renderer with the 16 horizontal or 32 vertical panels of BuildPanels, without windows,
// tuning id 0 and first-string pitch D (the table's own pitches).
std::unique_ptr<ScoreRenderer> MakeRenderer(int32_t layout, int32_t verticalWidth = 0,
                                            int32_t firstStringPitch = 2, int32_t tuningId = 0);

// Places the cursor nowhere (it is process-wide).
void ResetCursor();

}  // namespace benirama::test
