#include "app/CInputToolDlg.h"

#include <cstring>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "app/WindowMessages.h"
#include "support/ShiftJis.h"
#include "support/UserMessage.h"

namespace benirama {

namespace {

CInputToolDlg* inputTool = nullptr;

// The lyric texts whose addresses travel with WM_SCORE_LYRIC. They live as long as the
// process, so a message still queued when the window goes away never reads freed memory.
// One buffer for typed text and one for list choices, as a choice must not overwrite a
// typed text that is still waiting in the queue (and the other way round).
char typedText[CInputToolDlg::kLyricBufferSize];
char chosenText[CInputToolDlg::kLyricBufferSize];

constexpr int32_t kColumns = 3;
constexpr int32_t kRowHeight = 30;
constexpr int32_t kMargin = 10;
constexpr int32_t kPaletteRight = 160;
constexpr int kWindowWidth = 175;
constexpr int kTextBoxWidth = 150;

// UTF-8 labels, rows 0..16 of columns 0 and 1, and the two string sets of column 2.
constexpr const char* kMarkLabels[CInputToolDlg::kMaxRows] = {
    "ゝ", "休", "継", "", "", "", "", "", "", "半拍", "１拍", "１拍半", "２拍", "", "", "", ""};
constexpr const char* kPushLabels[CInputToolDlg::kMaxRows] = {
    "ヲ", "オ", "ﾉオ", "", "後ヲ", "後オ", "", "即ヲ", "即オ", "即ツ", "", "", "", "", "", "", ""};
constexpr const char* kStrings13[13] = {"一", "二", "三", "四", "五", "六", "七",
                                        "八", "九", "十", "斗", "為", "巾"};
constexpr const char* kStrings17[17] = {"一", "二", "三", "四", "五", "六", "七", "八", "九",
                                        "十", "１", "２", "３", "４", "５", "６", "７"};

const char* LabelUtf8(int32_t rows, int32_t row, int32_t col) {
    if (row < 0 || row >= rows || col < 0 || col >= kColumns) return "";
    if (col == CInputToolDlg::kColumnMarks) return kMarkLabels[row];
    if (col == CInputToolDlg::kColumnPushes) return kPushLabels[row];
    return rows == 17 ? kStrings17[row] : kStrings13[row];
}

// The labels are fixed texts of the program; each converts and fits its 32-byte slot.
std::vector<GridLabelRow> MakeLabels(int32_t rows) {
    std::vector<GridLabelRow> labels(static_cast<size_t>(rows));
    for (int32_t i = 0; i < rows; ++i) {
        for (auto& slot : labels[i]) slot.fill('\0');
        for (int32_t j = 0; j < kColumns; ++j) {
            const TextConversion sjis = Utf8ToSjis(LabelUtf8(rows, i, j));
            SjisCopyToField(labels[i][j].data(), labels[i][j].size(), sjis.text);
        }
    }
    return labels;
}

std::string_view CachedLabel(int32_t rows, int32_t row, int32_t col) {
    static const std::vector<GridLabelRow> labels13 = MakeLabels(13);
    static const std::vector<GridLabelRow> labels17 = MakeLabels(17);
    const std::vector<GridLabelRow>& labels = rows == 17 ? labels17 : labels13;
    if (row < 0 || row >= static_cast<int32_t>(labels.size()) || col < 0 || col >= kColumns) return {};
    const auto& slot = labels[row][col];
    return std::string_view(slot.data(), SjisFieldLength(slot.data(), slot.size()));
}

// The text box and everything that belongs to it (its line edit and its list, which lives in
// a pop-up window of its own, so parents are followed across windows).
bool BelongsTo(const QWidget* widget, const QWidget* box) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (widget == box) return true;
    }
    return false;
}

void StoreText(char* buffer, std::string_view sjis) {
    SjisCopyToField(buffer, CInputToolDlg::kLyricBufferSize, sjis);
}

}  // namespace

