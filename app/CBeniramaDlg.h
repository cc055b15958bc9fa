#pragma once
// The main window: 32 measure panels, twelve picture buttons, six selectors, two labels and a
// vertical scroll bar, owning the song, the renderer with its panels, the settings record and
// its store, the input tool, the keyboard hook, the preview output and the playback sequence.
// Edits and notifications arrive as posted window messages and are handled in posting order.
// Invariants: renderer_ and song_ exist from the end of construction to the start of
// destruction; at most one of the preview output and the playback sequence's output is open.
// UI thread only; the playback's end notification is moved here by WM_PLAYBACK_ENDED.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include <QDialog>
#include <QPointer>

#include "app/CHelpDlg.h"
#include "app/CInputToolDlg.h"
#include "app/FileDialogs.h"
#include "midi/NotePreview.h"
#include "support/SettingsBlock.h"

class QComboBox;
class QLabel;
class QMenu;
class QScrollBar;
class QTimer;
class QToolButton;

namespace benirama {

class CButtonPicture;
class CConfigControl;
class CKotoSongData;
class COffScreenControl;
class KeyboardHook;
class MidiSequence;
class ScoreRenderer;
class WindowMessageEvent;

// Button codes of the picture buttons, in the order they are made.
enum ButtonCode : int32_t {
    kButtonExit = 0,
    kButtonOpen = 1,
    kButtonLibrary = 2,
    kButtonPlay = 3,
    kButtonOutput = 4,
    kButtonNew = 5,
    kButtonInputTool = 6,
    kButtonSave = 7,
    kButtonSettings = 8,
    kButtonSongInfo = 9,
    kButtonHelp = 10,
    kButtonUndo = 11,
};

// Commands of the panel menu.
enum PanelMenuCommand : int32_t {
    kMenuPlayMeasure = 1,
    kMenuDeleteMeasure = 17,
    kMenuInsertMeasure = 18,
};

// The thirteen number-row keys left to right ("1" .. "9", "0", "-", "^", "¥"): string 0..12;
// -1 for any other key.
int32_t NumberRowString(int32_t virtualKey);

class CBeniramaDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kClientWidth = 1070;
    static constexpr int32_t kClientHeight = 660;
    static constexpr uint32_t kSequenceCapacity = 0x60000;
    static constexpr int kEndPauseMs = 3000;

    // Runs the initialisation of an interactive start: settings, selectors, buttons, panels
    // and the song kept from the last exit (or a new song).
    explicit CBeniramaDlg(QWidget* parent = nullptr);
    // Removes the hook, frees buttons, panels and song, writes "setup.ini", closes the
    // preview output and stops the playback.
    ~CBeniramaDlg() override;

    // The one main window of the process, or null.
    static CBeniramaDlg* Instance();

    // --- Commands ---------------------------------------------------------------------------
    void OnCommand(int32_t code);
    void OnMenuCommand(int32_t command);
    // Opens the panel menu at a point of a panel (non-blocking pop-up).
    void ShowPanelMenu(int32_t x, int32_t y, int32_t panel);
    QMenu* PanelMenu() const { return panelMenu_; }

    // --- Editing ----------------------------------------------------------------------------
    void PanelClicked(int32_t panel);
    // The keyboard hook's handler: message WM_KEYDOWN or WM_KEYUP, a virtual-key code and
    // the keystroke flags (Ctrl in kKeyFlagCtrl). Always consumes the key (returns 1).
    int KeyHandler(int message, int key, uint32_t flags);
    // Removes the hook while a dialog or message box needs the keys (true), installs it
    // again afterwards (false).
    void SuspendHook(bool suspend);
    void HandleWindowMessage(const WindowMessageEvent& message);

    // --- Files ------------------------------------------------------------------------------
    // Replaces the song by the file's and shows it from its first measure. A file that cannot
    // be read is reported to the user and the current song stays; returns 0 then.
    int LoadIntoWindow(const std::string& path, int32_t layout, int centre);
    void NewSong();
    // Keeps the song in "tmp.kcn" of the settings folder (exit button and close box).
    int KeepSong();
    void SetFileDialogs(FileDialogs dialogs) { dialogs_ = std::move(dialogs); }
    // The name the save dialog proposes.
    std::string ProposedSaveName() const;

    // --- Playback and preview -----------------------------------------------------------------
    void TogglePlay();
    // Plays the cursor's measure alone, with the channel state of its start restored.
    void PlayMeasure();
    int Playing() const { return playing_; }
    // True while a stop runs on its worker thread.
    bool Stopping() const { return stopping_; }
    // True between the end of a playback and the reopening of the preview output.
    bool EndPauseActive() const;
    void ResetPreviewOutput();
    const NotePreview& Preview() const { return preview_; }
    // Path of the MIDI file written before each playback.
    std::string PlayFilePath() const;

    // --- Layout -----------------------------------------------------------------------------
    // 0 normal fonts, 1 large fonts at 120 dots per inch, 2 large fonts otherwise.
    int32_t GetDisplayScale() const;
    void ApplyLargeFontArrangement();
    void RecomputeScrollRange();
    void Refresh();

