/*
 * Every diagnostic passes through WriteDiagnostic, which prefixes a line feed and, under one
 * process-wide mutex, hands it to the installed sink or writes it to standard output. ReportCoded
 * formats prefix, eight-digit hex code, message and optional bracketed detail. ReportGeneralError
 * takes its message from the GENE table, or a general fallback for unknown codes.
 * DiagnosticCapture installs itself as the sink for its lifetime and restores the previous sink
 * when destroyed, so captures nest when they end in reverse order of creation.
 */
#include "support/Diagnostics.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace benirama {
namespace {

// These function-local statics are created on first use, so diagnostics work even from other
// static initialisers.
std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}

std::function<void(std::string_view)>& Sink() {
    static std::function<void(std::string_view)> sink;
    return sink;
}

void WriteAllToStdout(std::string_view data) {
    while (!data.empty()) {
        // Partial writes are continued; any error other than an interruption drops the rest of the
        // line.
        ssize_t n = ::write(STDOUT_FILENO, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
}

constexpr CodedMessage kGeneralMessages[] = {
    {gene::kOutOfMemory, "メモリが不足しています。"},
    {gene::kPerformance, "パフォーマンスが低下しています。一旦終了して、再起動してください。"},
    {gene::kCannotOpen,
     "ファイルが開けませんでした。ファイルリストを絶対パスで記述してみてください。\n"
     "あるいは、出力フォルダや作業フォルダの設定などを確認してください。"},
    {gene::kTooLarge, "データが大きすぎます。"},
    {gene::kNoCurrentFolder, "カレントディレクトリが取得できませんでした。"},
    {gene::kFileSize, "ファイルサイズにエラーがあります。"},
    {gene::kBpmConversion, "BPM変換でエラーが発生しました。"},
    {gene::kTempoConversion, "テンポ変換でエラーが発生しました。"},
};

}  // namespace

void WriteDiagnostic(std::string_view text) {
    std::string line;
    line.reserve(text.size() + 1);
    line += '\n';
    line += text;
    // The lock is held while the sink runs, so lines from different threads never interleave and a
    // sink must not write diagnostics itself.
    std::lock_guard lock(SinkMutex());
    if (Sink()) {
        Sink()(line);
    } else {
        WriteAllToStdout(line);
    }
}

void ReportCoded(std::string_view prefix, uint32_t code, std::string_view message,
                 const char* detail) {
    char codeText[9];
    // For example, 0x01000007 becomes "01000007"; the ninth byte holds the terminator.
    std::snprintf(codeText, sizeof codeText, "%08X", code);
    std::string line;
    line.reserve(prefix.size() + 9 + message.size() + (detail ? std::char_traits<char>::length(detail) + 3 : 0));
    line += prefix;
    line += codeText;
    line += ' ';
    line += message;
    if (detail) {
        line += " [";
        line += detail;
        line += ']';
    }
    WriteDiagnostic(line);
}

const char* LookUpMessage(const CodedMessage* table, size_t count, uint32_t code,
                          const char* fallback) {
    for (size_t i = 0; i < count; ++i) {
        // The first entry with the code wins.
        if (table[i].code == code) return table[i].message;
    }
    return fallback;
}

void ReportGeneralError(uint32_t code, const char* detail) {
    ReportCoded("GENE", code,
                LookUpMessage(kGeneralMessages, std::size(kGeneralMessages), code,
                              "汎用処理でエラーが発生しました。"),
                detail);
}

DiagnosticCapture::DiagnosticCapture() {
    std::lock_guard lock(SinkMutex());
    previous_ = Sink();
    // The sink captures this, so it must be replaced, as the destructor does, before the capture
    // is destroyed.
    Sink() = [this](std::string_view text) { Append(text); };
}

DiagnosticCapture::~DiagnosticCapture() {
    std::lock_guard lock(SinkMutex());
    Sink() = previous_;
}

void DiagnosticCapture::Append(std::string_view text) {
    // A separate mutex is needed because Append runs under the sink lock while Text, Lines and
    // Clear do not take it.
    std::lock_guard lock(mutex_);
    text_ += text;
    // Each write begins with its line feed; a message may hold further line feeds.
    writes_.emplace_back(text.substr(text.empty() ? 0 : 1));
}

std::string DiagnosticCapture::Text() const {
    std::lock_guard lock(mutex_);
    return text_;
}

std::vector<std::string> DiagnosticCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

bool DiagnosticCapture::Contains(std::string_view needle) const {
    // The search covers the joined text, so a needle may span two writes and their line feed.
    return Text().find(needle) != std::string::npos;
}

void DiagnosticCapture::Clear() {
    std::lock_guard lock(mutex_);
    text_.clear();
    writes_.clear();
}

}  // namespace benirama
