/*
 * Checks ParseCommandLine against a table of raw texts, feeds RebuildCommandLine's output back
 * into the parser, checks how ReadLeadingInt clamps, and runs the built program through a pipe.
 * The round trip only holds while rebuild quotes what parse unquotes, so a change to either needs
 * the other.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "app/CommandLine.h"

namespace benirama {
namespace {

// Empty strings and zeros are what the parser must return for fields the text does not supply.
struct ParseCase {
    const char* text;
    bool batch;
    const char* song;
    const char* image;
    int key;
    const char* tuning;
    int first;
    const char* layout;
};

TEST(ParseCommandLine, TheQuoteAndBlankStateMachine) {
    // Only a text opening with a quote is batch. An unclosed quote runs to the end, blanks
    // included. Numbers come from the front of their token, so "-3x" gives -3 and "x" gives 0. The
    // last token takes the rest with blanks dropped, so "ta te  x" gives "tatex".
    const ParseCase cases[] = {
        {"", false, "", "", 0, "", 0, ""},
        {"   plain words", false, "", "", 0, "", 0, ""},
        {"\"\"", true, "", "", 0, "", 0, ""},
        {"\"a.kcn\"", true, "a.kcn", "", 0, "", 0, ""},
        {"\"/songs/my song.kcn", true, "/songs/my song.kcn", "", 0, "", 0, ""},
        {"\"s.kcn\" \"o.bmp\" 3 kumoi 4 tate", true, "s.kcn", "o.bmp", 3, "kumoi", 4, "tate"},
        {"\"s.kcn\" \"o.bmp\"    3    kumoi   4   ta te  x", true, "s.kcn", "o.bmp", 3, "kumoi", 4, "tatex"},
        {"\"s\" \"o\" -3x hira 11 yoko", true, "s", "o", -3, "hira", 11, "yoko"},
        {"\"s\" \"o\" x hira +5q", true, "s", "o", 0, "hira", 5, ""},
        {"\"s\"\"o\"3\"x hira", true, "s", "o", 3, "hira", 0, ""},  // a quote inside a token is kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CommandLineRequest r = ParseCommandLine(c.text);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.batch, c.batch);
        EXPECT_EQ(r.songPath, c.song);
        EXPECT_EQ(r.imagePath, c.image);
        EXPECT_EQ(r.key, c.key);
        EXPECT_EQ(r.tuningName, c.tuning);
        EXPECT_EQ(r.firstString, c.first);
        EXPECT_EQ(r.layoutName, c.layout);
    }
}

TEST(ParseCommandLine, ArgumentsComeBackThroughTheRebuild) {
    // With no arguments the rebuilt line is empty, which the first parse case shows is not a batch
    // request.
    EXPECT_EQ(RebuildCommandLine({}), "");
    const CommandLineRequest r = ParseCommandLine(RebuildCommandLine(
        {"/home/koto/曲/さくら さくら.kcn", "/tmp/out put.png", "0", "hira", "4", "yoko"}));
    EXPECT_TRUE(r.batch);
    EXPECT_EQ(r.songPath, "/home/koto/曲/さくら さくら.kcn");
    EXPECT_EQ(r.imagePath, "/tmp/out put.png");
    EXPECT_EQ(r.tuningName, "hira");
    EXPECT_EQ(r.firstString, 4);
    EXPECT_EQ(r.layoutName, "yoko");

    // Paths are not limited to the old 259 bytes.
    const std::string longPath = "/" + std::string(1000, 'p') + ".kcn";
    // This path is 1005 bytes: a slash, 1000 letters and the extension.
    EXPECT_EQ(ParseCommandLine(RebuildCommandLine({longPath, "x.bmp"})).songPath, longPath);

    // Tokens keep their limit: a longer one is an error naming it.
    const CommandLineRequest tooLong =
        ParseCommandLine(RebuildCommandLine({"s", "o", "1", std::string(32, 'k'), "4", "yoko"}));
    // 32 characters fail and 31 pass below, so 31 is the longest token accepted.
    EXPECT_FALSE(tooLong.ok);
    EXPECT_NE(tooLong.error.find("tuning"), std::string::npos);
    EXPECT_TRUE(ParseCommandLine(RebuildCommandLine({"s", "o", "1", std::string(31, 'k')})).ok);
}

TEST(ReadLeadingInt, DigitsWithAnOptionalSign) {
    EXPECT_EQ(ReadLeadingInt("42abc"), 42);
    EXPECT_EQ(ReadLeadingInt("-3x"), -3);
    EXPECT_EQ(ReadLeadingInt("x3"), 0);
    EXPECT_EQ(ReadLeadingInt("-"), 0);
    // Out-of-range values clamp rather than wrap. The minimum is written as -2147483647 - 1
    // because 2147483648 alone does not fit in an int.
    EXPECT_EQ(ReadLeadingInt("99999999999999"), 2147483647);
    EXPECT_EQ(ReadLeadingInt("-99999999999999"), -2147483647 - 1);
}

// Runs the program with arguments; returns its exit status and standard output.
int RunProgram(const std::string& args, std::string& out) {
    // Standard error is discarded and standard input is empty, so the program cannot block on
    // input.
    const std::string command = std::string(BENIRAMA_EXECUTABLE) + " " + args + " 2>/dev/null </dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    size_t n;
    out.clear();
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Executable, HelpVersionAndBadTokens) {
    std::string out;
    EXPECT_EQ(RunProgram("--help", out), 0);
    for (const char* word : {"SONG IMAGE KEY TUNING FIRST LAYOUT", "hira", "kumoi", "gaku", "nogi", "kokin", "tate"}) {
        EXPECT_NE(out.find(word), std::string::npos) << word;
    }
    EXPECT_EQ(RunProgram("--version", out), 0);
    EXPECT_EQ(out, "benirama " BENIRAMA_VERSION "\n");
    // A 40-character layout token is over the limit, and the program exits with status 2.
    EXPECT_EQ(RunProgram("s.kcn o.bmp 0 hira 4 " + std::string(40, 'y'), out), 2);
}

}  // namespace
}  // namespace benirama
