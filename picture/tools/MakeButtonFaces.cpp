// Draws the two button faces (picture 168: silver-grey, picture 167: blue-violet, both
// 88 x 30 pixels, 24 bits per pixel, on the dialog background) and writes them as
// <folder>/167.png and <folder>/168.png. Run once when the faces change; the PNG files are
// kept in resources/buttons/ and compiled into the picture library.

#include <cstdio>

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace {

struct FaceColours {
    QColor top;
    QColor middle;
    QColor bottom;
    QColor border;
    QColor highlight;
};

QImage DrawFace(const FaceColours& colours) {
    QImage image(88, 30, QImage::Format_RGB888);
    image.fill(QColor(194, 194, 200));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF bar(1.5, 1.5, 85.0, 27.0);
    QPainterPath path;
    path.addRoundedRect(bar, 9.0, 9.0);
    QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
    gradient.setColorAt(0.0, colours.top);
    gradient.setColorAt(0.45, colours.middle);
    gradient.setColorAt(1.0, colours.bottom);
    painter.fillPath(path, gradient);
    painter.setPen(QPen(colours.border, 1.0));
    painter.drawPath(path);
    // A soft sheen along the upper edge gives the bar its rounded look.
    painter.setPen(QPen(colours.highlight, 1.0));
    painter.drawLine(QPointF(9.0, 3.5), QPointF(79.0, 3.5));
    painter.end();
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::printf("usage: make_button_faces <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const FaceColours silver{QColor(246, 246, 250), QColor(208, 208, 214), QColor(150, 150, 160),
                             QColor(110, 110, 122), QColor(255, 255, 255)};
    const FaceColours violet{QColor(196, 184, 250), QColor(140, 120, 228), QColor(96, 72, 190),
                             QColor(62, 44, 140), QColor(222, 214, 255)};
    const bool ok = DrawFace(silver).save(folder + "/168.png", "PNG") &&
                    DrawFace(violet).save(folder + "/167.png", "PNG");
    if (!ok) {
        std::printf("could not write the button faces to %s\n", argv[1]);
        return 1;
    }
    return 0;
}
