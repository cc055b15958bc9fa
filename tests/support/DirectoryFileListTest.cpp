/*
 * Checks the folder listing that matches a wildcard pattern against the entries of one folder.
 * Each test builds its own temporary folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/CDirectoryFileList.h"
#include "tests/common/TempFolder.h"

namespace benirama {
namespace {

using test::TempFolder;

// The pattern ignores case in the extension, matches non-ASCII names and also takes folders whose
// names match. It skips c.kcn and other. folder() drops the trailing slash given in the path.
TEST(CDirectoryFileList, MatchesIgnoringCaseAndTakesMatchingFolders) {
    TempFolder temp;
    temp.Write("a.mwd", "x");
    temp.Write("b.MWD", "x");
    temp.Write("c.kcn", "x");
    temp.Write("さくら.mwd", "x");
    std::filesystem::create_directory(temp.File("folder.mwd"));
    std::filesystem::create_directory(temp.File("other"));

    CDirectoryFileList list(temp.path() + "/", "*.mwd");
    EXPECT_EQ(list.folder(), temp.path());
    std::vector<std::string> names = list.names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.mwd", "b.MWD", "folder.mwd", "さくら.mwd"}));
    EXPECT_EQ(list.count(), 4);
}

// Both an empty folder and a missing one give an empty list.
TEST(CDirectoryFileList, EmptyAndMissingFoldersGiveNothing) {
    TempFolder temp;
    EXPECT_EQ(CDirectoryFileList(temp.path(), "*.mwd").count(), 0);
    EXPECT_EQ(CDirectoryFileList(temp.File("missing"), "*.mwd").count(), 0);
    // "." and ".." never appear, even for a pattern that matches them.
    EXPECT_EQ(CDirectoryFileList(temp.path(), "*").count(), 0);
}

}  // namespace
}  // namespace benirama
