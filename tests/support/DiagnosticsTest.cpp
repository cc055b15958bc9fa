/*
 * Checks the diagnostic writer. General errors print as GENE plus eight uppercase hex digits, the
 * code's message and an optional bracketed detail. Module reports use a caller's table with a
 * fallback text. Lines written from several threads stay whole. DiagnosticCapture gathers the
 * output for comparison.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/Diagnostics.h"

namespace benirama {
namespace {

// Each report starts a new line. A detail containing % signs is copied as it stands, not used as a
// format. An unlisted code such as 0x01000099 still prints the general message.
TEST(ReportGeneralError, FormatsPrefixCodeMessageAndDetail) {
    DiagnosticCapture capture;
    ReportGeneralError(gene::kTempoConversion);
    ReportGeneralError(gene::kCannotOpen, "/tmp/a b.kcn");
    ReportGeneralError(0x01000099);
    ReportGeneralError(gene::kTooLarge, "100% sure %s");
    EXPECT_EQ(capture.Text(),
              "\nGENE01000013 テンポ変換でエラーが発生しました。"
              "\nGENE01000007 ファイルが開けませんでした。ファイルリストを絶対パスで記述してみてください。\n"
              "あるいは、出力フォルダや作業フォルダの設定などを確認してください。 [/tmp/a b.kcn]"
              "\nGENE01000099 汎用処理でエラーが発生しました。"
              "\nGENE0100000A データが大きすぎます。 [100% sure %s]");
}

// LookUpMessage searches the given number of entries and returns the fallback when no code
// matches. ReportCoded joins the prefix, eight hex digits, a space and the text.
TEST(ReportCoded, UsesTheModuleTableOrItsFallback) {
    static constexpr CodedMessage kTable[] = {{0x07000001, "known"}};
    DiagnosticCapture capture;
    ReportCoded("MDCT", 0x07000001, LookUpMessage(kTable, 1, 0x07000001, "fallback"));
    ReportCoded("MDCT", 0xABCDEF01, LookUpMessage(kTable, 1, 0xABCDEF01, "fallback"));
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"MDCT07000001 known", "MDCTABCDEF01 fallback"}));
}

// Four threads each write 200 lines of one repeated letter. A line mixed between threads would
// show two letters or a length other than 200.
TEST(WriteDiagnostic, LinesOfManyThreadsNeverMix) {
    DiagnosticCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            const std::string line(200, static_cast<char>('a' + t));
            for (int i = 0; i < 200; ++i) WriteDiagnostic(line);
        });
    }
    for (auto& thread : threads) thread.join();
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 800u);
    for (const auto& line : lines) {
        ASSERT_EQ(line.size(), 200u);
        EXPECT_EQ(line.find_first_not_of(line[0]), std::string::npos);
    }
}

}  // namespace
}  // namespace benirama
