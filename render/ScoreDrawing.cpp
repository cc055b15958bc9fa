/*
 * Draws one measure panel of either score layout onto a DrawingSurface. All score texts are
 * converted to Shift-JIS once, into a table built on first use and shared by both drawers. The
 * horizontal drawer walks the panel's items left to right, drawing heads, dots, push marks, names,
 * rests and lyrics, and records each note head in a per-beat group. Stems, flags and beams are
 * drawn from those groups only after every item is done. The vertical drawer walks items top down,
 * carrying the previous item, even across panels, to choose the repeat sign, and the last note's y
 * to push crowded notes sideways.
 */
#include "render/ScoreDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "render/RestSymbols.h"
#include "score/TuningTable.h"
#include "support/ShiftJis.h"

namespace benirama {

namespace {

// The texts of the score in the Shift-JIS bytes the surface draws, converted once.
struct ScoreTexts {
    // Indexed by string number and filled from kStringNames13 in the constructor.
    std::array<std::string, kStringCount> names;
    std::string cross, circle, reference;     // × ○ ※
    std::string blackTriangle, triangle, dot;  // ▲ △ ・
    std::string wo, o, tsu, noO;              // ｦ ｵ ﾂ ﾉｵ
    std::string continuation;                 // " ・"
    std::string repeat;                       // ゝ
    std::string longVowel, bar, fullMinus;    // ー ｜ －

    // Runs once, on the first call to Texts().
    ScoreTexts() {
        for (size_t j = 0; j < names.size(); ++j) names[j] = Convert(kStringNames13[j]);
        cross = Convert("×");
        circle = Convert("○");
        reference = Convert("※");
        blackTriangle = Convert("▲");
        triangle = Convert("△");
        dot = Convert("・");
        wo = Convert("ｦ");
        o = Convert("ｵ");
        tsu = Convert("ﾂ");
        noO = Convert("ﾉｵ");
        continuation = Convert(" ・");
        repeat = Convert("ゝ");
        longVowel = Convert("ー");
        bar = Convert("｜");
        fullMinus = Convert("－");
    }

