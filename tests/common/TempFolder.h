#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end.

#include <string>
#include <string_view>

namespace benirama::test {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string File(std::string_view name) const;
    // Writes bytes to name inside the folder and returns the full path.
    std::string Write(std::string_view name, std::string_view bytes) const;
    static std::string Read(const std::string& path);

private:
    std::string path_;
};

}  // namespace benirama::test
