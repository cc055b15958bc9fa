// CBeniramaDlg: construction, controls, selectors, scrolling, buttons and message dispatch.
// Editing is in CBeniramaDlgEdit.cpp, files in CBeniramaDlgFiles.cpp, playback and preview in
// CBeniramaDlgPlay.cpp.
#include "app/CBeniramaDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include "app/CAboutDlg.h"
#include "app/CInputToolDlg.h"
#include "app/DialogStyle.h"
#include "app/KeyboardHook.h"
#include "app/WindowMessages.h"
#include "midi/MidiSequence.h"
#include "picture/CButtonPicture.h"
#include "picture/COffScreenControl.h"
#include "render/PageBuilder.h"
#include "render/ScoreRenderer.h"
#include "score/CKotoSongData.h"
#include "score/KeyTable.h"
#include "score/TuningTable.h"
#include "support/Files.h"
#include "support/ShiftJis.h"

namespace benirama {

namespace {

// The window that the free callbacks below forward to. The constructor sets it before the hook,
// the buttons and the panels exist, and only that same window's destructor clears it, so a
// callback that arrives while no window exists does nothing.
CBeniramaDlg* mainWindow = nullptr;

// Picture numbers handed to CButtonPicture for every button's normal face and pressed face.
constexpr int32_t kPictureNormal = 168;
constexpr int32_t kPicturePressed = 167;

// One picture button: its label, written here in UTF-8 and converted to Shift JIS before use, and
// its rectangle.
struct ButtonSpec {
    const char* label;
    PixelRect rect;
};

// In code order 0..11; rectangles are client pixels.
constexpr ButtonSpec kButtons[12] = {
    {"   終  了", {960, 590, 1048, 620}},   {"   読　込", {560, 590, 648, 620}},
    {"   ﾗｲﾌﾞﾗﾘ", {660, 590, 748, 620}},    {"   再　生", {660, 620, 748, 650}},
    {"   出　力", {860, 590, 948, 620}},    {"   新　規", {460, 590, 548, 620}},
    {"  入力ﾂｰﾙ", {560, 620, 648, 650}},    {"   保　存", {760, 590, 848, 620}},
    {"   設　定", {460, 620, 548, 650}},    {"   曲情報", {360, 620, 448, 650}},
    {"   ヘルプ", {960, 620, 1048, 650}},   {"  やり直し", {210, 620, 298, 650}},
};

// Names for the first-string selector. An item's index is the pitch stored in
// settings_.firstStringPitch, so C is 0 and E is 4.
const char* const kFirstStringNames[12] = {"C", "C#", "D", "D#", "E", "F",
                                           "F#", "G", "G#", "A", "A#", "B"};

// Dialog units of the window's template turned into client pixels: the template's font
// gives 7 pixels per 4 horizontal units and 12 per 8 vertical units at 96 dots per inch.
constexpr int DuX(int units) { return units * 7 / 4; }
// Integer division rounds down. For example, the scroll bar's 592 horizontal units give 592*7/4 =
// 1036 pixels, and its 371 vertical units give 371*3/2 = 556, which is 12/8 reduced.
constexpr int DuY(int units) { return units * 3 / 2; }

// Keeps only the converted text from Utf8ToSjis's result.
std::string Sjis(std::string_view utf8) { return Utf8ToSjis(utf8).text; }

// The panel and button callbacks are free functions that reach the window through mainWindow. Each
// one is ignored while no window exists.
void OnPanelClick(int32_t panel) {
    if (mainWindow) mainWindow->PanelClicked(panel);
}

// x and y give the clicked point in the panel. They are passed on with the panel id to the pop-up
// panel menu.
void OnPanelRightButton(int32_t x, int32_t y, int32_t id) {
    if (mainWindow) mainWindow->ShowPanelMenu(x, y, id);
}

void OnButtonPressed(int32_t index) {
    if (mainWindow) mainWindow->OnCommand(index);
}

// Releasing a button does nothing, because commands run when the button is pressed.
void OnButtonReleased(int32_t) {}

}  // namespace

// '1'..'9' map to strings 0..8 by subtracting '1', so '4' gives 3. '0' continues the row at 9, and
// the three keys to its right give 10, 11 and 12.
int32_t NumberRowString(int32_t virtualKey) {
    if (virtualKey >= '1' && virtualKey <= '9') return virtualKey - '1';
    switch (virtualKey) {
        case '0': return 9;
        case VK_OEM_MINUS: return 10;
        case VK_OEM_7: return 11;
        case VK_OEM_5: return 12;
        default: return -1;
    }
}

// Null before the first window is built and after its destructor. ShowMessageBox checks for null
// before touching the hook or using the window as parent.
CBeniramaDlg* CBeniramaDlg::Instance() { return mainWindow; }

CBeniramaDlg::CBeniramaDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Benirama"));
    setWindowIcon(ProgramIcon());
    setFont(DialogFont());
    ApplyDialogColours(*this);
    setFixedSize(kClientWidth, kClientHeight);
    // dialogs_ starts as the standard file dialogs; SetFileDialogs can replace them later.
    dialogs_ = StandardFileDialogs(this);
    endPause_ = new QTimer(this);
    endPause_->setSingleShot(true);
    // When the single-shot pause after a playback runs out, the preview output is opened again.
    connect(endPause_, &QTimer::timeout, this, [this] { ResetPreviewOutput(); });
    CreateControls();

