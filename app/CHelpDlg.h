#pragma once
// The help viewer: the program's HTML help pages in a text browser, opened at their index
// page. The pages are looked for beside the program (an installed copy), then in the source
// tree above a build folder. UI thread only.

#include <string>

#include <QDialog>

class QTextBrowser;

namespace benirama {

// Path of resources/help/index.html for a program in programFolder, or "" when none exists.
std::string FindHelpIndex(const std::string& programFolder);

class CHelpDlg : public QDialog {
public:
    // Shows indexPath; an empty or missing path shows a short note instead.
    CHelpDlg(const std::string& indexPath, QWidget* parent = nullptr);
    QTextBrowser* Browser() const { return browser_; }

private:
    QTextBrowser* browser_ = nullptr;
};

}  // namespace benirama
