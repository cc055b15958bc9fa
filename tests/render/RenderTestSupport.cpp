/*
 * Implements the render test helpers. A gtest global environment provides the application object,
 * and songs and renderers are built through the program's own calls, each checked by a gtest
 * assertion so that a failed setup is reported inside the helper.
 */
#include "tests/render/RenderTestSupport.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#include "tests/common/QtTestEnvironment.h"

#include "render/PageBuilder.h"
#include "support/ShiftJis.h"

namespace benirama::test {

namespace {

// Registered during static initialization, before the tests run; gtest owns the environment
// object.
const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new QtTestEnvironment<QGuiApplication>("render_tests"));

}  // namespace

std::string Sjis(std::string_view utf8) {
    const TextConversion converted = Utf8ToSjis(utf8);
    // Uses EXPECT, not ASSERT, because gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(converted.ok) << utf8;
    return converted.text;
}

std::unique_ptr<CKotoSongData> EmptySong(int32_t measures, int32_t beats) {
    auto song = std::make_unique<CKotoSongData>();
    EXPECT_EQ(song->NewSong(measures, beats, 0, 1), 1);
    return song;
}

void PutNote(CSongData& song, int32_t measure, int32_t cell, int32_t note, int32_t timeIndex,
             int32_t slot, int32_t push, int32_t note2) {
    NoteWord word;
    word.note = note;
    word.push = push;
    ASSERT_EQ(song.EnterNote(measure, cell, EncodeNoteWord(word), timeIndex, slot, 0), 1);
    // Only a positive note2 adds a second note, so the default 0 leaves a single note.
    if (note2 > 0) {
        ASSERT_EQ(song.AddSecondNote(measure, cell, note2, timeIndex, slot, 0), 1);
    }
}

void PutRest(CSongData& song, int32_t measure, int32_t cell, int32_t timeIndex, int32_t slot) {
    ASSERT_EQ(song.EnterNote(measure, cell, SLOT_REST, timeIndex, slot, 0), 1);
}

std::unique_ptr<ScoreRenderer> MakeRenderer(int32_t layout, int32_t verticalWidth,
                                            int32_t firstStringPitch, int32_t tuningId) {
    return BuildPanels(layout, verticalWidth, firstStringPitch, tuningId, {}, nullptr, nullptr);
}

void ResetCursor() {
    cursorPanel = -1;
    cursorStep = -1;
}

}  // namespace benirama::test