    // The order of the initialisation: the hook and the preview output first, the folders,
    // the input tool, the settings (which the selectors show), the buttons, then the panels
    // and the song the last exit kept.
    mainWindow = this;
    hook_ = std::make_unique<KeyboardHook>(this);
    InstallHook();
    ResetPreviewOutput();
    workingFolder_ = GetProgramFolder();
    // The input tool is created hidden. ShowInputTool places it the first time it is shown.
    inputTool_ = new CInputToolDlg(this, this);
    inputTool_->hide();
    settingsFolder_ = GetSettingsFolder("Benirama");
    // settings_ is filled from setup.ini here, so FillSelectors, which runs next, shows the stored
    // values.
    config_ = std::make_unique<CConfigControl>(JoinPath(settingsFolder_, "setup.ini"), settings_,
                                               SettingsBlock{});
    measuresPerLine_ = kMeasuresPerLine;
    topMeasure_ = 0;
    pageCount_ = 0;
    FillSelectors();
    CreateButtons();

    // Any stored layout other than 1 builds the horizontal panels (layout 0).
    BuildPanelsFor(settings_.scoreLayout == 1 ? 1 : 0);
    const std::string kept = JoinPath(settingsFolder_, "tmp.kcn");
    // The song kept at the last exit is used when its file opens and loads. Otherwise, including
    // on the very first run, a new song is made, so song_ exists from here on.
    if (!CanOpenFile(kept) || !LoadIntoWindow(kept, Layout(), 0)) NewSong();

    // Only scale 1, large fonts at exactly 120 dots per inch, moves the controls to fixed pixel
    // positions and enlarges the window to 1100 by 700.
    if (GetDisplayScale() == 1) ApplyLargeFontArrangement();
    // filling_ stops OnInstrumentChanged from rebuilding the palette while the first items go in.
    filling_ = true;
    partBox_->addItem(QStringLiteral("Ⅰ箏"));
    partBox_->addItem(QStringLiteral("Ⅱ箏"));
    instrumentBox_->addItem(QStringLiteral("13絃"));
    instrumentBox_->addItem(QStringLiteral("17絃"));
    partBox_->setCurrentIndex(0);
    instrumentBox_->setCurrentIndex(0);
    filling_ = false;
}

CBeniramaDlg::~CBeniramaDlg() {
    // The documented order: hook, buttons, panels, song, settings file, input tool, preview
    // output, playback.
    RemoveHook();
    if (buttons_) buttons_->RemoveAllButtons();
    buttons_.reset();
    // The renderer is released before it is freed, here and in BuildPanelsFor.
    if (renderer_) renderer_->Release();
    renderer_.reset();
    song_.reset();
    // Freeing the store writes setup.ini from settings_ as it stands, including the layout, tuning
    // and first string chosen in the selectors.
    config_.reset();
    // inputTool_ is a QPointer, so data() is null if Qt has already deleted the tool, and deleting
    // null does nothing.
    delete inputTool_.data();
    preview_.Close();
    // The end pause is stopped so it cannot reopen the preview after it was closed. A stop still
    // running on the worker thread is joined before the sequence is stopped and freed.
    endPause_->stop();
    JoinStopWorker();
    if (sequence_) sequence_->Stop();
    sequence_.reset();
    // Only the window that registered itself clears mainWindow.
    if (mainWindow == this) mainWindow = nullptr;
}

