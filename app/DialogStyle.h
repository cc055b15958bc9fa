#pragma once
// The look every window of the program shares: background RGB(194, 194, 200), text
// RGB(64, 127, 64), the IPA P Gothic face at 9 points, and the program icon (a koto bridge
// drawn at run time, since no icon file ships with the program). UI thread only.

#include <QColor>
#include <QFont>
#include <QIcon>

class QWidget;

namespace benirama {

inline const QColor kDialogBackground(194, 194, 200);
inline const QColor kDialogText(64, 127, 64);

// IPAPGothic, 9 points.
QFont DialogFont();
// Paints widget's own background and its labels' text in the dialog colours; the controls
// inside keep their default colours.
void ApplyDialogColours(QWidget& widget);
QIcon ProgramIcon();

}  // namespace benirama
