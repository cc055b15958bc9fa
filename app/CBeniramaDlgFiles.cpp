// CBeniramaDlg: new, open, save as, help, loading a song into the window and keeping the
// song between runs.
#include <QComboBox>
#include <QScrollBar>
#include <QSignalBlocker>

#include "app/CBeniramaDlg.h"
#include "app/CHelpDlg.h"
#include "render/PageBuilder.h"
#include "render/ScoreRenderer.h"
#include "score/CKotoSongData.h"
#include "support/Files.h"
#include "support/ShiftJis.h"
#include "support/UserMessage.h"

namespace benirama {

namespace {

// Each filter is label and pattern pairs joined by bars: opening accepts .kcn and .mwd, while
// saving offers .kcn only.
const char* const kSongOpenFilter = "kcn files|*.kcn|mwd files|*.mwd|";
const char* const kSongSaveFilter = "kcn files|*.kcn|";

// The file's name without its last extension, the folders left alone: a dot in a folder
// name is not an extension.
std::string WithoutExtension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // Only '/' counts as a separator: "a.b/song" keeps its whole path because its dot lies before
    // the last slash, while "dir/song.mwd" gives "dir/song".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

}  // namespace

int CBeniramaDlg::LoadIntoWindow(const std::string& path, int32_t layout, int centre) {
    auto loaded = std::make_unique<CKotoSongData>();
    int32_t measures = 16;
    int32_t beats = 4;
    int32_t key = 0;
    if (!loaded->LoadSong(path, measures, beats, key)) {
        // The song on screen is worth more than the empty one a failed load gives.
        ShowUserMessage(path + " を読み込めませんでした。");
        return 0;
    }
    // The shown song is replaced only after a successful load, and the previous song is released
    // here.
    song_ = std::move(loaded);
    song_->ChangeKey(song_->keyIndex(), 0);
    // With centre 1 the song moves by whole octaves towards the middle of the range
    // StringPitchRange gives for 0; a negative hi after NoteRange leaves it unshifted.
    if (centre == 1) {
        int32_t lo = 128;
        int32_t hi = -1;
        song_->NoteRange(-1, -1, lo, hi);
        if (hi >= 0) {
            int32_t tlo = 0;
            int32_t thi = 0;
            renderer_->StringPitchRange(0, tlo, thi);
            // Example: a range of 50..74 gives a target of 63; notes 30..40 give a middle of 35,
            // and two upward shifts bring it to 59, within 12 below the target; a middle of 93
            // gives d = -30, then -18, then -6, so two downward shifts.
            const int32_t target = (tlo + thi + 3) / 2;
            int32_t middle = (lo + hi) / 2;
            while (target - middle >= 12) {
                song_->ShiftOctave(12);
                middle += 12;
            }
            for (int32_t d = target - middle; d < -11; d += 12) song_->ShiftOctave(-12);
        }
    }
    RecomputeScrollRange();
    {
        // The blockers keep the key box and the scroll bar from emitting change signals while they
        // are set, so their connected handlers do not run during a load.
        const QSignalBlocker block(keyBox_);
        keyBox_->setCurrentIndex(song_->keyIndex());
    }
    topMeasure_ = 0;
    {
        const QSignalBlocker block(scrollBar_);
        scrollBar_->setValue(0);
    }
    RefreshPage(*renderer_, *song_, topMeasure_, 1, layout);
    const std::string title = SjisToUtf8Lossy(song_->HeaderTextOf(HeaderText::Title));
    setWindowTitle(QString::fromUtf8("箏の楽譜ソフト　") + QString::fromStdString(title));
    return 1;
}

void CBeniramaDlg::NewSong() {
    auto fresh = std::make_unique<CKotoSongData>();
    fresh->NewSong(16, 4, 0, 1);
    song_ = std::move(fresh);
    Refresh();
    settings_.SetSongPath(JoinPath(workingFolder_, "tmp.mwd"));
}

// Returns 0 with no song, otherwise the result of saving to tmp.kcn in the settings folder.
int CBeniramaDlg::KeepSong() {
    if (!song_) return 0;
    return song_->SaveSong(JoinPath(settingsFolder_, "tmp.kcn"));
}

std::string CBeniramaDlg::ProposedSaveName() const {
    std::string proposal = "new_song.mwd";
    // Example: a remembered "/x/old.mwd" gives "/x/old.kcn"; with no song path or no remembered
    // path the name is "new_song.kcn".
    if (song_ && !song_->songPath().empty() && !settings_.SongPath().empty()) {
        proposal = settings_.SongPath();
    }
    return WithoutExtension(proposal) + ".kcn";
}

void CBeniramaDlg::OpenSong() {
    // The key hook is off while the file dialog is up, and both branches reach the line that turns
    // it back on.
    SuspendHook(true);
    std::string path;
    if (dialogs_.open && dialogs_.open("kcn", kSongOpenFilter, path) && !path.empty()) {
        if (LoadIntoWindow(path, settings_.scoreLayout, 0)) settings_.SetSongPath(path);
    }
    SuspendHook(false);
}

void CBeniramaDlg::SaveSongAs() {
    SuspendHook(true);
    std::string path;
    if (dialogs_.save && dialogs_.save("kcn", kSongSaveFilter, ProposedSaveName(), path) &&
        !path.empty()) {
        if (!song_->SaveSong(path)) ShowUserMessage(path + " に保存できませんでした。");
    }
    SuspendHook(false);
}

void CBeniramaDlg::ShowHelp() {
    if (!help_) {
        help_ = new CHelpDlg(FindHelpIndex(workingFolder_), this);
        help_->setAttribute(Qt::WA_DeleteOnClose);
        // Typing in the viewer (its search, its links) needs the keys while it is open.
        connect(help_, &QDialog::finished, this, [this] { SuspendHook(false); });
    }
    SuspendHook(true);
    help_->show();
    help_->raise();
    help_->activateWindow();
}

std::string CBeniramaDlg::PlayFilePath() const { return JoinPath(settingsFolder_, "play.dat"); }

}  // namespace benirama