void CBeniramaDlg::CreateControls() {
    // All 32 panel controls start hidden; BuildPanelsFor shows the ones its layout uses.
    for (int32_t i = 0; i < 32; ++i) {
        auto* control = new COffScreenControl(this);
        control->hide();
        panelControls_[static_cast<size_t>(i)] = control;
    }
    // The twelve button controls, indexed by button code.
    for (int32_t i = 0; i < 12; ++i) {
        buttonControls_[static_cast<size_t>(i)] = new COffScreenControl(this);
    }
    // The title strip the score output draws on; never shown in the window.
    titleStrip_ = new COffScreenControl(this);
    titleStrip_->SetId(1054);
    titleStrip_->hide();

    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    // Geometry is given in template units and converted by DuX and DuY. ApplyLargeFontArrangement
    // replaces it with plain pixels.
    scrollBar_->setGeometry(DuX(592), DuY(7), DuX(12), DuY(371));
    // The range stays 0..0 until RecomputeScrollRange knows the page count. One step is one page.
    scrollBar_->setRange(0, 0);
    scrollBar_->setSingleStep(1);
    scrollBar_->setPageStep(1);
    // A page is shown when the thumb is let go, not while it is dragged.
    scrollBar_->setTracking(false);
    connect(scrollBar_, &QScrollBar::valueChanged, this, &CBeniramaDlg::OnScrollValueChanged);

    // Position is in dialog units; width and height are in pixels.
    auto makeBox = [this](int xUnits, int yUnits, int width) {
        auto* box = new QComboBox(this);
        box->setGeometry(DuX(xUnits), DuY(yUnits), width, 26);
        box->setMaxVisibleItems(16);
        return box;
    };
    layoutBox_ = makeBox(7, 395, 90);
    tuningBox_ = makeBox(63, 395, 96);
    firstStringBox_ = makeBox(153, 395, 62);
    keyBox_ = makeBox(225, 395, 62);
    instrumentBox_ = makeBox(7, 414, 90);
    partBox_ = makeBox(63, 414, 96);
    // The box is editable, so focus can land on the box or on its line edit, and the filter
    // watches both.
    partBox_->setEditable(true);
    partBox_->installEventFilter(this);
    partBox_->lineEdit()->installEventFilter(this);

    firstStringLabel_ = new QLabel(QStringLiteral("一の弦"), this);
    // The label's top is DuY(396)+4 = 598 against the boxes' 592, so its 20-pixel height ends at
    // 618, level with the bottom of the 26-pixel boxes.
    firstStringLabel_->setGeometry(DuX(121), DuY(396) + 4, 52, 20);
    // Set against the selector they name, so each label reads with its list.
    firstStringLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    keyLabel_ = new QLabel(QStringLiteral("調"), this);
    keyLabel_->setGeometry(DuX(193), DuY(396) + 4, 52, 20);
    keyLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Each handler returns at once while filling_ is set, so filling the lists changes no
    // settings.
    connect(layoutBox_, &QComboBox::currentIndexChanged, this, [this] { OnLayoutChanged(); });
    connect(tuningBox_, &QComboBox::currentIndexChanged, this, [this] { OnTuningChanged(); });
    connect(firstStringBox_, &QComboBox::currentIndexChanged, this,
            [this] { OnFirstStringChanged(); });
    connect(keyBox_, &QComboBox::currentIndexChanged, this, [this] { OnKeyChanged(); });
    connect(instrumentBox_, &QComboBox::currentIndexChanged, this,
            [this] { OnInstrumentChanged(); });

    // There is no system menu to carry the About item: a small "?" in the top-right corner,
    // and the same item in the window's context menu outside the score.
    aboutButton_ = new QToolButton(this);
    aboutButton_->setText(QStringLiteral("?"));
    aboutButton_->setToolTip(QStringLiteral("Benirama のﾊﾞｰｼﾞｮﾝ情報"));
    // Placed from kClientWidth; ApplyLargeFontArrangement moves it to the wider window's corner.
    aboutButton_->setGeometry(kClientWidth - 22, 0, 20, 18);
    aboutButton_->setAutoRaise(true);
    aboutButton_->setFocusPolicy(Qt::NoFocus);
    connect(aboutButton_, &QToolButton::clicked, this, [this] { ShowAbout(); });

    // Built once and reused. ShowPanelMenu pops it up at the clicked point, and its items reach
    // OnMenuCommand.
    panelMenu_ = new QMenu(this);
    QMenu* play = panelMenu_->addMenu(QStringLiteral("演奏"));
    play->addAction(QStringLiteral("1小節演奏"), this, [this] { OnMenuCommand(kMenuPlayMeasure); });
    QMenu* edit = panelMenu_->addMenu(QStringLiteral("編集"));
    edit->addAction(QStringLiteral("小節削除"), this, [this] { OnMenuCommand(kMenuDeleteMeasure); });
    edit->addAction(QStringLiteral("小節挿入"), this, [this] { OnMenuCommand(kMenuInsertMeasure); });
}

