#pragma once
// The open and save dialogs the file commands ask for a path. The window holds them as two
// replaceable functions, so widget tests answer in place of a person; the program's own pair
// shows Qt's standard dialogs. Filters are written as "description|pattern|" pairs ending in
// "|", the form the commands keep. UI thread only.

#include <functional>
#include <string>
#include <string_view>

#include <QString>

class QWidget;

namespace benirama {

struct FileDialogs {
    // Asks for an existing file. 1 with the chosen path, 0 when cancelled.
    std::function<int(const std::string& defaultExtension, const std::string& filter,
                      std::string& path)>
        open;
    // Asks for a file to write, confirming an overwrite; initialName proposes the name.
    // 1 with the chosen path, 0 when cancelled.
    std::function<int(const std::string& defaultExtension, const std::string& filter,
                      const std::string& initialName, std::string& path)>
        save;
};

// "kcn files|*.kcn|mwd files|*.mwd|" becomes "kcn files (*.kcn);;mwd files (*.mwd)"; a pair
// without its pattern is dropped.
QString QtFilterOf(std::string_view filter);

// A chosen name without an extension gets the default one (".kcn" for "kcn"), as the
// standard dialogs of other desktops do; a name that has one keeps it.
std::string WithDefaultExtension(const std::string& path, const std::string& defaultExtension);

// The standard dialogs, owned by parent.
FileDialogs StandardFileDialogs(QWidget* parent);

}  // namespace benirama
