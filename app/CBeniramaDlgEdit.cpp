// CBeniramaDlg: the cursor, clicks and keys, the panel menu and the edit messages. Every edit
// takes the undo image first, so "やり直し" brings back the song as it was before it.
#include <QMenu>

#include "app/CBeniramaDlg.h"
#include "app/CInputToolDlg.h"
#include "app/KeyboardHook.h"
#include "app/WindowMessages.h"
#include "picture/COffScreenControl.h"
#include "render/ScoreRenderer.h"
#include "score/CKotoSongData.h"
#include "score/TuningTable.h"

namespace benirama {

int32_t CBeniramaDlg::StepsPerMeasure() const {
    // Three steps per cell, two cells per beat. The renderer's click slots assume 4 beats
    // (24 steps); measures of other lengths use their own count so the cursor never leaves
    // the measure's cells.
    const int32_t beats = song_ ? song_->beatsPerMeasure() : 4;
    return (beats > 0 ? beats : 4) * 6;
}

bool CBeniramaDlg::CursorCell(int32_t& measure, int32_t& cellInMeasure, int32_t& cell) const {
    if (cursorPanel < 0 || cursorStep < 0 || !song_) return false;
    measure = topMeasure_ + cursorPanel;
    cellInMeasure = cursorStep / 3;
    cell = song_->CellIndex(measure, cellInMeasure);
    return cell >= 0;
}

int32_t CBeniramaDlg::StringPitch(int32_t panel, int32_t j) const {
    if (!renderer_ || !renderer_->IsPanel(panel) || j < 0) return -1;
    const StringMap& strings = renderer_->Panel(panel).strings;
    if (j < kStringCount) return strings.Row(j).pitch;
    // The seventeen-string palette's strings １ .. ７ (13..16) have no row in the tunings;
    // they sound an octave above 十, 斗, 為 and 巾 (9..12), continuing the instrument's
    // range upwards.
    if (j < 17) return strings.Row(j - 4).pitch + 12;
    return -1;
}

void CBeniramaDlg::PanelClicked(int32_t panel) {
    (void)panel;
    // A press in the rightmost pixels of a panel can give a step past the measure's last
    // cell; it stays on that cell.
    if (cursorStep >= StepsPerMeasure()) cursorStep = StepsPerMeasure() - 1;
    if (inputTool_ && inputTool_->isHidden()) ShowInputTool();
    int32_t measure = 0;
    int32_t cellInMeasure = 0;
    int32_t cell = 0;
    int32_t j = -1;
    int32_t k = 0;
    int32_t push = 0;
    std::string_view lyric;
    if (CursorCell(measure, cellInMeasure, cell) && renderer_->IsPanel(cursorPanel)) {
        NoteWord word;
        const int32_t note = song_->DecodeSlot(cell, 0, &word);
        push = word.push;
        if (song_->Slot(cell, 0) > 0 && note > 0) {
            renderer_->Panel(cursorPanel).strings.StringForPitch(note, j, k);
        }
        lyric = song_->Cell(cell).Lyric(0);
    }
    if (inputTool_) {
        inputTool_->MarkCell(j, j < 0 ? 0 : push + k);
        inputTool_->SetLyricText(lyric);
    }
    if (renderer_) renderer_->PresentAll();
}

int CBeniramaDlg::KeyHandler(int message, int key, uint32_t flags) {
    if (message != WM_KEYDOWN || !renderer_) return 1;
    const int32_t last = LastPanel();
    const int32_t steps = StepsPerMeasure();
    auto panelBack = [last] { cursorPanel = cursorPanel <= 0 ? last : cursorPanel - 1; };
    auto panelOn = [last] { cursorPanel = cursorPanel >= last ? 0 : cursorPanel + 1; };
    if (cursorPanel < 0) {
        cursorPanel = 0;
        cursorStep = 0;
    } else if (key == VK_LEFT) {
        cursorStep = 0;
        panelBack();
    } else if (key == VK_RIGHT) {
        cursorStep = 0;
        panelOn();
    } else if (key == VK_UP) {
        cursorStep -= 3;
        if (cursorStep < 0) {
            cursorStep = steps - 3;
            panelBack();
        }
    } else if (key == VK_DOWN) {
        cursorStep += 3;
        if (cursorStep >= steps) {
            cursorStep = 0;
            panelOn();
        }
    } else if (const int32_t string = NumberRowString(key); string >= 0) {
        // As a press of the string's palette cell: Ctrl adds a second note.
        PostWindowMessage(this, WM_SCORE_STRING, string, (flags & kKeyFlagCtrl) ? 1 : 0);
    } else {
        return 1;
    }
    renderer_->DrawAll();
    PanelClicked(cursorPanel);
    Refresh();
    return 1;
}

void CBeniramaDlg::ShowPanelMenu(int32_t x, int32_t y, int32_t panel) {
    COffScreenControl* control = PanelControl(panel);
    if (!control) return;
    // A pop-up, not a nested loop: the chosen item arrives as a command like a posted one.
    panelMenu_->popup(control->mapToGlobal(QPoint(x, y)));
}

void CBeniramaDlg::OnMenuCommand(int32_t command) {
    switch (command) {
        case kMenuPlayMeasure: PlayMeasure(); break;
        case kMenuDeleteMeasure: DeleteMeasure(); break;
        case kMenuInsertMeasure: InsertMeasure(); break;
        default: break;
    }
}

void CBeniramaDlg::InsertMeasure() {
    if (cursorPanel < 0) return;
    song_->TakeUndoImage();
    const int32_t m = topMeasure_ + cursorPanel;
    song_->InsertMeasures(std::min(m, song_->measureCount()), m);
    RecomputeScrollRange();
    Refresh();
}

void CBeniramaDlg::DeleteMeasure() {
    if (cursorPanel < 0) return;
    song_->TakeUndoImage();
    const int32_t m = topMeasure_ + cursorPanel;
    if (m < song_->measureCount()) song_->DeleteMeasures(m, m);
    RecomputeScrollRange();
    Refresh();
}

void CBeniramaDlg::OnScoreString(int32_t string, int32_t ctrl) {
    int32_t measure = 0;
    int32_t cellInMeasure = 0;
    int32_t cell = 0;
    if (cursorPanel < 0) return;
    if (!CursorCell(measure, cellInMeasure, cell)) return;
    song_->TakeUndoImage();
    int32_t pitch = -1;
    int32_t alt = 0;
    if (string != -1) {
        pitch = StringPitch(cursorPanel, string);
        if (pitch < 0) return;
        PostWindowMessage(this, WM_PREVIEW_NOTE, pitch, 0);
        if (string < kStringCount) {
            const int row = renderer_->Panel(cursorPanel).strings.tuningRow();
            alt = TuningTable[static_cast<size_t>(row)].altFlags[static_cast<size_t>(string)];
        }
    }
    if (ctrl == 1) {
        song_->AddSecondNote(measure, cellInMeasure, pitch, 1, 0, alt);
    } else {
        song_->EnterNote(measure, cellInMeasure, pitch, 1, 0, alt);
    }
    Refresh();
}

void CBeniramaDlg::OnScoreDuration(int32_t cells) {
    int32_t measure = 0;
    int32_t cellInMeasure = 0;
    int32_t cell = 0;
    if (!CursorCell(measure, cellInMeasure, cell)) return;
    song_->TakeUndoImage();
    for (int32_t i = 0; i < cells; ++i) {
        const int32_t index = cell + i;
        if (index >= CSongData::kCellCount) break;
        ScoreCell& c = song_->Cell(index);
        if (i > 0) c.slot[0] = SLOT_HOLD;
        c.slot[1] = SLOT_HOLD;
        c.slot[2] = SLOT_NONE;
    }
    cursorStep += 3 * cells;
    const int32_t steps = StepsPerMeasure();
    while (cursorStep >= steps) {
        // Past the last panel of the page the cursor stays on that panel's last cell.
        if (cursorPanel >= LastPanel()) {
            cursorStep = steps - 3;
            break;
        }
        cursorPanel += 1;
        cursorStep -= steps;
    }
    Refresh();
    PanelClicked(cursorPanel);
}

void CBeniramaDlg::OnScorePush(int32_t code, int32_t ctrl) {
    int32_t measure = 0;
    int32_t cellInMeasure = 0;
    int32_t cell = 0;
    if (!CursorCell(measure, cellInMeasure, cell)) return;
    song_->TakeUndoImage();
    const bool second = ctrl == 1 && song_->Slot(cell, 0) >= 0;
    song_->SetPush(cell, 0, code, second);
    Refresh();
    PanelClicked(cursorPanel);
}

void CBeniramaDlg::OnScoreLyric(const char* text) {
    int32_t measure = 0;
    int32_t cellInMeasure = 0;
    int32_t cell = 0;
    if (!text || !CursorCell(measure, cellInMeasure, cell)) return;
    song_->TakeUndoImage();
    song_->SetLyric(measure, cellInMeasure, text, 0);
    Refresh();
}

void CBeniramaDlg::OnScoreRepeat() {
    int32_t measure = 0;
    int32_t cellInMeasure = 0;
    int32_t cell = 0;
    if (!CursorCell(measure, cellInMeasure, cell)) return;
    song_->TakeUndoImage();
    PostWindowMessage(this, WM_SCORE_REPEAT_PUT, song_->PreviousNoteValue(cell, 0), 0);
}

void CBeniramaDlg::OnScoreRepeatPut(int32_t value) {
    int32_t measure = 0;
    int32_t cellInMeasure = 0;
    int32_t cell = 0;
    if (!CursorCell(measure, cellInMeasure, cell)) return;
    song_->TakeUndoImage();
    song_->EnterNote(measure, cellInMeasure, value, 1, 0, 0);
    Refresh();
    // A repeated rest (or nothing to repeat) has no sound of its own.
    if (value > 0) PostWindowMessage(this, WM_PREVIEW_NOTE, value, 0);
}

void CBeniramaDlg::OnScoreLatePush(int32_t code) {
    int32_t measure = 0;
    int32_t cellInMeasure = 0;
    int32_t cell = 0;
    if (!CursorCell(measure, cellInMeasure, cell)) return;
    song_->TakeUndoImage();
    if (song_->Slot(cell, 0) < 0) {
        PostWindowMessage(this, WM_SCORE_PUSH, code, 0);
        return;
    }
    if (cell + 1 < CSongData::kCellCount) {
        NoteWord mark;
        mark.push = code;
        song_->Cell(cell + 1).slot[0] = EncodeNoteWord(mark);
    }
    Refresh();
}

void CBeniramaDlg::OnScoreSetPush(int32_t code) {
    int32_t measure = 0;
    int32_t cellInMeasure = 0;
    int32_t cell = 0;
    if (!CursorCell(measure, cellInMeasure, cell)) return;
    song_->TakeUndoImage();
    song_->SetPush(cell, 0, code, false);
    Refresh();
}

void CBeniramaDlg::OnPreviewString(int32_t string, int32_t semitones) {
    if (cursorPanel < 0) return;
    const int32_t pitch = StringPitch(cursorPanel, string);
    if (pitch >= 0) PostWindowMessage(this, WM_PREVIEW_NOTE, pitch + semitones, 0);
}

}  // namespace benirama
