#pragma once
// The About box: the program's name and version with an OK button, shown modally from the
// main window's context menu or its "?" button. Colours are those of every dialog of the
// program. UI thread only.

#include <QDialog>

namespace benirama {

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace benirama
