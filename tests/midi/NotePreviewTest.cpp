/*
 * Drives NotePreview against the recording MIDI system. Reset opens the output and sends program
 * 107, and each Preview sends a note on at velocity 127 followed by its note off. While the output
 * is closed or could not be opened, previews return 0 and send nothing.
 */
#include <gtest/gtest.h>

#include "midi/NotePreview.h"
#include "tests/midi/PlaybackTestUtil.h"

namespace benirama {
namespace {

using test::Bytes;

class NotePreviewTest : public test::RecordingSystemTest {};

TEST_F(NotePreviewTest, ResetSelectsTheKotoAndEachPreviewIsAFiveMillisecondNote) {
    NotePreview preview;
    EXPECT_FALSE(preview.IsOpen());
    ASSERT_EQ(preview.Reset(), 1);
    EXPECT_EQ(preview.Preview(300), 1);  // the low byte: 44
    EXPECT_EQ(preview.Preview(62), 1);
    EXPECT_EQ(recording->Messages(), (std::vector<Bytes>{{0xC0, 107}, {0x90, 44, 127}, {0x80, 44, 0},
                                                          {0x90, 62, 127}, {0x80, 62, 0}}));
    const auto notes = EntriesOf(RecordedMidi::Kind::kShort);
    // Entry 0 is the program change, so note ons sit at odd indexes with their note offs right
    // after. Each pair must be at least kPreviewNoteMs apart.
    for (size_t on = 1; on + 1 < notes.size(); on += 2) {
        EXPECT_GE(notes[on + 1].time - notes[on].time, std::chrono::milliseconds(kPreviewNoteMs));
    }
}

TEST_F(NotePreviewTest, IsSilentWhileClosedAndResetReopens) {
    NotePreview preview;
    EXPECT_EQ(preview.Preview(60), 0);
    preview.Reset();
    preview.Close();
    EXPECT_FALSE(preview.IsOpen());
    EXPECT_EQ(preview.Preview(60), 0);
    ASSERT_EQ(preview.Reset(), 1);
    // The recorded order shows Close sending a reset before it closes, and a Reset on an open
    // output doing the same before it opens again. The Preview before any Reset leaves no entry.
    ASSERT_EQ(preview.Reset(), 1);  // closes the open output first
    std::vector<RecordedMidi::Kind> kinds;
    for (const RecordedMidi& e : recording->Entries()) kinds.push_back(e.kind);
    using K = RecordedMidi::Kind;
    EXPECT_EQ(kinds, (std::vector<K>{K::kOpen, K::kShort, K::kReset, K::kClose, K::kOpen, K::kShort, K::kReset,
                                     K::kClose, K::kOpen, K::kShort}));
}

TEST_F(NotePreviewTest, AnOutputThatCannotOpenLeavesPreviewsSilent) {
    // Opening fails here. The diagnostic must appear once even though Preview runs after Reset.
    recording->SetOpenFailure(MidiPortError::kNoDevice, "No audio output is reachable.");
    NotePreview preview;
    EXPECT_EQ(preview.Reset(), 0);
    EXPECT_FALSE(preview.IsOpen());
    EXPECT_EQ(preview.Preview(60), 0);
    EXPECT_EQ(CountLines("MDCT07000001"), 1);
}

}  // namespace
}  // namespace benirama
