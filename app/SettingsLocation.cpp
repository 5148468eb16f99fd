/*
 * Decides which folder holds the settings and creates it when asked. The choice rests on whether a
 * menu entry is found relative to the executable: without it the executable's own folder is used,
 * with it a folder below the user's configuration base.
 */
#include "SettingsLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#ifndef KORVU_BIN_TO_DATA
// Used when the build defines no path of its own; it is read relative to the executable's folder.
#define KORVU_BIN_TO_DATA "../share"
#endif

namespace {

const QString AppId = QStringLiteral("org.korvu.Commander");
const QString ConfigFolderName = QStringLiteral("korvu-commander");

} // namespace

ConfigEnvironment ConfigEnvironment::FromProcess() {
    return {qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath()};
}

bool IsInstalledLayout(const QString& executableFolder) {
    // Resolved by name: the executable's folder comes with its links already resolved.
    const QString entry =
        QDir::cleanPath(executableFolder + QStringLiteral("/" KORVU_BIN_TO_DATA "/applications/") +
                        AppId + QStringLiteral(".desktop"));
    // For /usr/bin and the default path this looks for
    // /usr/share/applications/org.korvu.Commander.desktop.
    return QFileInfo(entry).isFile();
}

QString PortSettingsFolder(const QString& executableFolder, const ConfigEnvironment& environment) {
    if (!IsInstalledLayout(executableFolder))
        return executableFolder;
    // A relative $XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
    QString base = environment.xdgConfigHome;
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir(environment.home).filePath(QStringLiteral(".config"));
    return QDir::cleanPath(QDir(base).filePath(ConfigFolderName));
}

void MakeSettingsFolder(const QString& folder) {
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList missing;
    QString at = path;
    // Climbs to the nearest folder that exists. Prepending puts the outermost first: with only /a
    // there, /a/b/c gives /a/b, then /a/b/c.
    while (!QFileInfo::exists(at) && !QDir(at).isRoot()) {
        missing.prepend(at);
        at = QFileInfo(at).path();
    }
    for (const QString& dir : missing) {
#ifdef Q_OS_UNIX
        // Made one by one so that each new folder gets mode 0700. After a failure the deeper ones
        // could not be made either.
        if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0)
            return;
#else
        if (!QDir().mkdir(dir))
            return;
#endif
    }
}
