/*
 * Creates a unique folder under the system temporary folder when constructed, hands out paths
 * inside it, writes and reads whole files as raw bytes, and deletes the folder tree when
 * destroyed.
 */
#include "tests/common/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace benirama::test {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "benirama-test-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so the pattern buffer must be writable; if it fails,
    // path_ stays empty.
    if (::mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
    // The error_code overloads report failures into ec instead of throwing, so cleanup can never
    // throw from the destructor.
    std::error_code ec;
    // Give back write permission first so a test that made a folder read-only is cleaned too.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::File(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

std::string TempFolder::Write(std::string_view name, std::string_view bytes) const {
    const std::string full = File(name);
    // The unnamed stream closes at the end of this statement, so the bytes are flushed before the
    // path is returned.
    std::ofstream(full, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full;
}

std::string TempFolder::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace benirama::test