CInputToolDlg::CInputToolDlg(QWidget* parent, QObject* messageTarget)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      target_(messageTarget),
      palette_(this) {
    inputTool = this;
    setWindowTitle(QStringLiteral("入力ツール"));
    setFont(QFont(QStringLiteral("IPAPGothic"), 9));
    // Showing the tool from a panel click must leave the keyboard with the main window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(194, 194, 200));
    colours.setColor(QPalette::WindowText, QColor(64, 127, 64));
    setPalette(colours);
    setAutoFillBackground(true);

    palette_.setFocusPolicy(Qt::ClickFocus);
    palette_.installEventFilter(this);

    textBox_ = new QComboBox(this);
    textBox_->setEditable(true);
    textBox_->setInsertPolicy(QComboBox::NoInsert);
    // Completion would type for the user and post texts nobody typed.
    textBox_->setCompleter(nullptr);
    // Only a click puts the caret into the box: while it has the focus the score keys are
    // off, so the window must never hand it the focus by itself.
    textBox_->setFocusPolicy(Qt::ClickFocus);
    textBox_->lineEdit()->setFocusPolicy(Qt::ClickFocus);
    textBox_->resize(kTextBoxWidth, textBox_->sizeHint().height());
    textBox_->addItem(QStringLiteral("Pizz"));
    textBox_->addItem(QStringLiteral("Gliss"));
    textBox_->setCurrentIndex(-1);
    textBox_->setEditText(QString());
    connect(textBox_->lineEdit(), &QLineEdit::textEdited, this, &CInputToolDlg::OnTextEdited);
    connect(textBox_, qOverload<int>(&QComboBox::activated), this, &CInputToolDlg::OnItemChosen);
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        connect(application, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (showingMessage_) return;
            SetTextBoxFocused(BelongsTo(now, textBox_));
        });
    }

    BuildPalette(13);
    setFocusProxy(&palette_);
}

CInputToolDlg::~CInputToolDlg() {
    if (grid_) grid_->ReleaseGrids();
    grid_.reset();
    if (inputTool == this) inputTool = nullptr;
}

CInputToolDlg* CInputToolDlg::Instance() { return inputTool; }

void CInputToolDlg::SetMessageTarget(QObject* target) { target_ = target; }

std::string_view CInputToolDlg::PaletteLabel(int32_t rows, int32_t row, int32_t col) {
    return CachedLabel(rows == 17 ? 17 : 13, row, col);
}

int CInputToolDlg::BuildPalette(int32_t rows) {
    rows = rows == 17 ? 17 : 13;
    const int32_t paletteBottom = rows * kRowHeight + kMargin;
    setFixedSize(kWindowWidth, rows == 17 ? 580 : 460);
    textBox_->move(kMargin, paletteBottom + 5);

    labels_.assign(static_cast<size_t>(rows), GridLabelRow{});
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < kColumns; ++j) {
            const std::string_view label = CachedLabel(rows, i, j);
            std::memcpy(labels_[i][j].data(), label.data(), label.size());
        }
    }
    if (grid_) grid_->ReleaseGrids();
    grid_.reset();
    grid_ = std::make_unique<CGridPicture>(&palette_, PixelRect{kMargin, kMargin, kPaletteRight, paletteBottom},
                                           rows, kColumns, labels_, &CInputToolDlg::OnCellDown,
                                           &CInputToolDlg::OnCellUp, &CInputToolDlg::OnCellDoubleClick);
    rows_ = rows;
    grid_->PresentGrid(0);
    return 1;
}

void CInputToolDlg::OnCellDown(int32_t row, int32_t col) {
    if (inputTool != nullptr) inputTool->PaletteClicked(row, col);
}

void CInputToolDlg::OnCellUp(int32_t, int32_t) {}

// The second press of a quick double click arrives as a double click only; it is a press
// of the cell all the same (a quick "半拍", "半拍" moves the cursor twice).
void CInputToolDlg::OnCellDoubleClick(int32_t row, int32_t col) {
    if (inputTool != nullptr && row >= 0 && col >= 0) inputTool->PaletteClicked(row, col);
}

