/*
 * Decides which folder holds the settings, creates it, and explains why an existing one is
 * refused. The choice rests on the executable's surroundings: a menu entry at the installed place
 * leads to the per-user folder, otherwise the executable's own folder is used. The per-user path
 * is built from a ConfigEnvironment passed in, so only FromProcess looks at the process's
 * variables and the user database.
 */
#include "storage/SettingsLocation.h"

#include "config-korvu.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QString AppId = QStringLiteral("org.korvu.Commander");
const QString ConfigFolderName = QStringLiteral("korvu-commander");

} // namespace

ConfigEnvironment ConfigEnvironment::FromProcess() {
    QString home = qEnvironmentVariable("HOME");
#ifdef Q_OS_UNIX
    // Without it, a folder made up from nothing ("/.config") is no one's home.
    if (home.isEmpty() || QDir::isRelativePath(home)) {
        // The entry lies in storage that a later lookup may overwrite, so its folder is copied out
        // at once. The user may also have no entry.
        const passwd* user = ::getpwuid(::geteuid());
        home = user && user->pw_dir ? QFile::decodeName(user->pw_dir) : QString();
    }
#else
    home = QDir::homePath();
#endif
    return {qEnvironmentVariable("XDG_CONFIG_HOME"), home};
}

// The macro is joined to its neighbours as a string literal. With ../share as its value, /usr/bin
// gives /usr/share/applications/org.korvu.Commander.desktop.
bool IsInstalledLayout(const QString& executableFolder) {
    // Resolved by name: the executable's folder comes with its links already resolved.
    const QString entry =
        QDir::cleanPath(executableFolder + QStringLiteral("/" KORVU_BIN_TO_DATA "/applications/") +
                        AppId + QStringLiteral(".desktop"));
    return QFileInfo(entry).isFile();
}

QString PortSettingsFolder(const QString& executableFolder, const ConfigEnvironment& environment) {
    if (!IsInstalledLayout(executableFolder))
        return executableFolder;
    return UserSettingsFolder(environment);
}

QString UserSettingsFolder(const ConfigEnvironment& environment) {
    // A relative $XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
    QString base = environment.xdgConfigHome;
    // With home /home/a and no usable variable, the result is /home/a/.config/korvu-commander.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir(environment.home).filePath(QStringLiteral(".config"));
    return QDir::cleanPath(QDir(base).filePath(ConfigFolderName));
}

void MakeSettingsFolder(const QString& folder) {
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList missing;
    QString at = path;
    // Climbs to the nearest folder that exists, putting each missing one in front, so that parents
    // come first. If only /home/a exists, the list is /home/a/.config, then
    // /home/a/.config/korvu-commander. The root ends the climb in any case.
    while (!QFileInfo::exists(at) && !QDir(at).isRoot()) {
        missing.prepend(at);
        at = QFileInfo(at).path();
    }
    for (const QString& dir : missing) {
#ifdef Q_OS_UNIX
        // The folders further down need this one, so the first failure ends the work.
        if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0)
            return;
#else
        if (!QDir().mkdir(dir))
            return;
#endif
    }
}

QString SettingsFolderMessage(const QString& path, const QString& reason) {
    // Both values go in with one call, so a %2 that happens to stand in the path is not taken for
    // a placeholder.
    return QStringLiteral("Ordner %1 wird f\u00fcr terminal.ini nicht benutzt. %2")
        .arg(path, reason);
}

QString SettingsFolderRefusal(const QString& folder) {
    const QString reason = SettingsFolderRefusalReason(folder);
    if (reason.isEmpty())
        return {};
    return SettingsFolderMessage(QDir::cleanPath(QDir(folder).absolutePath()), reason);
}

QString SettingsFolderRefusalReason(const QString& folder) {
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return {};
    // Absolute, so that the suggested command works from any current folder. A quote inside is
    // closed, escaped and reopened: /home/o'b becomes '/home/o'\''b'.
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    // The path as a shell takes it, for the command that mends the folder.
    const QString quoted = QLatin1Char('\'') +
                           QString(path).replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
                           QLatin1Char('\'');
    // The first objection wins: kind, then owner, then mode. The owner comes before the mode
    // because chmod is of use only to the owner or root. Mode 0775 is refused for its group write
    // bit, while 0755 passes.
    QString reason;
    if (!S_ISDIR(st.st_mode))
        reason = QStringLiteral("Not a folder: move it away so that a folder can take its place.");
    else if (st.st_uid != ::geteuid())
        reason = QStringLiteral("Owned by another user: remove it, or make it yours with "
                                "\"sudo chown -R %1 %2\".")
                     .arg(QString::number(::geteuid()), quoted);
    else if (st.st_mode & (S_IWGRP | S_IWOTH))
        reason = QStringLiteral("Writable by group or others: \"chmod go-w %1\".").arg(quoted);
    return reason;
#else
    Q_UNUSED(folder);
    return {};
#endif
}
