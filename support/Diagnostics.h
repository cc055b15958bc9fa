#pragma once
// Coded diagnostic lines: every module reports internal failures as one line on standard
// output, "\n" + PREFIX + code as %08X + " " + message. Reporting never stops the caller.
// All functions here may be called from any thread; each line is written with a single
// write so lines of different threads never mix inside a line.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace benirama {

// Writes a line feed, then text verbatim (never interpreted as a format). Any thread.
void WriteDiagnostic(std::string_view text);

// Formats prefix, code and message (and " [detail]" when detail is given) and writes it.
void ReportCoded(std::string_view prefix, uint32_t code, std::string_view message,
                 const char* detail = nullptr);

// One entry of a module's message table.
struct CodedMessage {
    uint32_t code;
    const char* message;
};

// Looks code up in table; returns fallback when it is not there.
const char* LookUpMessage(const CodedMessage* table, size_t count, uint32_t code,
                          const char* fallback);

// The general module (GENE): files, folders, memory, tempo conversion.
namespace gene {
constexpr uint32_t kOutOfMemory = 0x01000002;
constexpr uint32_t kPerformance = 0x01000004;
constexpr uint32_t kCannotOpen = 0x01000007;
constexpr uint32_t kTooLarge = 0x0100000A;
constexpr uint32_t kNoCurrentFolder = 0x0100000C;
constexpr uint32_t kFileSize = 0x0100000D;
constexpr uint32_t kBpmConversion = 0x01000012;
constexpr uint32_t kTempoConversion = 0x01000013;
}  // namespace gene

void ReportGeneralError(uint32_t code, const char* detail = nullptr);

// Replaces where diagnostic lines go (standard output by default) while it lives; used by
// tests to read the lines back. The capture is process-wide; the previous sink is restored.
class DiagnosticCapture {
public:
    DiagnosticCapture();
    ~DiagnosticCapture();
    DiagnosticCapture(const DiagnosticCapture&) = delete;
    DiagnosticCapture& operator=(const DiagnosticCapture&) = delete;

    // Everything written so far, each text with its leading line feed.
    std::string Text() const;
    // The text of each write, without its leading line feed.
    std::vector<std::string> Lines() const;
    bool Contains(std::string_view needle) const;
    void Clear();

private:
    void Append(std::string_view text);

    mutable std::mutex mutex_;
    std::string text_;
    std::vector<std::string> writes_;
    std::function<void(std::string_view)> previous_;
};

}  // namespace benirama
