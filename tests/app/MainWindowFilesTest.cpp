// The main window's file commands with the dialogs answered by the test, and what survives
// between two start-ups ("tmp.kcn" and "setup.ini" in the settings folder).
#include <QComboBox>
#include <QScrollBar>

#include "app/CHelpDlg.h"
#include "app/KeyboardHook.h"
#include "support/Files.h"
#include "support/UserMessage.h"
#include "tests/app/MainWindowTestSupport.h"

namespace benirama::test {
namespace {

// A song file in another key with a title and one note in its first cell.
std::string WriteSong(const std::string& path, int32_t key, int32_t note) {
    CKotoSongData song;
    song.NewSong(20, 4, key, 1);
    song.SetHeaderText(HeaderText::Title, Utf8ToSjis("さくら").text);
    song.EnterNote(0, 0, note, 1, 0, 0);
    EXPECT_EQ(song.SaveSong(path), 1);
    return path;
}

// Pressing Save with an empty saveAnswer_ makes the fixture's dialog return 0, which counts as a
// cancel. The dialog is still asked, and the fixture records it as extension, filter and initial
// name joined by spaces.
TEST_F(MainWindowTest, SaveAsProposesANameAndWritesTheSong) {
    CBeniramaDlg& w = Start();
    w.OnCommand(kButtonSave);  // cancelled: nothing written
    ASSERT_EQ(saveAsked_.size(), 1u);
    // Traced: "kcn" + " " + "kcn files|*.kcn|" + " " + "new_song.kcn". The proposed name of a
    // fresh song is new_song.kcn.
    EXPECT_EQ(saveAsked_[0], "kcn kcn files|*.kcn| new_song.kcn");
    // The keyboard hook is back in place after the dialog closes.
    EXPECT_TRUE(w.Hook().IsInstalled());

    PlaceCursor(0, 0);
    // Writes a note at cursor panel 0, step 0 so that slot 0 of cell 0 holds something to compare
    // after reloading.
    Post(WM_SCORE_STRING, 3, 0);
    saveAnswer_ = folder_.File("mine.kcn");
    w.OnCommand(kButtonSave);
    // A written song file always has exactly CSongData::kFileSize bytes.
    EXPECT_EQ(GetFileSizeOf(saveAnswer_), CSongData::kFileSize);
    CKotoSongData back;
    int32_t m = 0, b = 0, k = 0;
    // LoadSong returns 1 on success and fills the three out values; only the slot is checked here.
    ASSERT_EQ(back.LoadSong(saveAnswer_, m, b, k), 1);
    EXPECT_EQ(back.Slot(0, 0), w.Song().Slot(0, 0));

    // A save that cannot be written tells the user.
    UserMessageCapture messages;
    // The folder does not exist, so the write fails and exactly one user message is raised.
    saveAnswer_ = folder_.File("missing-folder/x.kcn");
    w.OnCommand(kButtonSave);
    EXPECT_EQ(messages.Messages().size(), 1u);
}

TEST_F(MainWindowTest, OpenShowsTheSongInTheFirstKeyWithItsTitle) {
    CBeniramaDlg& w = Start();
    // A cancelled open leaves the default 16-measure song in place.
    w.OnCommand(kButtonOpen);  // cancelled
    ASSERT_EQ(openAsked_.size(), 1u);
    EXPECT_EQ(openAsked_[0], "kcn kcn files|*.kcn|mwd files|*.mwd|");
    EXPECT_EQ(w.Song().measureCount(), 16);

    w.ScrollBar()->setValue(0);
    // The file is written in key 4 but opened in key 0. The Shift JIS title comes back as UTF-8
    // behind the fixed window title prefix.
    openAnswer_ = WriteSong(folder_.File("sakura.v2.mwd"), 4, 64);
    w.OnCommand(kButtonOpen);
    EXPECT_EQ(w.Song().measureCount(), 20);
    EXPECT_EQ(w.Song().keyIndex(), 0);
    EXPECT_EQ(w.KeySelector()->currentIndex(), 0);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("箏の楽譜ソフト　さくら"));
    EXPECT_EQ(w.Settings().SongPath(), openAnswer_);
    // The file's 20 measures on 16-panel pages need 2 pages, and the view starts at measure 0.
    EXPECT_EQ(w.PageCount(), 2);
    EXPECT_EQ(w.TopMeasure(), 0);
    // Only the last extension is replaced.
    EXPECT_EQ(w.ProposedSaveName(), folder_.File("sakura.v2.kcn"));
    EXPECT_TRUE(w.Hook().IsInstalled());
}

TEST_F(MainWindowTest, AFileThatCannotBeLoadedLeavesTheSongOnScreen) {
    CBeniramaDlg& w = Start();
    PlaceCursor(0, 0);
    Post(WM_SCORE_STRING, 5, 0);
    const int32_t before = w.Song().Slot(0, 0);
    UserMessageCapture messages;
    openAnswer_ = folder_.Write("broken.kcn", "not a song");
    w.OnCommand(kButtonOpen);
    EXPECT_EQ(w.Song().Slot(0, 0), before);
    // The song path stays at the start-up default, tmp.mwd in the working folder, because the
    // failed load changed nothing.
    EXPECT_EQ(w.Settings().SongPath(), JoinPath(w.WorkingFolder(), "tmp.mwd"));
    ASSERT_FALSE(messages.Messages().empty());
    EXPECT_NE(messages.Messages().back().find("broken.kcn"), std::string::npos);
}

TEST_F(MainWindowTest, NewSongKeepsThePageAndNamesTheSongTmpMwd) {
    CBeniramaDlg& w = Start();
    openAnswer_ = WriteSong(folder_.File("long.kcn"), 0, 60);
    w.OnCommand(kButtonOpen);
    // With 20 measures and 16 panels, the maximum scroll position puts measure 16 at the top.
    w.ScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(w.TopMeasure(), 16);
    // New goes back to 16 measures of rests but keeps the scrolled page, so TopMeasure stays 16.
    w.OnCommand(kButtonNew);
    EXPECT_EQ(w.Song().measureCount(), 16);
    EXPECT_EQ(w.Song().Slot(0, 0), SLOT_REST);
    EXPECT_EQ(w.TopMeasure(), 16);
    EXPECT_EQ(w.Settings().SongPath(), JoinPath(w.WorkingFolder(), "tmp.mwd"));
    EXPECT_EQ(w.ProposedSaveName(), "new_song.kcn");
}

TEST_F(MainWindowTest, TheSongAndTheSettingsSurviveTheNextStart) {
    // The fixture points XDG_CONFIG_HOME at folder_, so the settings folder is folder_/Benirama.
    const std::string kept = folder_.File("Benirama/tmp.kcn");
    const std::string setup = folder_.File("Benirama/setup.ini");
    {
        CBeniramaDlg& w = Start();
        // Layout 1 is the vertical score, which shows 32 panels after the restart.
        w.LayoutSelector()->setCurrentIndex(1);
        w.TuningSelector()->setCurrentIndex(3);
        openAnswer_ = WriteSong(folder_.File("song.kcn"), 0, 62);
        w.OnCommand(kButtonOpen);
        // Exit writes the current song to tmp.kcn.
        w.OnCommand(kButtonExit);
        EXPECT_EQ(GetFileSizeOf(kept), CSongData::kFileSize);
        // The window is destroyed before setup.ini is checked.
        window_.reset();
    }
    EXPECT_EQ(GetFileSizeOf(setup), static_cast<int32_t>(SettingsBlock::kSize));
    {
        CBeniramaDlg& w = Start();
        EXPECT_EQ(w.LayoutSelector()->currentIndex(), 1);
        EXPECT_EQ(w.Renderer().PanelCount(), 32);
        EXPECT_EQ(w.TuningSelector()->currentIndex(), 3);
        EXPECT_EQ(DecodeNoteWord(w.Song().Slot(0, 0)).note, 62);
        EXPECT_EQ(w.Song().measureCount(), 20);
        // The resumed song proposes the path of the previous run.
        EXPECT_EQ(w.ProposedSaveName(), folder_.File("song.kcn"));

        // Escape (reject) keeps nothing; the close box keeps the song.
        PlaceCursor(0, 0);
        // A new note on string 0 changes the slot in memory. reject() must leave the file on disk
        // with the old note 62.
        Post(WM_SCORE_STRING, 0, 0);
        w.reject();
        CKotoSongData onDisk;
        int32_t m = 0, b = 0, k = 0;
        ASSERT_EQ(onDisk.LoadSong(kept, m, b, k), 1);
        EXPECT_EQ(DecodeNoteWord(onDisk.Slot(0, 0)).note, 62);
        // Closing the window writes the song, so the file now matches what is in memory.
        w.close();
        ASSERT_EQ(onDisk.LoadSong(kept, m, b, k), 1);
        EXPECT_EQ(onDisk.Slot(0, 0), w.Song().Slot(0, 0));
    }
}

TEST_F(MainWindowTest, HelpOpensTheHelpPagesWithTheHookOff) {
    CBeniramaDlg& w = Start();
    // While the help dialog is shown the hook is removed. Rejecting the dialog installs it again.
    w.OnCommand(kButtonHelp);
    ASSERT_NE(w.HelpDialog(), nullptr);
    EXPECT_TRUE(w.HelpDialog()->isVisible());
    EXPECT_FALSE(w.Hook().IsInstalled());
    w.HelpDialog()->reject();
    EXPECT_TRUE(w.Hook().IsInstalled());
}

TEST(HelpPages, AreFoundInTheSourceTreeAboveTheBuildFolder) {
    // The search starts at the build folder and finds the source tree's resources/help/index.html.
    // A path with no help pages gives an empty string.
    const std::string index = FindHelpIndex(BENIRAMA_BINARY_DIR);
    ASSERT_FALSE(index.empty());
    EXPECT_EQ(index, JoinPath(BENIRAMA_SOURCE_DIR, "resources/help/index.html"));
    EXPECT_EQ(FindHelpIndex("/nonexistent/bin"), "");
}

TEST(FileDialogFilters, PairsBecomeQtFilters) {
    // Each "label|pattern|" pair becomes "label (pattern)", pairs are joined by ";;", and the
    // trailing separator adds no empty entry.
    EXPECT_EQ(QtFilterOf("kcn files|*.kcn|mwd files|*.mwd|"),
              QStringLiteral("kcn files (*.kcn);;mwd files (*.mwd)"));
    EXPECT_EQ(QtFilterOf("kcn files|*.kcn|"), QStringLiteral("kcn files (*.kcn)"));
    // Only the last path part is checked for an extension: the dot in the folder "b.c" does not
    // count, and an existing ".mwd" is kept.
    EXPECT_EQ(WithDefaultExtension("/a/b.c/song", "kcn"), "/a/b.c/song.kcn");
    EXPECT_EQ(WithDefaultExtension("/a/song.mwd", "kcn"), "/a/song.mwd");
}

}  // namespace
}  // namespace benirama::test
