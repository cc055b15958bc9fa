#pragma once
// The input tool: a small modeless window (caption "入力ツール") with the palette of strings,
// push techniques and time values, and a lyric box. It never edits the song itself: each
// press or typed lyric becomes a window message posted to the main window, handled there in
// posting order. One input tool exists per process; its palette is grid 0 of the cell-grid
// family, the only grid of that family. UI thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <QDialog>
#include <QPointer>

#include "picture/CGridPicture.h"
#include "picture/COffScreenControl.h"

class QComboBox;

namespace benirama {

class CInputToolDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResourceId = 131;
    static constexpr int kPaletteControlId = 1024;
    static constexpr int kTextBoxControlId = 1026;
    static constexpr int32_t kMaxRows = 17;
    // Longest lyric a score cell holds, in Shift-JIS bytes.
    static constexpr size_t kLyricBytes = 8;
    // Size of each lyric buffer whose address is posted with WM_SCORE_LYRIC.
    static constexpr size_t kLyricBufferSize = 256;

    // Palette columns.
    static constexpr int32_t kColumnMarks = 0;    // ゝ, 休, 継 and the time values
    static constexpr int32_t kColumnPushes = 1;   // ヲ, オ, ﾉオ, 後ヲ, 後オ, 即ヲ, 即オ, 即ツ
    static constexpr int32_t kColumnStrings = 2;  // 一 .. 巾, or 一 .. 十, １ .. ７

    // Creates the window hidden, as a tool window of parent, with the 13-string palette and
    // the lyric list ("Pizz", "Gliss"). Messages go to messageTarget (the main window); it
    // may be null for now and set later with SetMessageTarget. Becomes the process's input
    // tool (Instance()).
    CInputToolDlg(QWidget* parent, QObject* messageTarget);
    ~CInputToolDlg() override;  // releases and deletes the palette grid
    CInputToolDlg(const CInputToolDlg&) = delete;
    CInputToolDlg& operator=(const CInputToolDlg&) = delete;

    // The input tool of the process, or null when none exists.
    static CInputToolDlg* Instance();

    void SetMessageTarget(QObject* target);
    QObject* MessageTarget() const { return target_; }

    // Showing and hiding: QDialog's show(), hide() and isHidden(). Showing does not take the
    // keyboard focus from the main window.

    // Rebuilds the palette with rows 13 or 17 (any other value counts as 13): window size
    // 175 x 580 for 17 rows, 175 x 460 otherwise, the lyric box below the palette, column 2
    // with the string names of that instrument. Marks are cleared. Returns 1.
    int BuildPalette(int32_t rows);
    int32_t PaletteRows() const { return rows_; }

    // The palette's cell-press handler: gives the palette the keyboard focus, posts the
    // cell's message (Ctrl as held during the press), then marks only the pressed cell.
    void PaletteClicked(int32_t row, int32_t col);

    // Marks the cell of a score slot: clears every mark, then marks "休" when stringIndex
    // is negative, else the string's cell and, for push 1, 2 or more, "ヲ", "オ" or "ﾉオ",
    // and posts WM_PREVIEW_STRING (stringIndex, push); presents the palette.
    void MarkCell(int32_t stringIndex, int32_t push);

    // Puts a cell's lyric (Shift-JIS bytes, up to the first NUL) into the lyric box without
    // posting anything.
    void SetLyricText(std::string_view sjis);

    // Parts, for the main window's layout code and for tests.
    COffScreenControl* PaletteControl() { return &palette_; }
    QComboBox* TextBox() { return textBox_; }
    const CGridPicture* Grid() const { return grid_.get(); }

    // The Shift-JIS label of a palette cell as the grid shows it.
    static std::string_view PaletteLabel(int32_t rows, int32_t row, int32_t col);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static void OnCellDown(int32_t row, int32_t col);
    static void OnCellUp(int32_t row, int32_t col);
    static void OnCellDoubleClick(int32_t row, int32_t col);

    void Post(int message, intptr_t wParam, intptr_t lParam = 0);
    void OnTextEdited(const QString& text);
    void OnItemChosen(int index);
    void SetTextBoxFocused(bool focused);
    void ShowBoxMessage(std::string_view text);
    void PutBack(std::string_view sjis);
    bool CtrlHeld();

    QPointer<QObject> target_;
    COffScreenControl palette_;
    QComboBox* textBox_ = nullptr;
    std::unique_ptr<CGridPicture> grid_;
    std::vector<GridLabelRow> labels_;
    int32_t rows_ = 0;
    // Ctrl as it was in the mouse press that is running the cell callback right now.
    std::optional<bool> pressCtrl_;
    // The lyric box holds the focus (as last posted with WM_KEYHOOK_SUSPEND).
    bool textBoxFocused_ = false;
    // A message box of the lyric box is open; focus moves it causes are not posted.
    bool showingMessage_ = false;
};

}  // namespace benirama
