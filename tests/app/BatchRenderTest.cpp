// The batch command end to end: the benirama executable runs as a child process on small
// songs made here, with its settings folder in a temporary folder and no display.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include "app/BatchRender.h"
#include "score/CKotoSongData.h"
#include "support/Files.h"
#include "support/SettingsBlock.h"
#include "support/ShiftJis.h"
#include "tests/common/TempFolder.h"

namespace benirama {
namespace {

// Reading the written images back needs the image plugins of an application object.
class QtEnvironment : public ::testing::Environment {
public:
    // Makes an application object only when none exists, so images can be read whether or not the
    // main made one. The offscreen platform is set only when no platform is named.
    void SetUp() override {
        // The program's main makes the application object; one must not be made twice.
        if (QCoreApplication::instance() != nullptr) return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static because the application object keeps references to argc and argv for its whole
        // life.
        static int argc = 1;
        static char name[] = "app_tests";
        static char* argv[] = {name, nullptr};
        application_ = new QGuiApplication(argc, argv);
    }
    // Deletes only an object this environment made; when the main made one, application_ stays
    // null and delete does nothing.
    void TearDown() override {
        delete application_;
        application_ = nullptr;
    }

private:
    QGuiApplication* application_ = nullptr;
};

// Registering during static initialisation makes gtest run SetUp before any test in the program.
const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// status is the exit code, or 128 plus the signal number when the child was killed; -1 remains
// only if no result was filled in.
struct ProcessRun {
    int status = -1;
    std::string errors;
};

class BatchRenderTest : public ::testing::Test {
protected:
    std::string ConfigHome() const { return folder.File("config"); }
    // Where the child is expected to keep setup.ini, under the XDG_CONFIG_HOME it is given.
    std::string SettingsPath() const { return ConfigHome() + "/Benirama/setup.ini"; }

    // Runs benirama with args under a fresh environment: no display server, no platform
    // chosen, XDG_CONFIG_HOME in the test's folder. extraEnv entries are NAME=VALUE.
    ProcessRun Benirama(const std::vector<std::string>& args,
                 const std::vector<std::string>& extraEnv = {}) const {
        const std::string errorsPath = folder.File("stderr.txt");
        const std::string outputPath = folder.File("stdout.txt");
        // Everything inside this branch runs only in the child, so the environment and descriptor
        // changes never touch the test process.
        const pid_t child = fork();
        if (child == 0) {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("QT_QPA_PLATFORM");
            setenv("XDG_CONFIG_HOME", ConfigHome().c_str(), 1);
            // putenv keeps the pointer, not a copy. The strings stay alive in extraEnv until execv
            // replaces the child's image.
            for (const std::string& entry : extraEnv) putenv(const_cast<char*>(entry.c_str()));
            const int err = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int in = open("/dev/null", O_RDONLY);
            // Standard error and output go to files in the test folder so they can be read after
            // the child ends. Standard input is /dev/null, so the child never waits for input.
            dup2(err, 2);
            dup2(out, 1);
            dup2(in, 0);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(BENIRAMA_EXECUTABLE));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(BENIRAMA_EXECUTABLE, argv.data());
            // execv returns only on failure; 127 then marks that the executable could not be
            // started.
            _exit(127);
        }
        ProcessRun run;
        int status = 0;
        waitpid(child, &status, 0);
        // A signal death maps to 128 plus the signal, e.g. signal 11 gives 139, so any abnormal
        // end is nonzero.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // Only standard error is returned; the standard output file is written but never read.
        run.errors = test::TempFolder::Read(errorsPath);
        return run;
    }

    // A 4/4 song of `measures` measures whose first measure opens with a quarter note.
    std::string Song(const std::string& name, int32_t measures, int32_t note) const {
        CKotoSongData song;
        EXPECT_EQ(song.NewSong(measures, 4, 0, 1), 1);
        NoteWord word;
        word.note = note;
        EXPECT_EQ(song.EnterNote(0, 0, EncodeNoteWord(word), 3, 0, 0), 1);
        // Song texts hold Shift-JIS, so the title is converted before being stored.
        song.SetHeaderText(HeaderText::Title, Utf8ToSjis("さくら").text);
        const std::string path = folder.File(name);
        EXPECT_EQ(song.SaveSong(path), 1);
        return path;
    }

    SettingsBlock ReadSettings() const {
        const std::string bytes = test::TempFolder::Read(SettingsPath());
        // A record of the wrong size fails the test but returns defaults, so the remaining checks
        // still run.
        EXPECT_EQ(bytes.size(), SettingsBlock::kSize);
        if (bytes.size() != SettingsBlock::kSize) return SettingsBlock{};
        return SettingsBlock::FromBytes(reinterpret_cast<const uint8_t*>(bytes.data()));
    }

