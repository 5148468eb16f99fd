#include "app/Application.h"

#include "app/MessageBoxes.h"
#include "link/PortDiagnosis.h"
#include "program/Exception.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace TApplication {

void Initialize() {
    QApplication::setApplicationName(Title);
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.korvu.Commander"));
    // Every window and dialog without an icon of its own shows this one.
    QApplication::setWindowIcon(Icon());
    InstallGermanTranslations();
}

bool InstallGermanTranslations() {
    // Once per run: a second call finds the translator in place.
    static QTranslator* installed = nullptr;
    if (installed)
        return true;
    auto translator = std::make_unique<QTranslator>();
    // Where the system keeps Qt's translations, else beside the executable (a Windows folder).
    for (const QString& folder :
         {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
          QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))}) {
        if (translator->load(QStringLiteral("qtbase_de"), folder)) {
            installed = translator.release();
            installed->setParent(QCoreApplication::instance());
            QCoreApplication::installTranslator(installed);
            return true;
        }
    }
    return false;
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
