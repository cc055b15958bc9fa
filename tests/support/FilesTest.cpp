/*
 * Tests the file helpers: path joining and splitting, program and settings folders, existence and
 * size checks, whole-file writes through a temporary file, and capped reads that warn about large
 * files. Failure cases count diagnostic lines with DiagnosticCapture and user messages with
 * UserMessageCapture. Each test that touches the disk works in its own TempFolder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/Diagnostics.h"
#include "support/Files.h"
#include "support/UserMessage.h"
#include "tests/common/TempFolder.h"

namespace benirama {
namespace {

using test::TempFolder;

// JoinPath adds a '/' only when the folder lacks a trailing one. GetParentFolder keeps "/" for a
// file at the root and gives the working folder for a bare name.
TEST(Paths, JoinParentAndStrip) {
    EXPECT_EQ(JoinPath("/home/u", "setup.ini"), "/home/u/setup.ini");
    EXPECT_EQ(JoinPath("/", "setup.ini"), "/setup.ini");
    EXPECT_EQ(JoinPath("/home/u/", "a"), "/home/u/a");

    EXPECT_EQ(GetParentFolder("/home/u/song.kcn"), "/home/u");
    EXPECT_EQ(GetParentFolder("/song.kcn"), "/");
    // A name without '/' lies in the current folder.
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(GetParentFolder("song.kcn"), cwd);
    // UTF-8 never has '/' inside a character.
    EXPECT_EQ(GetParentFolder("/曲/さくら.kcn"), "/曲");

    // StripExtension cuts at the last '.' anywhere in the path, even inside a folder name, so
    // "/home/My.Folder/song" keeps only "/home/My".
    std::string path = "/home/My.Folder/song";
    StripExtension(path);
    EXPECT_EQ(path, "/home/My");
    path = "/home/u/song.kcn";
    StripExtension(path);
    EXPECT_EQ(path, "/home/u/song");
}

// The path is cut before the first component that starts with "Release", so "Releases" counts too.
// Without such a component the parent folder is returned.
TEST(Paths, ProgramFolderIsCutAtTheFirstRelease) {
    EXPECT_EQ(ProgramFolderOf("/opt/App/Release/benirama"), "/opt/App");
    EXPECT_EQ(ProgramFolderOf("/opt/Releases/App/benirama"), "/opt");
    EXPECT_EQ(ProgramFolderOf("/usr/bin/benirama"), "/usr/bin");
    EXPECT_FALSE(GetProgramFolder().empty());
    EXPECT_EQ(PathExists(GetProgramFolder()), 1);
}

// With XDG_CONFIG_HOME set, the result is that value plus the name. It is created with any missing
// parents, since config/deeper did not exist. With the variable unset, $HOME/.config is used
// instead.
TEST(Paths, SettingsFolderFollowsXdgConfigHomeAndIsCreated) {
    TempFolder temp;
    const std::string base = temp.File("config/deeper");
    ::setenv("XDG_CONFIG_HOME", base.c_str(), 1);
    EXPECT_EQ(GetSettingsFolder("Benirama"), base + "/Benirama");
    EXPECT_TRUE(std::filesystem::is_directory(base + "/Benirama"));
    // Asking again when it exists changes nothing.
    EXPECT_EQ(GetSettingsFolder("Benirama"), base + "/Benirama");
    ::unsetenv("XDG_CONFIG_HOME");
    // HOME is saved first so that its value can be put back after the test points it at the
    // temporary folder.
    const char* home = std::getenv("HOME");
    ::setenv("HOME", temp.path().c_str(), 1);
    EXPECT_EQ(GetSettingsFolder("Benirama"), temp.path() + "/.config/Benirama");
    if (home) ::setenv("HOME", home, 1);
}

// PathExists also accepts folders. CanOpenFile and GetFileSizeOf treat a folder like a missing
// file and give 0.
TEST(Files, ExistenceOpennessAndSize) {
    TempFolder temp;
    const std::string file = temp.Write("a.bin", std::string(300, 'x'));
    EXPECT_EQ(PathExists(file), 1);
    EXPECT_EQ(PathExists(temp.path()), 1);
    EXPECT_EQ(PathExists(temp.File("missing")), 0);
    EXPECT_EQ(CanOpenFile(file), 1);
    EXPECT_EQ(CanOpenFile(temp.path()), 0);
    EXPECT_EQ(CanOpenFile(temp.File("missing")), 0);
    EXPECT_EQ(GetFileSizeOf(file), 300);
    EXPECT_EQ(GetFileSizeOf(temp.path()), 0);
    EXPECT_EQ(GetFileSizeOf(temp.File("missing")), 0);
}

// After both writes, the normal one and the FileSync::kFast one, the folder holds only the target.
// So the temporary file was either renamed over the target or removed.
TEST(WriteWholeFile, ReplacesTheFileAndLeavesNoTemporaryBehind) {
    TempFolder temp;
    const std::string file = temp.Write("song.kcn", "old contents");
    ASSERT_EQ(WriteWholeFile(file, "new", 3), 1);
    EXPECT_EQ(TempFolder::Read(file), "new");
    ASSERT_EQ(WriteWholeFile(file, "newer", 5, FileSync::kFast), 1);
    EXPECT_EQ(TempFolder::Read(file), "newer");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 1);
    // Mode of a plain create (subject to the umask), not the private mode of a temporary file.
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // umask can only be read by setting it, so it is set to 0 and restored at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

int CountEntries(const std::string& folder) {
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++entries;
    return entries;
}

// The old contents include zero and 0xFF bytes, so a partial or text-mode rewrite would show. Two
// lines are expected: the file name, then GENE01000007 with the path in brackets.
TEST(WriteWholeFile, AFullDiskKeepsTheOldFileByteForByte) {
    TempFolder temp;
    const std::string old = std::string("\x00\x01old\xFF", 6);
    const std::string file = temp.Write("setup.ini", old);
    // A file-size limit makes the write fail part way, as a full disk would, even for root.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, going past the limit makes the write return an error instead of ending
    // the process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    DiagnosticCapture capture;
    const int result = WriteWholeFile(file, std::string(4096, 'n').data(), 4096);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(TempFolder::Read(file), old);
    EXPECT_EQ(CountEntries(temp.path()), 1) << "the temporary file must be removed";
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], " file_name=" + file);
    EXPECT_EQ(lines[1].rfind("GENE01000007 ", 0), 0u);
    EXPECT_NE(lines[1].find(" [" + file + "]"), std::string::npos);
}

TEST(WriteWholeFile, NothingInTheWayIsDestroyed) {
    TempFolder temp;
    // A folder standing at the path: the rename fails and the folder keeps its contents.
    const std::string target = temp.File("blocked");
    std::filesystem::create_directories(target + "/inside");
    DiagnosticCapture capture;
    EXPECT_EQ(WriteWholeFile(target, "data", 4), 0);
    EXPECT_TRUE(std::filesystem::is_directory(target + "/inside"));
    EXPECT_EQ(CountEntries(temp.path()), 1);
    // A folder that does not exist cannot take the file at all.
    EXPECT_EQ(WriteWholeFile(temp.File("no/such/folder/x"), "x", 1), 0);
    // Each failed write logs two lines, as in the full-disk case, so the two failures here give
    // four.
    EXPECT_EQ(capture.Lines().size(), 4u);
}

// ReadFileUpTo returns 1 with the byte count. Reading 50 of 100 bytes is not an error. A file
// exactly at the cap also sets off one diagnostic and a user message. ReadFileExact asking 288
// bytes of a 100-byte file reports too large yet returns 1. A missing file returns 0 and sets
// count to 0.
TEST(ReadFile, UpToAndExactWithTheirTooLargeReactions) {
    TempFolder temp;
    const std::string small = temp.Write("small", std::string(100, 'a'));
    // The buffer is larger than kLargeReadLimit, so reads capped at that limit fit in it.
    std::vector<char> buffer(kLargeReadLimit + 16);

    UserMessageCapture messages;
    DiagnosticCapture capture;
    int32_t count = -1;
    EXPECT_EQ(ReadFileUpTo(small, buffer.data(), count, 50), 1);
    EXPECT_EQ(count, 50);
    EXPECT_EQ(ReadFileUpTo(small, buffer.data(), count, kLargeReadLimit), 1);
    EXPECT_EQ(count, 100);
    EXPECT_TRUE(capture.Lines().empty());

    // A file that fills the large buffer exactly is taken as too large, although it was read whole.
    const std::string full = temp.Write("full", std::string(kLargeReadLimit, 'b'));
    EXPECT_EQ(ReadFileUpTo(full, buffer.data(), count, kLargeReadLimit), 1);
    EXPECT_EQ(count, kLargeReadLimit);
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"GENE0100000A データが大きすぎます。"});
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0], full + "を削除すると問題が解決することがあります。");

    capture.Clear();
    EXPECT_EQ(ReadFileExact(small, buffer.data(), 288), 1);
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"GENE0100000A データが大きすぎます。"});
    EXPECT_EQ(messages.Messages().size(), 2u);

    capture.Clear();
    const std::string missing = temp.File("missing");
    EXPECT_EQ(ReadFileUpTo(missing, buffer.data(), count, 10), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ReadFileExact(missing, buffer.data(), 10), 0);
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], " file_name=" + missing);
    // The two readers log the missing name differently: ReadFileUpTo with a leading space,
    // ReadFileExact without.
    EXPECT_EQ(lines[2], "file_name=" + missing);
}

// The block from AllocZeroed is released with FreeBlock.
TEST(AllocZeroed, GivesZeroedBlocks) {
    auto* block = static_cast<unsigned char*>(AllocZeroed(260));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 260; ++i) ASSERT_EQ(block[i], 0);
    FreeBlock(block);
}

}  // namespace
}  // namespace benirama