    void WriteSettings(const SettingsBlock& block) const {
        // The folder is made first; WriteWholeFile puts its temporary file in the target's folder,
        // which must already exist.
        ASSERT_EQ(CreateFolderPath(ConfigHome() + "/Benirama"), 1);
        const auto bytes = block.ToBytes();
        ASSERT_EQ(WriteWholeFile(SettingsPath(), bytes.data(), bytes.size()), 1);
    }

    test::TempFolder folder;
};

QImage Load(const std::string& path) { return QImage(QString::fromStdString(path)); }

TEST_F(BatchRenderTest, HorizontalPngHoldsTheSamePixelsAsTheBitmap) {
    const std::string song = Song("five.kcn", 5, 69);
    const std::string png = folder.File("out.png");
    const std::string bmp = folder.File("out.bmp");
    const ProcessRun first = Benirama({song, png, "0", "hira", "2", "yoko"});
    ASSERT_EQ(first.status, 0) << first.errors;
    const ProcessRun second = Benirama({song, bmp, "0", "hira", "2", "yoko"});
    ASSERT_EQ(second.status, 0) << second.errors;

    // The signatures show each file extension chose its format: the 8-byte PNG header and the BMP
    // "BM".
    EXPECT_EQ(test::TempFolder::Read(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(test::TempFolder::Read(bmp).substr(0, 2), "BM");
    // The compressed PNG is expected to be under a tenth of the uncompressed bitmap's size.
    EXPECT_LT(GetFileSizeOf(png), GetFileSizeOf(bmp) / 10);  // compressed
    const QImage fromPng = Load(png).convertToFormat(QImage::Format_RGB32);
    const QImage fromBmp = Load(bmp).convertToFormat(QImage::Format_RGB32);
    // 1024 wide; two 144-pixel rows of measures sit below the 40-pixel title band.
    ASSERT_EQ(fromPng.size(), QSize(1024, 2 * 144 + 40));
    // Both images are converted to RGB32 first, so the comparison is of pixels rather than stored
    // formats.
    EXPECT_TRUE(fromPng == fromBmp);
    // The note 69 sits on 八 (line 72) of measure 0, below the 40-pixel title band.
    EXPECT_EQ(fromBmp.pixel(26 + 5, 40 + 73), qRgb(0, 0, 0));
    // The top right of the title band is white.
    EXPECT_EQ(fromBmp.pixel(1000, 5), qRgb(255, 255, 255));
    EXPECT_EQ(fromBmp.pixel(300, 40 + 144 + 50), qRgb(230, 230, 230));  // no measures 6, 7
}

TEST_F(BatchRenderTest, VerticalJpegAndTheSettingsLeftBehind) {
    // Values that differ from the defaults, so the check afterwards can tell which ones the batch
    // run overwrote and which it left alone.
    SettingsBlock before;
    before.scoreLayout = 0;
    before.tuningId = 3;
    before.firstStringPitch = 7;
    before.outputTitle = 0;
    before.outputLyrics = 0;
    before.verticalWidth = 1;
    ASSERT_TRUE(before.SetSongPath("/songs/kept.kcn"));
    WriteSettings(before);

    const std::string song = Song("six.kcn", 6, 62);
    const std::string jpg = folder.File("out.JPG");
    const ProcessRun run = Benirama({song, jpg, "0", "hira", "2", "tate"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(test::TempFolder::Read(jpg).substr(0, 2), "\xFF\xD8");
    const QImage image = Load(jpg);
    EXPECT_EQ(image.size(), QSize(2 * 108 + 108, 576));  // wide columns: verticalWidth is 0

    // The run stores title and lyrics on and wide columns, while layout, tuning, first string
    // pitch and song path come back as written.
    const SettingsBlock after = ReadSettings();
    EXPECT_EQ(after.outputTitle, 1);
    EXPECT_EQ(after.outputLyrics, 1);
    EXPECT_EQ(after.verticalWidth, 0);
    EXPECT_EQ(after.scoreLayout, 0);
    EXPECT_EQ(after.tuningId, 3);
    EXPECT_EQ(after.firstStringPitch, 7);
    EXPECT_EQ(after.SongPath(), "/songs/kept.kcn");
}

TEST_F(BatchRenderTest, TheTuningNameChoosesTheStringsElseTheStoredTuningStays) {
    struct Case {
        const char* tuningName;
        int32_t storedTuning;
        int32_t line;  // string line of note 67: 七 in 平調子, 二 in 古今調子
    };
    // The names match case-sensitively: "Hira" and the unknown "gakux" leave the stored tuning in
    // charge. "kokin" over stored 0 and "hira" over stored 4 show a known name winning; the
    // expected lines show stored row 4 puts note 67 where kokin does.
    const Case cases[] = {{"kokin", 0, 24}, {"Hira", 4, 24}, {"hira", 4, 64}, {"gakux", 0, 64}};
    const std::string song = Song("one.kcn", 1, 67);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tuningName);
        SettingsBlock stored;
        stored.tuningId = c.storedTuning;
        WriteSettings(stored);
        const std::string bmp = folder.File("tuning.bmp");
        const ProcessRun run = Benirama({song, bmp, "0", c.tuningName, "2", "yoko"});
        ASSERT_EQ(run.status, 0) << run.errors;
        const QImage image = Load(bmp);
        // The other string's line must stay white, so the note is drawn only on the expected
        // string.
        const int other = c.line == 24 ? 64 : 24;
        // x 26 + 5 and y 40 + line + 1 fall inside the note in measure 0, below the title band.
        EXPECT_EQ(image.pixel(26 + 5, 40 + c.line + 1), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(26 + 5, 40 + other + 1), qRgb(255, 255, 255));
        // A tuning name on the command line never changes the stored tuning.
        EXPECT_EQ(ReadSettings().tuningId, c.storedTuning);
    }
}

TEST_F(BatchRenderTest, AMissingSongEndsWithAnErrorAndNoImage) {
    const std::string png = folder.File("never.png");
    const ProcessRun run = Benirama({folder.File("missing.kcn"), png, "0", "hira", "4", "yoko"});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.errors.find("could not be loaded"), std::string::npos) << run.errors;
    // A failed load must leave no image file at all.
    EXPECT_EQ(PathExists(png), 0);
    EXPECT_EQ(ReadSettings().outputTitle, 1);  // the settings are still written

    const ProcessRun empty = Benirama({"", ""});  // a command line of two quotes
    // Two empty arguments must also end with a nonzero status.
    EXPECT_NE(empty.status, 0);
}

TEST_F(BatchRenderTest, AnUnwritableImageEndsWithAnError) {
    const std::string song = Song("two.kcn", 2, 62);
    // The image's folder does not exist, so the write must fail and the run end with a nonzero
    // status.
    const ProcessRun run = Benirama({song, folder.File("no/such/folder/x.png"), "0", "hira", "2", "tate"});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.errors.find("could not be written"), std::string::npos) << run.errors;
}

TEST_F(BatchRenderTest, NeedsNoDisplayEvenWhenOneIsNamed) {
    const std::string song = Song("three.kcn", 3, 62);
    const std::string png = folder.File("x.png");
    // A display is named but none runs, so the batch run must succeed without a display server.
    const ProcessRun run = Benirama({song, png, "0", "hira", "2", "yoko"}, {"DISPLAY=:97"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(PathExists(png), 1);
}

TEST(FitSongIntoRange, MovesTheSongByOctavesIntoTheStrings) {
    struct Case {
        std::vector<int32_t> notes;
        int32_t lowest;
        int32_t highest;
    };
    // Each case shifts the whole song by whole octaves: 50..60 plus 12 gives 62..72, and 86..90
    // minus 12 gives 74..78. 40..90 minus 12 keeps the top at 78 and lets the bottom fall to 28.
    const Case cases[] = {
        {{50, 60}, 62, 72},   // up one octave
        {{86, 90}, 74, 78},   // down one octave
        {{40, 90}, 28, 78},   // wider than the range: the top wins
        {{62, 81}, 62, 81},   // already in range
        {{}, 128, -1},        // no notes: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.notes));
        CKotoSongData song;
        ASSERT_EQ(song.NewSong(2, 4, 0, 1), 1);
        for (size_t i = 0; i < c.notes.size(); ++i) {
            NoteWord word;
            word.note = c.notes[i];
            ASSERT_EQ(song.EnterNote(0, static_cast<int32_t>(i), EncodeNoteWord(word), 1, 0, 0), 1);
        }
        FitSongIntoRange(song);
        int32_t lowest = 0;
        int32_t highest = 0;
        // For a song with no notes, NoteRange is expected to give lowest 128 and highest -1, as
        // the last case checks.
        song.NoteRange(-1, -1, lowest, highest);
        EXPECT_EQ(lowest, c.lowest);
        EXPECT_EQ(highest, c.highest);
    }
}

}  // namespace
}  // namespace benirama