void CBeniramaDlg::FillSelectors() {
    filling_ = true;
    for (const char* name : kFirstStringNames) firstStringBox_->addItem(QString::fromLatin1(name));
    const int32_t f = settings_.firstStringPitch;
    // A stored pitch outside 0..11 falls back to item 4, which is E.
    firstStringBox_->setCurrentIndex(f >= 0 && f < 12 ? f : 4);
    for (const KeyRow& row : KeyTable) keyBox_->addItem(QString::fromUtf8(row.name));
    // The key selector always starts at its first item; it is not read from the settings.
    keyBox_->setCurrentIndex(0);
    for (int i = 0; i < kTuningCount; ++i) {
        const TuningRow& row = TuningTable[static_cast<size_t>(i)];
        // Each tuning item carries its id as data, so the stored tuningId is found with findData
        // rather than by position. An id that is not in the table selects the first item.
        tuningBox_->addItem(QString::fromUtf8(row.name), row.id);
    }
    const int tuningItem = tuningBox_->findData(settings_.tuningId);
    tuningBox_->setCurrentIndex(tuningItem >= 0 ? tuningItem : 0);
    // Layout items carry 0 and 1 as data, which Layout() reads back. An unknown stored layout
    // selects the horizontal score.
    layoutBox_->addItem(QStringLiteral("横譜"), 0);
    layoutBox_->addItem(QStringLiteral("縦譜"), 1);
    const int layoutItem = layoutBox_->findData(settings_.scoreLayout);
    layoutBox_->setCurrentIndex(layoutItem >= 0 ? layoutItem : 0);
    filling_ = false;
}

void CBeniramaDlg::CreateButtons() {
    for (int32_t code = 0; code < 12; ++code) {
        COffScreenControl* control = buttonControls_[static_cast<size_t>(code)];
        const ButtonSpec& spec = kButtons[code];
        const std::string label = Sjis(spec.label);
        // Code 0 creates the CButtonPicture together with the press and release callbacks, and the
        // other eleven are added to it, so code 0 must come first.
        if (code == 0) {
            buttons_ = std::make_unique<CButtonPicture>(OnButtonPressed, OnButtonReleased, control,
                                                        spec.rect, label, kPictureNormal,
                                                        kPicturePressed, -1);
        } else {
            buttons_->AddButton(control, spec.rect, label, kPictureNormal, kPicturePressed, -1);
        }
        // The control's id is the button code, which is also the index into kButtons and the value
        // passed on to OnCommand.
        control->SetId(code);
        control->show();
    }
    // The buttons are presented only after all twelve have been added.
    buttons_->PresentAllButtons();
}

