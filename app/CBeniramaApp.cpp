#include "app/CBeniramaApp.h"

#include <cstdlib>
#include <string>

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QPixmap>
#include <QTimer>

#include "app/CBeniramaDlg.h"
#include "app/DialogStyle.h"
#include "app/KeyboardHook.h"
#include "picture/COffScreenPicture.h"
#include "support/UserMessage.h"

namespace benirama {
namespace {

// A modal box with an OK button. The box needs Enter and Escape, so the keyboard hook is off
// while it shows and comes back only if it was on before. UI thread.
void ShowMessageBox(const QString& message) {
    CBeniramaDlg* window = CBeniramaDlg::Instance();
    const bool hooked = window && window->Hook().IsInstalled();
    if (hooked) window->SuspendHook(true);
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Benirama"), message, QMessageBox::Ok, window);
    box.exec();
    if (hooked) window->SuspendHook(false);
}

}  // namespace

int CBeniramaApp::Run(int argc, char** argv) {
    // Only the program name goes to Qt: the command line belongs to the program.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Benirama"));
    QApplication::setFont(DialogFont());
    QApplication::setWindowIcon(ProgramIcon());
    // Pictures are drawn at the screen's density, so they stay sharp when the window is
    // scaled as a whole on dense screens.
    SetPictureDevicePixelRatio(application.devicePixelRatio());

    // A picture-taking run has nobody to press OK: its messages go to standard error.
    const char* shot = std::getenv("BENIRAMA_SCREENSHOT");
    if (!shot || !*shot) SetUserMessageSink([](std::string_view text) {
        const QString message = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        if (QThread::currentThread() == qApp->thread()) {
            ShowMessageBox(message);
        } else {
            // Widgets live on the user-interface thread only; the playback thread (which opens
            // the output) must not wait for the box either, since the UI may be joining it.
            QMetaObject::invokeMethod(qApp, [message] { ShowMessageBox(message); }, Qt::QueuedConnection);
        }
    });

    {
        CBeniramaDlg window;
        if (shot && *shot) {
            const std::string path = shot;
            QTimer::singleShot(800, &window, [&window, path] {
                window.grab().save(QString::fromStdString(path));
                window.reject();
            });
        }
        window.exec();
    }
    SetUserMessageSink({});
    return 0;
}

}  // namespace benirama
