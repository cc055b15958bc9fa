/*
 * The constructor reads the folder once with readdir, keeping names that match the pattern under
 * case-folded fnmatch, and stops at kCapacity names.
 */
#include "support/CDirectoryFileList.h"

#include <dirent.h>
#include <fnmatch.h>

#include "support/Diagnostics.h"

namespace benirama {

CDirectoryFileList::CDirectoryFileList(std::string folder, const std::string& pattern)
    : folder_(std::move(folder)) {
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    DIR* dir = ::opendir(folder_.empty() ? "." : folder_.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
        // The report comes only when a further match arrives after kCapacity names, so exactly
        // kCapacity matches give none.
        if (count() >= kCapacity) {
            ReportGeneralError(gene::kTooLarge, folder_.c_str());
            break;
        }
        names_.push_back(name);
    }
    ::closedir(dir);
}

}  // namespace benirama