void CBeniramaDlg::BuildPanelsFor(int32_t layout) {
    // The old renderer is released and freed before its controls are handed to a new one.
    if (renderer_) renderer_->Release();
    renderer_.reset();
    const int32_t count = PanelCountFor(layout);
    std::array<COffScreenControl*, 32> controls{};
    // Only the first count controls are shown and passed to the renderer. The rest stay hidden and
    // are left out of the span.
    for (int32_t i = 0; i < 32; ++i) {
        COffScreenControl* control = panelControls_[static_cast<size_t>(i)];
        control->setVisible(i < count);
        if (i < count) controls[static_cast<size_t>(i)] = control;
    }
    // The panels are built with the stored width, first string and tuning, so they show the
    // settings from the start.
    renderer_ = BuildPanels(layout, settings_.verticalWidth, settings_.firstStringPitch,
                            settings_.tuningId,
                            std::span<COffScreenControl* const>(controls.data(),
                                                                static_cast<size_t>(count)),
                            OnPanelClick, OnPanelRightButton);
}

void CBeniramaDlg::InstallHook() {
    // While installed, the hook hands every key event to KeyHandler on this window.
    hook_->Install([this](int message, int key, uint32_t flags) {
        return KeyHandler(message, key, flags);
    });
}

void CBeniramaDlg::RemoveHook() {
    if (hook_) hook_->Remove();
}

// ShowAbout and ShowMessageBox wrap their modal boxes in a suspend and a resume so the boxes get
// Enter and Escape.
void CBeniramaDlg::SuspendHook(bool suspend) {
    if (suspend) {
        RemoveHook();
    } else {
        InstallHook();
    }
}

int32_t CBeniramaDlg::Layout() const {
    // Read from the selected item's data; 0 while the box is missing or has no selection.
    return layoutBox_ && layoutBox_->currentIndex() >= 0 ? layoutBox_->currentData().toInt() : 0;
}

// -1 while there is no renderer.
int32_t CBeniramaDlg::LastPanel() const { return renderer_ ? renderer_->PanelCount() - 1 : -1; }

COffScreenControl* CBeniramaDlg::PanelControl(int32_t panel) const {
    // An index out of range gives null instead of reading past the array; ButtonControl below does
    // the same.
    return panel >= 0 && panel < 32 ? panelControls_[static_cast<size_t>(panel)] : nullptr;
}

COffScreenControl* CBeniramaDlg::ButtonControl(int32_t code) const {
    return code >= 0 && code < 12 ? buttonControls_[static_cast<size_t>(code)] : nullptr;
}

void CBeniramaDlg::Refresh() {
    // Redraws the page that starts at topMeasure_; does nothing until both the renderer and the
    // song exist.
    if (renderer_ && song_) RefreshPage(*renderer_, *song_, topMeasure_, 1, Layout());
}

void CBeniramaDlg::RecomputeScrollRange() {
    // A page holds 32 measures when the stored layout is not 0, and 16 otherwise. Pages round up,
    // so 40 horizontal measures give (40+15)/16 = 3 pages and a range of 0..2, while an empty song
    // gives 0 pages and a range of 0..0.
    const int32_t perPage = settings_.scoreLayout != 0 ? 32 : 16;
    const int32_t measures = song_ ? song_->measureCount() : 0;
    pageCount_ = (measures + perPage - 1) / perPage;
    // Changing the range can move the value. The blocker keeps that move from redrawing through
    // OnScrollValueChanged.
    const QSignalBlocker block(scrollBar_);
    scrollBar_->setRange(0, pageCount_ > 0 ? pageCount_ - 1 : 0);
}

void CBeniramaDlg::OnScrollValueChanged(int value) {
    const int32_t perPage = settings_.scoreLayout != 0 ? 32 : 16;
    int32_t position = value;
    // Clamps to 0..pageCount_-1, or to 0 when there are no pages. The clamped value goes back into
    // the bar without a signal, and page 2 of a vertical score then starts at measure 64.
    if (position > pageCount_ - 1) position = pageCount_ - 1;
    if (position < 0) position = 0;
    if (position != value) {
        const QSignalBlocker block(scrollBar_);
        scrollBar_->setValue(position);
    }
    topMeasure_ = position * perPage;
    Refresh();
}

void CBeniramaDlg::OnLayoutChanged() {
    if (filling_) return;
    // The panels are rebuilt first, then the scroll range, which depends on settings_.scoreLayout,
    // and then the page is redrawn.
    settings_.scoreLayout = layoutBox_->currentData().toInt();
    BuildPanelsFor(settings_.scoreLayout);
    RecomputeScrollRange();
    Refresh();
}