    // --- State for the commands and for tests -------------------------------------------------
    CKotoSongData& Song() { return *song_; }
    ScoreRenderer& Renderer() { return *renderer_; }
    SettingsBlock& Settings() { return settings_; }
    CInputToolDlg* InputTool() const { return inputTool_; }
    KeyboardHook& Hook() { return *hook_; }
    CButtonPicture& Buttons() { return *buttons_; }
    int32_t TopMeasure() const { return topMeasure_; }
    int32_t PageCount() const { return pageCount_; }
    int32_t Layout() const;
    int32_t LastPanel() const;
    const std::string& WorkingFolder() const { return workingFolder_; }
    const std::string& SettingsFolder() const { return settingsFolder_; }
    // The pause after the end of a playback (3000 ms); tests shorten it.
    void SetEndPauseMs(int ms) { endPauseMs_ = ms; }
    COffScreenControl* PanelControl(int32_t panel) const;
    COffScreenControl* ButtonControl(int32_t code) const;
    QComboBox* LayoutSelector() const { return layoutBox_; }
    QComboBox* TuningSelector() const { return tuningBox_; }
    QComboBox* FirstStringSelector() const { return firstStringBox_; }
    QComboBox* KeySelector() const { return keyBox_; }
    QComboBox* InstrumentSelector() const { return instrumentBox_; }
    QComboBox* PartSelector() const { return partBox_; }
    QLabel* FirstStringLabel() const { return firstStringLabel_; }
    QLabel* KeyLabel() const { return keyLabel_; }
    QScrollBar* ScrollBar() const { return scrollBar_; }
    QToolButton* AboutButton() const { return aboutButton_; }
    CHelpDlg* HelpDialog() const { return help_; }
    // Shows the About box modally.
    void ShowAbout();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateControls();
    void FillSelectors();
    void CreateButtons();
    void BuildPanelsFor(int32_t layout);
    void InstallHook();
    void RemoveHook();
    void ShowInputTool();

    void OnLayoutChanged();
    void OnTuningChanged();
    void OnFirstStringChanged();
    void OnKeyChanged();
    void OnInstrumentChanged();
    void OnScrollValueChanged(int value);

    void OpenSong();
    void SaveSongAs();
    void ShowHelp();
    void Exit();
    void Undo();

    // The cursor's measure and the linear index of its cell; false without a cursor.
    bool CursorCell(int32_t& measure, int32_t& cellInMeasure, int32_t& cell) const;
    int32_t StepsPerMeasure() const;
    // Sounding pitch of palette string j (0..16) in panel; -1 when there is no such panel.
    int32_t StringPitch(int32_t panel, int32_t j) const;
    void OnScoreString(int32_t string, int32_t ctrl);
    void OnScoreDuration(int32_t cells);
    void OnScorePush(int32_t code, int32_t ctrl);
    void OnScoreLyric(const char* text);
    void OnScoreRepeat();
    void OnScoreRepeatPut(int32_t value);
    void OnScoreLatePush(int32_t code);
    void OnScoreSetPush(int32_t code);
    void OnPreviewString(int32_t string, int32_t semitones);
    void OnPreviewNote(int32_t note);
    void OnPlaybackEnded();
    void InsertMeasure();
    void DeleteMeasure();

    void StartPlayback(int32_t firstMeasure);
    void SetPlayLabel(bool playing);
    // Stops the sequence on a worker thread; then clears the flag and, with resetAfterMs 0,
    // resets the preview output at once, else after that pause.
    void StopOffThread(int resetAfterMs);
    void JoinStopWorker();
    void OnStopFinished(int resetAfterMs);

    SettingsBlock settings_;
    std::unique_ptr<CConfigControl> config_;
    std::unique_ptr<CKotoSongData> song_;
    std::unique_ptr<ScoreRenderer> renderer_;
    std::unique_ptr<CButtonPicture> buttons_;
    std::unique_ptr<KeyboardHook> hook_;
    QPointer<CInputToolDlg> inputTool_;
    QPointer<CHelpDlg> help_;
    FileDialogs dialogs_;

    std::array<COffScreenControl*, 32> panelControls_{};
    std::array<COffScreenControl*, 12> buttonControls_{};
    COffScreenControl* titleStrip_ = nullptr;
    QComboBox* layoutBox_ = nullptr;
    QComboBox* tuningBox_ = nullptr;
    QComboBox* firstStringBox_ = nullptr;
    QComboBox* keyBox_ = nullptr;
    QComboBox* instrumentBox_ = nullptr;
    QComboBox* partBox_ = nullptr;
    QLabel* firstStringLabel_ = nullptr;
    QLabel* keyLabel_ = nullptr;
    QScrollBar* scrollBar_ = nullptr;
    QToolButton* aboutButton_ = nullptr;
    QMenu* panelMenu_ = nullptr;

    int32_t topMeasure_ = 0;
    int32_t pageCount_ = 0;
    int32_t measuresPerLine_ = 4;
    std::string workingFolder_;
    std::string settingsFolder_;
    bool filling_ = false;
    bool inputToolPlaced_ = false;  // selectors are being filled: their change handlers stay quiet

    NotePreview preview_;
    std::unique_ptr<MidiSequence> sequence_;
    int playing_ = 0;
    bool stopping_ = false;
    std::thread stopWorker_;
    QTimer* endPause_ = nullptr;
    int endPauseMs_ = kEndPauseMs;
    // Which playback the end notification belongs to: a notification of a playback the user
    // has stopped since is stale and changes nothing.
    uint32_t playGeneration_ = 0;
    std::atomic<uint32_t> endedGeneration_{0};
};

}  // namespace benirama
