#pragma once
// Message boxes of the core layers go through this one small interface: the GUI installs a
// sink that shows a modal box with an OK button; batch runs and tests keep the default, which
// prints the text to standard error and never waits for a person.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace benirama {

// Shows text (UTF-8) to the user. UI thread in the GUI; any thread with the default sink.
void ShowUserMessage(std::string_view text);

// Installs a sink (an empty function restores the default); returns the previous one.
using UserMessageSink = std::function<void(std::string_view)>;
UserMessageSink SetUserMessageSink(UserMessageSink sink);

// Collects the messages shown while it lives; for tests.
class UserMessageCapture {
public:
    UserMessageCapture();
    ~UserMessageCapture();
    UserMessageCapture(const UserMessageCapture&) = delete;
    UserMessageCapture& operator=(const UserMessageCapture&) = delete;
    const std::vector<std::string>& Messages() const { return messages_; }

private:
    std::vector<std::string> messages_;
    UserMessageSink previous_;
};

}  // namespace benirama
