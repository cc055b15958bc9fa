#pragma once
// The main window's edit and notification messages. They travel as posted Qt events whose
// type is the message number, so the window handles them in posting order, like any other
// queued event, on the user-interface thread.

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <cstdint>

namespace benirama {

enum WindowMessage : int {
    WM_SCORE_STRING = 0x8064,      // wParam: string 0..16 or -1 rest; lParam: 1 with Ctrl
    WM_SCORE_DURATION = 0x8065,    // wParam: cells 1..4
    WM_SCORE_PUSH = 0x8066,        // wParam: push code 1..3; lParam: 1 with Ctrl
    WM_SCORE_LYRIC = 0x8067,       // wParam: pointer to a text of at most 8 bytes (sender keeps it)
    WM_SCORE_REPEAT = 0x8068,
    WM_SCORE_REPEAT_PUT = 0x8069,  // wParam: slot value
    WM_SCORE_LATE_PUSH = 0x806A,   // wParam: push code 1 or 2
    WM_SCORE_SET_PUSH = 0x806B,    // wParam: push code 5..7
    WM_PREVIEW_NOTE = 0x806C,      // wParam: MIDI note number
    WM_PREVIEW_STRING = 0x806D,    // wParam: string index; lParam: semitones to add
    WM_KEYHOOK_SUSPEND = 0x806E,   // wParam: 1 removes the keyboard hook, else installs it
    WM_PLAYBACK_ENDED = 0x806F,
};

// One posted window message with its two parameters.
class WindowMessageEvent : public QEvent {
public:
    WindowMessageEvent(int message, intptr_t wParam, intptr_t lParam)
        : QEvent(static_cast<QEvent::Type>(message)), wParam_(wParam), lParam_(lParam) {}
    int message() const { return static_cast<int>(type()); }
    intptr_t wParam() const { return wParam_; }
    intptr_t lParam() const { return lParam_; }

    static bool IsWindowMessage(const QEvent* event) {
        const int type = static_cast<int>(event->type());
        return type >= WM_SCORE_STRING && type <= WM_PLAYBACK_ENDED;
    }

private:
    intptr_t wParam_;
    intptr_t lParam_;
};

// Posts a message to target; any thread (Qt queues it for the target's thread).
inline void PostWindowMessage(QObject* target, int message, intptr_t wParam = 0, intptr_t lParam = 0) {
    if (target) QCoreApplication::postEvent(target, new WindowMessageEvent(message, wParam, lParam));
}

}  // namespace benirama