    // Keeps only the converted bytes of Utf8ToSjis's result.
    static std::string Convert(std::string_view utf8) { return Utf8ToSjis(utf8).text; }
};

const ScoreTexts& Texts() {
    // A function-local static is initialised once, on first use, and lives for the rest of the
    // program, so returned references stay valid.
    static const ScoreTexts texts;
    return texts;
}

// An out-of-range string number yields an empty string, so callers can concatenate names without
// checking first.
const std::string& StringName(int32_t string) {
    static const std::string none;
    if (string < 0 || string >= kStringCount) return none;
    return Texts().names[static_cast<size_t>(string)];
}

// Counts bytes, not characters. Callers size rectangles as a per-byte width times this. With the
// 16-pixel vertical font, centre - 8 × bytes centres a two-byte character on the panel's middle.
int32_t Bytes(std::string_view text) { return static_cast<int32_t>(text.size()); }

// Lengths are doubles, so they are compared within a tolerance rather than with ==.
bool SameLength(double length, double cells) { return std::fabs(length - cells) < 1e-9; }

// Every score text is one line, left-aligned and vertically centred in its rectangle.
constexpr int32_t kScoreTextFormat = kTextLeft | kTextVCenter;

void Text(DrawingSurface& surface, int32_t left, int32_t top, int32_t right, int32_t bottom,
          std::string_view text) {
    surface.DrawText(PixelRect{left, top, right, bottom}, text, kScoreTextFormat);
}

// The end point follows LineTo's rule, which leaves out its last pixel; the beam drawing depends
// on this.
void Line(DrawingSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    surface.MoveTo(x0, y0);
    surface.LineTo(x1, y1);
}

// --- Horizontal score -------------------------------------------------------------------------

// Left of the note head: 1 "×" over "○", 2 "×", 3 and more "※".
void DrawHeadPushMark(DrawingSurface& surface, int32_t push, const PixelRect& rect) {
    // A push of 0 or less draws nothing.
    const ScoreTexts& t = Texts();
    if (push == 1) {
        // Both texts go into the same rectangle, so the circle is printed over the cross.
        surface.DrawText(rect, t.cross, kScoreTextFormat);
        surface.DrawText(rect, t.circle, kScoreTextFormat);
    } else if (push == 2) {
        surface.DrawText(rect, t.cross, kScoreTextFormat);
    } else if (push >= 3) {
        surface.DrawText(rect, t.reference, kScoreTextFormat);
    }
}

// Above the string name: 1 "▲", 2 "△", 3 and more "△" over "・".
void DrawNamePushMark(DrawingSurface& surface, int32_t push, int32_t x, int32_t top) {
    const ScoreTexts& t = Texts();
    // Each mark gets 12 pixels per byte on the 12-pixel row above the names.
    auto put = [&](const std::string& text) {
        Text(surface, x, top, x + 12 * Bytes(text), top + 12, text);
    };
    if (push == 1) {
        put(t.blackTriangle);
    } else if (push == 2) {
        put(t.triangle);
    } else if (push >= 3) {
        // The dot is drawn in the same place as the triangle, over it.
        put(t.triangle);
        put(t.dot);
    }
}

// One underline for a length of a cell or less, a second one for half a cell or less.
void DrawUnderlines(DrawingSurface& surface, int32_t x, int32_t height, double length) {
    // Both lines sit at the bottom of the name row (nameTop is height - 24). Example: length 0.5
    // draws both lines, 1.0 draws one, and 2.0 draws none.
    if (length <= 1.0) Line(surface, x, height - 12, x + 12, height - 12);
    if (length <= 0.5) Line(surface, x, height - 10, x + 12, height - 10);
}

struct HeadRecord {
    int32_t x = 0;
    int32_t top = 0;
    double length = 0.0;
    // Set from length < 2.0 when the head is recorded.
    bool isShort = false;    // below 2 cells: flagged or beamed
    // The panel's rest count when the head was recorded. Two heads with equal values have no rest
    // between them.
    int32_t restsBefore = 0;  // rest items drawn before this head in the panel
};

// Beats of a measure; a group collects the heads of one beat for stems and beams.
constexpr int32_t kBeatGroups = 8;
// Heads beyond this many in one beat are not recorded, so they get no stem.
constexpr int32_t kHeadsPerGroup = 24;

struct BeatGroup {
    std::array<HeadRecord, kHeadsPerGroup> heads;
    int32_t count = 0;
};

// A length of 0.5 or less gets two strokes, each 2 pixels below the one before. An up flag hangs
// right from the stem top at head.x + 10. A down flag rises 20 pixels across 10 to the right,
// starting near the lower stem end.
void DrawFlag(DrawingSurface& surface, const HeadRecord& head, bool up, int32_t stemLength) {
    const int32_t xr = head.x + 10;
    const int32_t strokes = head.length <= 0.5 ? 2 : 1;
    for (int32_t k = 0; k < strokes; ++k) {
        const int32_t lower = 2 * k;
        if (up) {
            Line(surface, xr, head.top - stemLength + lower, xr + 10,
                 head.top - stemLength + 20 + lower);
        } else {
            Line(surface, xr - 10, head.top + stemLength + 3 + lower, xr,
                 head.top + stemLength - 17 + lower);
        }
    }
}

void DrawStems(DrawingSurface& surface, const BeatGroup& group, int32_t height) {
    const int32_t n = group.count;
    if (n == 0) return;
    // Scales with the panel: a height of 160 gives 36 pixels.
    const int32_t stemLength = height * 9 / 40;

    // A head is beamed to the next one when it is short and no rest lies between them.
    std::array<bool, kHeadsPerGroup> beamedToNext{};
    int32_t firstBeamed = -1;
    int32_t lastBeamed = -1;
    // firstBeamed is the first head that starts a beam, and lastBeamed is the last head any beam
    // reaches. A single beam line joins those two. Example: short, short, long with no rest gives
    // first 0 and last 2.
    for (int32_t k = 0; k + 1 < n; ++k) {
        const HeadRecord& head = group.heads[static_cast<size_t>(k)];
        const HeadRecord& next = group.heads[static_cast<size_t>(k + 1)];
        if (!head.isShort || next.restsBefore != head.restsBefore) continue;
        beamedToNext[static_cast<size_t>(k)] = true;
        if (firstBeamed < 0) firstBeamed = k;
        lastBeamed = k + 1;
    }

    int64_t topSum = 0;
    for (int32_t k = 0; k < n; ++k) topSum += group.heads[static_cast<size_t>(k)].top;
    // Stems go up when the average head top is at or below a third of the height. Example: at
    // height 180 the threshold is 60, so heads averaging top 90 get up stems.
    const bool up = topSum >= static_cast<int64_t>(n) * (height / 3);

    // Stem ends of the beamed heads: up at the right edge of the head, down at its left.
    auto stemX = [&](const HeadRecord& head) { return up ? head.x + 10 : head.x; };
    // Down ends are one pixel beyond beamY because LineTo leaves out its end pixel. The first and
    // last beamed heads therefore meet the beam exactly.
    auto freeEnd = [&](const HeadRecord& head) {
        return up ? head.top - stemLength : head.top + stemLength + 6;
    };
    auto beamY = [&](const HeadRecord& head) {
        return up ? head.top - stemLength : head.top + stemLength + 5;
    };

    if (firstBeamed >= 0) {
        const HeadRecord& first = group.heads[static_cast<size_t>(firstBeamed)];
        const HeadRecord& last = group.heads[static_cast<size_t>(lastBeamed)];
        Line(surface, stemX(first), beamY(first), stemX(last), beamY(last));
        // LineTo leaves out its end point; draw it so the beam reaches the last stem.
        surface.SetPixel(stemX(last), beamY(last), kBlack);
    }

    for (int32_t k = 0; k < n; ++k) {
        const HeadRecord& head = group.heads[static_cast<size_t>(k)];
        const int32_t x = stemX(head);
        int32_t end = freeEnd(head);
        // Only heads strictly between the two beam ends are recomputed. The end heads keep
        // freeEnd, which already meets the beam.
        if (firstBeamed >= 0 && k > firstBeamed && k < lastBeamed) {
            // Inner heads end on the beam, found along x between its two ends.
            const HeadRecord& first = group.heads[static_cast<size_t>(firstBeamed)];
            const HeadRecord& last = group.heads[static_cast<size_t>(lastBeamed)];
            const int32_t x1 = stemX(first);
            const int32_t x2 = stemX(last);
            const int32_t y1 = beamY(first);
            const int32_t y2 = beamY(last);
            // Integer interpolation, with a guard for a zero-width beam. Example: ends (10, 40)
            // and (50, 60) give 50 at x = 30.
            const int32_t onBeam = x2 == x1 ? y1 : y1 + (y2 - y1) * (x - x1) / (x2 - x1);
            // The stem's own end pixel is left out, so a downward stem ends one further.
            end = up ? onBeam : onBeam + 1;
        }
        // The stem starts 3 pixels below the head's top.
        Line(surface, x, head.top + 3, x, end);
        // A short head gets a flag only when no beam touches it: it is not beamed to the next head
        // and is not the last beamed head.
        const bool flagged =
            head.isShort && !beamedToNext[static_cast<size_t>(k)] && k != lastBeamed;
        if (flagged) DrawFlag(surface, head, up, stemLength);
    }
}

}  // namespace

void DrawHorizontalPanel(const ScorePanel& panel, int32_t panelIndex, int32_t lyricsFlag,
                         DrawingSurface& surface) {
    const int32_t width = panel.Width();
    const int32_t height = panel.Height();
    // Centres a 10-pixel head on its string line. At height 180, step is 10, so the head's top is
    // 5 above the line.
    const int32_t step = height / 18;
    const StringMap& strings = panel.strings;
    const ScoreTexts& t = Texts();

    // Highlights three of the panel's 24 columns, starting at cursorStep rounded down to a
    // multiple of 3. Example: cursorStep 7 fills columns 6 to 9 of width/24 each.
    if (panelIndex == cursorPanel && cursorStep != -1) {
        const int32_t cell = cursorStep / 3 * 3;
        surface.FillRect(PixelRect{cell * (width / 24), 0, (cell + 3) * (width / 24), height},
                         kCursorGreen);
    }

    // Bars at both panel edges join the first and last string lines.
    const int32_t firstLine = strings.Row(0).position;
    const int32_t lastLine = strings.Row(kStringCount - 1).position;
    Line(surface, 0, firstLine, 0, lastLine);
    Line(surface, width - 1, firstLine, width - 1, lastLine);
    for (int j = 0; j < kStringCount; ++j) {
        Line(surface, 0, strings.Row(j).position, width, strings.Row(j).position);
    }

    // Transparent text keeps the string lines and the cursor band visible under the texts.
    const BackgroundMode previousMode = surface.SetBackgroundMode(BackgroundMode::kTransparent);
    const SurfaceFont previousFont = ScoreRenderer::SelectFont(surface, 12);

    // Fresh per call, so beams never reach across panels.
    std::array<BeatGroup, kBeatGroups> groups;
    int32_t restsDrawn = 0;
    const int32_t nameTop = height - 24;

    for (int32_t i = 0; i < panel.itemCount; ++i) {
        const DrawingItem& item = panel.items[static_cast<size_t>(i)];
        const int32_t x0 = item.x;

        if (item.note >= 0 && item.string >= 0 && item.string < kStringCount) {
            const int32_t top = strings.Row(item.string).position - step / 2;
            // Heads of 4 cells or more are hollow.
            const Rgb fill = item.length < 4.0 ? kBlack : kWhite;
            surface.Ellipse(PixelRect{x0, top, x0 + 10, top + 10}, fill);
            if (item.note2 >= 1 && item.string2 >= 0 && item.string2 < kStringCount) {
                const int32_t top2 = strings.Row(item.string2).position - step / 2;
                surface.Ellipse(PixelRect{x0, top2, x0 + 10, top2 + 10}, fill);
            }
            const double length = item.length;
            // These lengths take a dot. Lengths 3.5 and 7.0 take a second dot further right.
            const bool dotted = SameLength(length, 1.5) || SameLength(length, 3.0) ||
                                SameLength(length, 3.5) || SameLength(length, 6.0) ||
                                SameLength(length, 7.0);
            if (dotted) surface.Ellipse(PixelRect{x0 + 12, top + 3, x0 + 16, top + 7}, kBlack);
            if (SameLength(length, 3.5) || SameLength(length, 7.0)) {
                surface.Ellipse(PixelRect{x0 + 18, top + 3, x0 + 22, top + 7}, kBlack);
            }
            DrawHeadPushMark(surface, item.push, PixelRect{x0 - 10, top, x0, top + 10});

            // Only heads with a beat of 0 to 7 are recorded; others get no stem.
            if (item.beat >= 0 && item.beat < kBeatGroups) {
                BeatGroup& group = groups[static_cast<size_t>(item.beat)];
                if (group.count < kHeadsPerGroup) {
                    group.heads[static_cast<size_t>(group.count++)] =
                        HeadRecord{x0, top, length, length < 2.0, restsDrawn};
                }
            }

            // Copied, because StringName returns a shared reference that must not be appended to.
            std::string names = StringName(item.string);
            if (item.note2 >= 1) names += StringName(item.string2);
            Text(surface, x0, nameTop, x0 + 12 * Bytes(names), nameTop + 12, names);
            DrawUnderlines(surface, x0, height, length);
            DrawNamePushMark(surface, item.push, x0, nameTop - 12);
        } else if (item.note == -1 && item.push != 0) {
            // A push made on a sounding string (a push-only event): its mark where the
            // string names go, and no rest, so it never breaks a beam.
            DrawNamePushMark(surface, item.push, x0, nameTop - 12);
        } else if (item.note == -1) {
            // RestSymbolFor returns null for lengths below half a cell, which draw no symbol.
            if (const RestSymbol* symbol = RestSymbolFor(item.length)) {
                DrawRestSymbol(surface, *symbol, x0, height / 2 - 16);
            }
            Text(surface, x0, nameTop, x0 + 12, nameTop + 12, t.circle);
            DrawUnderlines(surface, x0, height, item.length);
            // Counted after drawing, so every head recorded later gets a different restsBefore
            // from heads before this rest.
            ++restsDrawn;
        }

        const std::string_view lyric = item.Lyric();
        // A lyric of "-" is not drawn.
        if (lyricsFlag == 1 && !lyric.empty() && lyric != "-") {
            Text(surface, x0, height - 12, x0 + 12 * Bytes(lyric), height, lyric);
        }
    }

    // When the panel's first item is 8 cells long, no group gets stems.
    const bool wholeMeasureNote = panel.itemCount > 0 && SameLength(panel.items[0].length, 8.0);
    if (!wholeMeasureNote) {
        for (const BeatGroup& group : groups) DrawStems(surface, group, height);
    }

    // Restores the surface state in reverse order of setting it.
    surface.SelectFont(previousFont);
    surface.SetBackgroundMode(previousMode);
}

// --- Vertical score ----------------------------------------------------------------------------

namespace {

// These pushes are drawn below the string name instead of before it.
bool IsDelayedPush(int32_t push) { return push >= 5 && push <= 7; }

// Push mark before a string name: 1 or 5 "ｦ", 2 or 6 "ｵ", 7 "ﾂ", 3, 4, 8 and more "ﾉｵ".
const std::string& VerticalPushMark(int32_t push) {
    static const std::string none;
    const ScoreTexts& t = Texts();
    if (push == 1 || push == 5) return t.wo;
    if (push == 2 || push == 6) return t.o;
    if (push == 7) return t.tsu;
    // Covers 3, 4, and every push above 7. A push of 0 or less falls through to the empty string.
    if (push >= 3) return t.noO;
    return none;
}

bool HasDoubleByte(std::string_view text) {
    // Any Shift-JIS lead byte means the lyric holds at least one full-width character.
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return IsSjisLeadByte(static_cast<unsigned char>(c)); });
}

