#pragma once
// The names of the entries of one folder that match a wildcard pattern, letter case ignored,
// in the order the file system returns them. Built completely by the constructor on the
// thread that creates it, read-only afterwards.

#include <cstdint>
#include <string>
#include <vector>

namespace benirama {

class CDirectoryFileList {
public:
    static constexpr int32_t kCapacity = 29000;

    // Lists folder with pattern ("*.mwd"); "." and ".." are skipped, folders that match are
    // taken like files. A missing folder gives count 0. Listing stops at kCapacity names
    // with a GENE 0100000A diagnostic naming the folder.
    CDirectoryFileList(std::string folder, const std::string& pattern);
    virtual ~CDirectoryFileList() = default;

    const std::string& folder() const { return folder_; }
    int32_t count() const { return static_cast<int32_t>(names_.size()); }
    // Names relative to the folder (bare entry names).
    const std::string& name(int32_t i) const { return names_[static_cast<size_t>(i)]; }
    const std::vector<std::string>& names() const { return names_; }

private:
    std::string folder_;
    std::vector<std::string> names_;
};

}  // namespace benirama