bool CInputToolDlg::CtrlHeld() {
    if (pressCtrl_) {
        const bool held = *pressCtrl_;
        pressCtrl_.reset();
        return held;
    }
    return (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0;
}

void CInputToolDlg::PaletteClicked(int32_t row, int32_t col) {
    // The focus moves first, so the lyric box's focus-lost message (the hook comes back)
    // is queued before the edit.
    palette_.setFocus(Qt::MouseFocusReason);
    const intptr_t ctrl = CtrlHeld() ? 1 : 0;
    if (col == kColumnStrings) {
        Post(WM_SCORE_STRING, row, ctrl);
    } else if (col == kColumnPushes) {
        switch (row) {
        case 0:
        case 1:
        case 2: Post(WM_SCORE_PUSH, row + 1, ctrl); break;
        case 4:
        case 5: Post(WM_SCORE_LATE_PUSH, row - 3); break;
        case 7:
        case 8:
        case 9: Post(WM_SCORE_SET_PUSH, row - 2); break;
        default: break;
        }
    } else if (col == kColumnMarks) {
        switch (row) {
        case 0: Post(WM_SCORE_REPEAT, 0); break;
        case 1: Post(WM_SCORE_STRING, -1, 0); break;
        case 9:
        case 10:
        case 11:
        case 12: Post(WM_SCORE_DURATION, row - 8); break;
        default: break;  // "継" and the empty cells change nothing
        }
    }
    if (!grid_) return;
    grid_->ClearCellMarks(0);
    grid_->SetCellMark(0, row, col, 1);
    grid_->PresentGrid(0);
}

void CInputToolDlg::MarkCell(int32_t stringIndex, int32_t push) {
    if (!grid_) return;
    grid_->ClearCellMarks(0);
    if (stringIndex < 0) {
        grid_->SetCellMark(0, 1, kColumnMarks, 1);
    } else {
        grid_->SetCellMark(0, stringIndex, kColumnStrings, 1);
        if (push == 1) {
            grid_->SetCellMark(0, 0, kColumnPushes, 1);
        } else if (push == 2) {
            grid_->SetCellMark(0, 1, kColumnPushes, 1);
        } else if (push > 2) {
            grid_->SetCellMark(0, 2, kColumnPushes, 1);
        }
        Post(WM_PREVIEW_STRING, stringIndex, push);
    }
    grid_->PresentGrid(0);
}

void CInputToolDlg::SetLyricText(std::string_view sjis) {
    const size_t end = sjis.find('\0');
    if (end != std::string_view::npos) sjis = sjis.substr(0, end);
    textBox_->setEditText(QString::fromStdString(SjisToUtf8Lossy(sjis)));
}

void CInputToolDlg::Post(int message, intptr_t wParam, intptr_t lParam) {
    PostWindowMessage(target_.data(), message, wParam, lParam);
}

void CInputToolDlg::ShowBoxMessage(std::string_view text) {
    // The message box takes the focus from the lyric box for a moment; the keys stay with
    // whoever has the focus meanwhile (the box's OK button), so that move is not posted.
    showingMessage_ = true;
    ShowUserMessage(text);
    showingMessage_ = false;
    SetTextBoxFocused(BelongsTo(QApplication::focusWidget(), textBox_));
}

void CInputToolDlg::PutBack(std::string_view sjis) {
    QLineEdit* edit = textBox_->lineEdit();
    edit->setText(QString::fromStdString(SjisToUtf8Lossy(sjis)));
}

void CInputToolDlg::OnTextEdited(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const TextConversion sjis = Utf8ToSjis(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    if (!sjis.ok) {
        // The song file keeps lyrics as Shift-JIS bytes; a character without such bytes
        // would be lost on saving, so it is not taken. The box keeps what came before it.
        const std::string kept(SjisCutAtBoundary(sjis.text, kLyricBytes));
        ShowBoxMessage("この文字は歌詞に使えません（曲ファイルに保存できない文字です）。");
        PutBack(kept);
        return;
    }
    const std::string_view typed = SjisCutAtBoundary(sjis.text, kLyricBufferSize - 1);
    if (typed.size() <= kLyricBytes) {
        StoreText(typedText, typed);
        Post(WM_SCORE_LYRIC, reinterpret_cast<intptr_t>(typedText));
        return;
    }
    // Too long: the lyric in the song stays as it was, and the box is cut back to eight
    // bytes. A double-byte character across the eighth byte goes as a whole, since half a
    // character can be neither shown nor stored.
    const std::string kept(SjisCutAtBoundary(typed, kLyricBytes));
    ShowBoxMessage("半角８文字までです。");
    PutBack(kept);
}

void CInputToolDlg::OnItemChosen(int index) {
    if (index < 0) return;
    const QByteArray utf8 = textBox_->itemText(index).toUtf8();
    const TextConversion sjis = Utf8ToSjis(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    StoreText(chosenText, SjisCutAtBoundary(sjis.text, kLyricBytes));
    Post(WM_SCORE_LYRIC, reinterpret_cast<intptr_t>(chosenText));
}

void CInputToolDlg::SetTextBoxFocused(bool focused) {
    if (focused == textBoxFocused_) return;
    textBoxFocused_ = focused;
    Post(WM_KEYHOOK_SUSPEND, focused ? 1 : 0);
}

bool CInputToolDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &palette_) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            pressCtrl_ = (static_cast<QMouseEvent*>(event)->modifiers() & Qt::ControlModifier) != 0;
        } else if (type == QEvent::MouseButtonRelease) {
            pressCtrl_.reset();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CInputToolDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (grid_) grid_->PresentAllGrids();
}

}  // namespace benirama