void CBeniramaDlg::OnTuningChanged() {
    if (filling_) return;
    settings_.tuningId = tuningBox_->currentData().toInt();
    // Tuning and first string are passed straight to the renderer without rebuilding the panels;
    // OnFirstStringChanged works the same way.
    renderer_->SetTuning(settings_.tuningId);
    Refresh();
}

void CBeniramaDlg::OnFirstStringChanged() {
    if (filling_) return;
    settings_.firstStringPitch = firstStringBox_->currentIndex();
    renderer_->SetFirstStringPitch(settings_.firstStringPitch);
    Refresh();
}

void CBeniramaDlg::OnKeyChanged() {
    if (filling_ || !song_) return;
    // Transposes from the song's own key index to the chosen item. Ignored while there is no song.
    song_->ChangeKey(song_->keyIndex(), keyBox_->currentIndex());
    Refresh();
}

void CBeniramaDlg::OnInstrumentChanged() {
    if (filling_ || !inputTool_) return;
    // Item 0 builds the 13-string palette; any other item builds the 17-string one.
    inputTool_->BuildPalette(instrumentBox_->currentIndex() == 0 ? 13 : 17);
}

bool CBeniramaDlg::eventFilter(QObject* watched, QEvent* event) {
    // The part selector takes typing: the hook is off and the input tool hidden while it
    // has the focus.
    if (watched == partBox_ || (partBox_ && watched == partBox_->lineEdit())) {
        if (event->type() == QEvent::FocusIn) {
            RemoveHook();
            if (inputTool_) inputTool_->hide();
        } else if (event->type() == QEvent::FocusOut && !partBox_->hasFocus() &&
                   !partBox_->lineEdit()->hasFocus()) {
            InstallHook();
        }
    }
    // Events are never swallowed here; they go on to their targets.
    return QDialog::eventFilter(watched, event);
}

int32_t CBeniramaDlg::GetDisplayScale() const {
    const QFontMetrics metrics(font());
    // An average character width of 8 pixels or less means normal fonts (0). Wider fonts are
    // large, and the screen's rounded logical DPI picks 1 at exactly 120 or 2 at any other value.
    // Without a screen, 96 is assumed.
    if (metrics.averageCharWidth() <= 8) return 0;
    const QScreen* screen = this->screen();
    const int dpi = screen ? static_cast<int>(screen->logicalDotsPerInchX() + 0.5) : 96;
    return dpi == 120 ? 1 : 2;
}

void CBeniramaDlg::ApplyLargeFontArrangement() {
    // Plain pixel positions for large fonts. The instrument and part boxes keep their places.
    layoutBox_->move(0, 600);
    tuningBox_->move(100, 600);
    firstStringLabel_->move(200, 600);
    firstStringBox_->move(265, 600);
    keyLabel_->move(335, 600);
    keyBox_->setGeometry(400, 600, 50, 30);
    scrollBar_->setGeometry(1050, 10, 20, 550);
    setFixedSize(1100, 700);
    aboutButton_->move(1100 - 22, 0);
}

bool CBeniramaDlg::event(QEvent* event) {
    // Posted window messages are handled here and reported as taken; every other event goes to
    // QDialog.
    if (WindowMessageEvent::IsWindowMessage(event)) {
        HandleWindowMessage(*static_cast<WindowMessageEvent*>(event));
        return true;
    }
    return QDialog::event(event);
}

