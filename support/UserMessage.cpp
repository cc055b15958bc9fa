/*
 * Keeps one process-wide sink behind a mutex. ShowUserMessage copies the sink under the lock and
 * calls the copy after releasing it, so a sink may call SetUserMessageSink without deadlocking.
 * With no sink set, the text goes to standard error followed by a line feed. UserMessageCapture
 * installs a collecting sink and restores the previous one when destroyed, so captures must end in
 * reverse order.
 */
#include "support/UserMessage.h"

#include <cstdio>
#include <mutex>

namespace benirama {
namespace {

std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}

UserMessageSink& Sink() {
    static UserMessageSink sink;
    return sink;
}

}  // namespace

void ShowUserMessage(std::string_view text) {
    UserMessageSink sink;
    {
        std::lock_guard lock(SinkMutex());
        sink = Sink();
    }
    if (sink) {
        sink(text);
        return;
    }
    std::string line(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

UserMessageSink SetUserMessageSink(UserMessageSink sink) {
    std::lock_guard lock(SinkMutex());
    UserMessageSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

UserMessageCapture::UserMessageCapture() {
    previous_ = SetUserMessageSink([this](std::string_view text) { messages_.emplace_back(text); });
}

UserMessageCapture::~UserMessageCapture() {
    SetUserMessageSink(std::move(previous_));
}

}  // namespace benirama
