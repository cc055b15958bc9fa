// A real playback on the embedded synthesizer, when this machine can sound at all.
#include <gtest/gtest.h>

#include "platform/SynthMidiPort.h"
#include "tests/midi/PlaybackTestUtil.h"

namespace benirama {
namespace {

TEST(SynthPlayback, PlaysAShortSongThroughTheSynthesizer) {
    {
        SynthMidiPort probe;
        if (!probe.Open()) {
            GTEST_SKIP() << "The embedded synthesizer cannot sound on this machine: "
                         << probe.FailureReason();
        }
    }
    auto song = test::EditSong(250000, {{0, 67, 480}, {480, 69, 480}, {480, 71, 960}});
    std::atomic<int> ends{0};
    ASSERT_EQ(song->Play([&] { ++ends; }, [](int32_t, int32_t, const MidiEvent*) {}, 1, 0), 1);
    ASSERT_TRUE(test::WaitUntil([&] { return ends.load() == 1; }));
    EXPECT_EQ(song->Stop(), 1);
    EXPECT_FALSE(SynthMidiPort::ActiveAudioDriver().empty());
    EXPECT_EQ(ReleaseSharedSynthesizer(), 1);
}

}  // namespace
}  // namespace benirama