// wParam and lParam are narrowed to int32_t, except that WM_SCORE_LYRIC's wParam carries a pointer
// to the text. WM_KEYHOOK_SUSPEND suspends on 1 and resumes on any other value. Unknown messages
// are dropped.
void CBeniramaDlg::HandleWindowMessage(const WindowMessageEvent& message) {
    const auto w = message.wParam();
    const auto l = message.lParam();
    switch (message.message()) {
        case WM_SCORE_STRING: OnScoreString(static_cast<int32_t>(w), static_cast<int32_t>(l)); break;
        case WM_SCORE_DURATION: OnScoreDuration(static_cast<int32_t>(w)); break;
        case WM_SCORE_PUSH: OnScorePush(static_cast<int32_t>(w), static_cast<int32_t>(l)); break;
        case WM_SCORE_LYRIC: OnScoreLyric(reinterpret_cast<const char*>(w)); break;
        case WM_SCORE_REPEAT: OnScoreRepeat(); break;
        case WM_SCORE_REPEAT_PUT: OnScoreRepeatPut(static_cast<int32_t>(w)); break;
        case WM_SCORE_LATE_PUSH: OnScoreLatePush(static_cast<int32_t>(w)); break;
        case WM_SCORE_SET_PUSH: OnScoreSetPush(static_cast<int32_t>(w)); break;
        case WM_PREVIEW_NOTE: OnPreviewNote(static_cast<int32_t>(w)); break;
        case WM_PREVIEW_STRING: OnPreviewString(static_cast<int32_t>(w), static_cast<int32_t>(l)); break;
        case WM_KEYHOOK_SUSPEND: SuspendHook(w == 1); break;
        case WM_PLAYBACK_ENDED: OnPlaybackEnded(); break;
        default: break;
    }
}

void CBeniramaDlg::OnCommand(int32_t code) {
    switch (code) {
        case kButtonExit: Exit(); break;
        case kButtonOpen: OpenSong(); break;
        case kButtonPlay: TogglePlay(); break;
        case kButtonNew: NewSong(); break;
        case kButtonInputTool:
            if (inputTool_) {
                // Toggles the tool. Showing goes through ShowInputTool so the first showing is
                // placed.
                if (inputTool_->isHidden()) {
                    ShowInputTool();
                } else {
                    inputTool_->hide();
                }
            }
            break;
        case kButtonSave: SaveSongAs(); break;
        case kButtonHelp: ShowHelp(); break;
        case kButtonUndo: Undo(); break;
        // The library (2), output (4), settings (8) and song information (9) dialogs are
        // commands of their own windows, which this window does not carry yet.
        default: break;
    }
}

void CBeniramaDlg::ShowInputTool() {
    if (!inputTool_) return;
    if (!inputToolPlaced_) {
        // First showing: beside the window's right edge, or its left edge, when the screen has
        // room there, so the palette does not cover the score; otherwise over the last column.
        inputToolPlaced_ = true;
        const QRect frame = frameGeometry();
        const QScreen* screen = this->screen();
        const QRect room = screen ? screen->availableGeometry() : QRect();
        const int width = inputTool_->frameGeometry().width();
        QPoint at(frame.right() + 8, frame.top());
        // For example, with the frame's right edge at 1100 and a 300-pixel tool, x is 1108, and
        // 1408 fits a screen that ends at 1919. Later showings keep wherever the tool was last
        // moved.
        if (room.isValid() && at.x() + width > room.right()) {
            at = frame.left() - width - 8 >= room.left()
                     ? QPoint(frame.left() - width - 8, frame.top())
                     : QPoint(frame.right() - width - 40, frame.top() + 40);
        }
        inputTool_->move(at);
    }
    inputTool_->show();
}

void CBeniramaDlg::Undo() {
    song_->RestoreUndoImage();
    // The restored song may have a different number of measures, so the scroll range is recomputed
    // before redrawing.
    RecomputeScrollRange();
    Refresh();
}

void CBeniramaDlg::ShowAbout() {
    SuspendHook(true);
    CAboutDlg about(this);
    about.exec();
    SuspendHook(false);
}

void CBeniramaDlg::contextMenuEvent(QContextMenuEvent* event) {
    // Only outside the score: the panels have their own menu on the right button.
    QWidget* under = childAt(event->pos());
    for (COffScreenControl* panel : panelControls_) {
        if (under == panel) return;
    }
    // A fresh menu for each request, run modally at the pointer's global position.
    QMenu menu(this);
    menu.addAction(QStringLiteral("Benirama のﾊﾞｰｼﾞｮﾝ情報(&A)..."), this, [this] { ShowAbout(); });
    menu.exec(event->globalPos());
}

void CBeniramaDlg::closeEvent(QCloseEvent* event) {
    // The close box keeps the song like the exit button, so the next start resumes it.
    KeepSong();
    QDialog::closeEvent(event);
}

void CBeniramaDlg::Exit() {
    KeepSong();
    // Accepting ends exec in CBeniramaApp::Run, which then destroys the window.
    accept();
}

}  // namespace benirama
