#pragma once
// A stand-in for the main window in widget tests: it records every window message posted to
// it, in the order the event loop delivers them.

#include <cstdint>
#include <ostream>
#include <vector>

#include <QCoreApplication>
#include <QObject>

#include "app/WindowMessages.h"

namespace benirama::test {

struct RecordedMessage {
    int message = 0;
    intptr_t wParam = 0;
    intptr_t lParam = 0;
    bool operator==(const RecordedMessage&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const RecordedMessage& m) {
    return out << "{0x" << std::hex << m.message << std::dec << ", " << m.wParam << ", " << m.lParam << "}";
}

class WindowMessageRecorder : public QObject {
public:
    // Delivers what is queued for this object and returns everything received so far,
    // emptying the record.
    std::vector<RecordedMessage> Take() {
        QCoreApplication::sendPostedEvents(this);
        std::vector<RecordedMessage> taken;
        taken.swap(messages_);
        return taken;
    }

protected:
    bool event(QEvent* event) override {
        if (!WindowMessageEvent::IsWindowMessage(event)) return QObject::event(event);
        const auto* message = static_cast<const WindowMessageEvent*>(event);
        messages_.push_back({message->message(), message->wParam(), message->lParam()});
        return true;
    }

private:
    std::vector<RecordedMessage> messages_;
};

}  // namespace benirama::test