// A lyric in the column at the right: single-byte text on one line, otherwise one character
// per line, 10 pixels apart, with the long-vowel mark turned upright.
void DrawVerticalLyric(DrawingSurface& surface, std::string_view lyric, int32_t left,
                       int32_t y0) {
    if (lyric.empty()) return;
    if (!HasDoubleByte(lyric)) {
        Text(surface, left - 16, y0, left + 16, y0 + 16, lyric);
        return;
    }
    const ScoreTexts& t = Texts();
    int32_t y = y0;
    size_t i = 0;
    while (i < lyric.size()) {
        const bool lead = IsSjisLeadByte(static_cast<unsigned char>(lyric[i]));
        // A lead byte at the very end is taken alone, so substr never reads past the text.
        const size_t n = (lead && i + 1 < lyric.size()) ? 2 : 1;
        std::string_view character = lyric.substr(i, n);
        i += n;
        // Full-width minus is dropped without advancing y.
        if (character == t.fullMinus) continue;
        // Horizontal marks become vertical bars so they read correctly down the column.
        if (character == t.longVowel) character = t.bar;
        if (character == "-") character = "|";
        Text(surface, left, y, left + 16, y + 16, character);
        // Steps 10 pixels although each cell is 16 high.
        y += 10;
    }
}

}  // namespace

