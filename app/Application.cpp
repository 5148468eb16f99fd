#include "Application.h"

#include "Exception.h"
#include "MessageBoxes.h"
#include "PortDiagnosis.h"

#include <QApplication>
#include <QIcon>

namespace TApplication {

void Initialize() {
    QApplication::setApplicationName(Title);
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.korvu.Commander"));
    // Every window and dialog without an icon of its own shows this one.
    QApplication::setWindowIcon(Icon());
}

QIcon Icon() {
    QIcon icon;
    for (const char* size : {"48x48", "256x256"})
        icon.addFile(QStringLiteral(":/icons/%1/org.korvu.Commander.png").arg(QLatin1String(size)));
    return icon;
}

QString WithFullStop(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void ShowException(const std::exception& e) {
    const auto* own = dynamic_cast<const Exception*>(&e);
    const QString message = own ? own->Message() : QString::fromLocal8Bit(e.what());
    // Below a port's failure: what stands in the way, and the fix.
    QString details;
    if (const auto* port = dynamic_cast<const EComPort*>(&e))
        details = PortDiagnosis::Diagnose(port->Port(), *port).explanation();
    ShowBox(BoxKind::DefaultError, Title, WithFullStop(message), details);
}

} // namespace TApplication
