/*
 * Supplies the shared look: a fixed font, the dialog palette colours, and an icon painted in code
 * at four sizes.
 */
#include "app/DialogStyle.h"

#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPolygon>
#include <QWidget>

namespace benirama {

QFont DialogFont() {
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPointSize(9);
    return font;
}

void ApplyDialogColours(QWidget& widget) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, kDialogBackground);
    palette.setColor(QPalette::WindowText, kDialogText);
    widget.setPalette(palette);
    // Without auto-fill the widget does not paint its Window colour, and the parent's background
    // shows through instead.
    widget.setAutoFillBackground(true);
}

QIcon ProgramIcon() {
    // A koto bridge (ji) on a string: readable at 16 pixels, drawn so no file is needed.
    QIcon icon;
    // One pixmap per size lets Qt pick the nearest one wherever the icon is shown, instead of
    // scaling a single image.
    for (int size : {16, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(160, 30, 40));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        painter.setBrush(QColor(245, 235, 210));
        const double s = size;
        QPolygonF bridge;
        bridge << QPointF(s * 0.20, s * 0.85) << QPointF(s * 0.42, s * 0.25)
               << QPointF(s * 0.58, s * 0.25) << QPointF(s * 0.80, s * 0.85)
               << QPointF(s * 0.62, s * 0.85) << QPointF(s * 0.50, s * 0.50)
               << QPointF(s * 0.38, s * 0.85);
        painter.drawPolygon(bridge);
        // The string's line width scales with the icon: one pixel at 16 and four at 64.
        painter.setPen(QPen(QColor(245, 235, 210), s / 16.0));
        painter.drawLine(QPointF(s * 0.08, s * 0.25), QPointF(s * 0.92, s * 0.25));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace benirama
