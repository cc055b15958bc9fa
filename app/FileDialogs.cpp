/*
 * Converts the commands' filter strings to Qt's form, adds a default extension to names chosen for
 * saving, and builds the dialog pair whose functions run a modal QFileDialog and report 1 or 0.
 */
#include "app/FileDialogs.h"

#include <QFileDialog>
#include <QStringList>

namespace benirama {

QString QtFilterOf(std::string_view filter) {
    QStringList parts = QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size()))
                            .split(QLatin1Char('|'));
    QStringList pairs;
    // The trailing "|" leaves an empty last part, and stepping by two while requiring part i + 1
    // to exist drops it along with any unpaired description; "kcn files|*.kcn|" splits into three
    // parts and gives one pair.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i + 1].isEmpty()) continue;
        pairs << QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]);
    }
    return pairs.join(QStringLiteral(";;"));
}

std::string WithDefaultExtension(const std::string& path, const std::string& defaultExtension) {
    if (defaultExtension.empty() || path.empty()) return path;
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // The dot is searched for only in the last path component, so "/home/a.b/song" still becomes
    // "/home/a.b/song.kcn".
    if (path.find('.', nameStart) != std::string::npos) return path;
    return path + "." + defaultExtension;
}

FileDialogs StandardFileDialogs(QWidget* parent) {
    FileDialogs dialogs;
    dialogs.open = [parent](const std::string& defaultExtension, const std::string& filter,
                            std::string& path) {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(QtFilterOf(filter));
        dialog.setDefaultSuffix(QString::fromStdString(defaultExtension));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0;
        path = dialog.selectedFiles().first().toStdString();
        return 1;
    };
    dialogs.save = [parent](const std::string& defaultExtension, const std::string& filter,
                            const std::string& initialName, std::string& path) {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(QtFilterOf(filter));
        dialog.setDefaultSuffix(QString::fromStdString(defaultExtension));
        if (!initialName.empty()) dialog.selectFile(QString::fromStdString(initialName));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0;
        // Besides the dialog's own default suffix, the name is passed through
        // WithDefaultExtension, so the extension is added even where the dialog did not add it.
        path = WithDefaultExtension(dialog.selectedFiles().first().toStdString(), defaultExtension);
        return 1;
    };
    return dialogs;
}

}  // namespace benirama
