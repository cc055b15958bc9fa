/*
 * Finds the help index by trying four fixed locations, two under the program's folder and two
 * under its parent, and returns the first that can be opened or an empty string; the dialog then
 * shows that page in a text browser that fills the whole window.
 */
#include "app/CHelpDlg.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "support/Files.h"

namespace benirama {

std::string FindHelpIndex(const std::string& programFolder) {
    const std::string parent = GetParentFolder(programFolder);
    const std::string candidates[] = {
        JoinPath(programFolder, "resources/help/index.html"),
        JoinPath(programFolder, "help/index.html"),
        JoinPath(parent, "share/benirama/help/index.html"),
        JoinPath(parent, "resources/help/index.html"),
    };
    for (const std::string& path : candidates) {
        if (CanOpenFile(path)) return path;
    }
    return {};
}

CHelpDlg::CHelpDlg(const std::string& indexPath, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Benirama ヘルプ"));
    resize(760, 620);
    browser_ = new QTextBrowser(this);
    browser_->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    // An empty or unopenable path gets a built-in note instead of a blank browser.
    if (!indexPath.empty() && CanOpenFile(indexPath)) {
        browser_->setSource(QUrl::fromLocalFile(QString::fromStdString(indexPath)));
    } else {
        browser_->setHtml(QStringLiteral(
            "<h2>ヘルプが見つかりません</h2><p>ヘルプのページ (resources/help/index.html) が"
            "プログラムのフォルダにありません。</p>"));
    }
}

}  // namespace benirama
