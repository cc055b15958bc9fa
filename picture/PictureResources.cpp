#include "picture/PictureResources.h"

#include <QImage>
#include <QString>

#include "picture/PictureErrors.h"

// The resources live in a static library; nothing else refers to their initialiser, so the
// linker would drop them unless it is called. Q_INIT_RESOURCE must run outside any namespace.
static void InitPictureResources() { Q_INIT_RESOURCE(picture_resources); }

namespace benirama {

std::unique_ptr<Surface> LoadPictureResource(int32_t number) {
    static const bool initialised = (InitPictureResources(), true);
    (void)initialised;
    const QImage image(QStringLiteral(":/benirama/buttons/%1.png").arg(number));
    if (image.isNull()) {
        ReportPictureError(gnll::kImageError);
        return nullptr;
    }
    return std::make_unique<Surface>(image);
}

}  // namespace benirama