void DrawVerticalPanel(const ScorePanel& panel, int32_t panelIndex, int32_t lyricsFlag,
                       const DrawingItem* previous, DrawingSurface& surface) {
    const int32_t width = panel.Width();
    const int32_t height = panel.Height();
    const int32_t centre = width / 2;
    const ScoreTexts& t = Texts();

    if (panelIndex == cursorPanel && cursorStep != -1) {
        // Example: height 480 and cursorStep 5 give a band from 60 to 120.
        const int32_t top = cursorStep / 3 * 3 * (height / 24);
        surface.FillRect(PixelRect{0, top, width, top + 3 * (height / 24)}, kCursorGreen);
    }

    surface.MoveTo(0, 0);
    surface.LineTo(width - 1, 0);
    surface.LineTo(width - 1, height - 1);
    surface.LineTo(0, height - 1);
    surface.LineTo(0, 0);

    if (panel.measureTicks > 0) {
        // One line every 48 ticks, full width on beat multiples and two-thirds width otherwise.
        // Example: 384 ticks with beatWidth 96 gives full lines at 96, 192 and 288.
        for (int32_t tick = 48; tick < panel.measureTicks; tick += 48) {
            // Widened to 64 bits so tick × height cannot overflow before the division.
            const int32_t y = static_cast<int32_t>(static_cast<int64_t>(tick) * height /
                                                   panel.measureTicks);
            const bool wholeBeat = tick % ScoreRenderer::beatWidth == 0;
            Line(surface, 0, y, wholeBeat ? width : 2 * width / 3, y);
        }
    }

    const BackgroundMode previousMode = surface.SetBackgroundMode(BackgroundMode::kTransparent);
    const SurfaceFont previousFont = ScoreRenderer::SelectFont(surface, 16);

    struct Remembered {
        int32_t note, push, push2, note2;
    };
    // Seeded from the item before the panel so a repeat sign can refer back across panels.
    bool havePrevious = previous != nullptr;
    Remembered last{};
    if (previous != nullptr) {
        last = Remembered{previous->note, previous->push, previous->push2, previous->note2};
    }
    // Starts 16 above the top, so a first note at y ≥ 0 is never counted as crowded.
    int32_t previousNoteY = -16;
    bool previousShifted = false;

    // A text ending below the panel moves up to end at its bottom, in a smaller font.
    auto drawFitted = [&](int32_t left, int32_t y0, int32_t right, std::string_view text) {
        // Uses the 10-pixel font only for this text, then puts back the font that was selected.
        if (y0 + 16 > height) {
            const SurfaceFont normal = ScoreRenderer::SelectFont(surface, 10);
            Text(surface, left, height - 16, right, height, text);
            surface.SelectFont(normal);
        } else {
            Text(surface, left, y0, right, y0 + 16, text);
        }
    };

    for (int32_t i = 0; i < panel.itemCount; ++i) {
        const DrawingItem& item = panel.items[static_cast<size_t>(i)];
        const int32_t y0 = item.y;
        int32_t lyricLeft = width * 13 / 16 - 8;

        // -1 and -2 are non-note items. A push alone shows its mark. Otherwise a triangle marks 1
        // cell or less and a circle anything longer, and -2 adds the continuation dots.
        if (item.note == -1 || item.note == -2) {
            if (item.push != 0) {
                const std::string& mark = VerticalPushMark(item.push);
                const int32_t left = centre - 8 * Bytes(mark);
                drawFitted(left, y0, left + 16, mark);
            } else {
                const std::string& sign = item.length <= 1.0 ? t.triangle : t.circle;
                const int32_t left = centre - 8 * Bytes(sign);
                drawFitted(left, y0, left + 16, sign);
                if (item.note == -2) {
                    const int32_t dotLeft = centre - 8 * Bytes(t.continuation);
                    drawFitted(dotLeft, y0, dotLeft + 16 * Bytes(t.continuation), t.continuation);
                }
            }
        } else if (item.note >= 0 && item.string >= 0 && item.string < kStringCount) {
            std::string text;
            // Delayed pushes stay out of the text and are drawn under it in the loop below.
            if (!IsDelayedPush(item.push)) text += VerticalPushMark(item.push);
            text += StringName(item.string);
            if (item.note2 > 0) {
                if (!IsDelayedPush(item.push2)) text += VerticalPushMark(item.push2);
                text += StringName(item.string2);
            }
            // A note within 15 pixels of the previous one moves 24 pixels right, but never two in
            // a row. Example: notes at y 100, 110 and 120 are drawn unshifted, shifted and
            // unshifted.
            const bool shifted = y0 - previousNoteY <= 15 && !previousShifted;
            const int32_t shift = shifted ? 24 : 0;
            // The lyric column moves right with the shifted note.
            if (shifted) lyricLeft = width * 13 / 16 + 8;

            // last is updated for every item, rests included, so only an identical directly
            // preceding item turns this one into "ゝ".
            const bool repeated = havePrevious && item.note == last.note &&
                                  item.push == last.push && item.push2 == last.push2 &&
                                  item.note2 == last.note2;
            const std::string& shown = repeated ? t.repeat : text;
            const int32_t left = centre - 8 * Bytes(shown) + shift;
            drawFitted(left, y0, left + 16 * Bytes(shown), shown);

            // The second push counts only when there is a second note.
            for (const int32_t push : {item.push, item.note2 > 0 ? item.push2 : 0}) {
                if (!IsDelayedPush(push)) continue;
                const std::string& mark = VerticalPushMark(push);
                const int32_t markLeft = centre - 8 * Bytes(mark) + shift;
                // Drawn 8 pixels below the name and not fitted to the panel bottom.
                Text(surface, markLeft, y0 + 8, markLeft + 16 * Bytes(mark), y0 + 24, mark);
            }
            previousNoteY = y0;
            previousShifted = shifted;
        }

        // Lyrics are drawn for every kind of item, at the column chosen above.
        if (lyricsFlag == 1) DrawVerticalLyric(surface, item.Lyric(), lyricLeft, y0);

        havePrevious = true;
        last = Remembered{item.note, item.push, item.push2, item.note2};
    }

    surface.SelectFont(previousFont);
    surface.SetBackgroundMode(previousMode);
}

}  // namespace benirama
