#include "LockFile.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <climits>
#include <cstring>

QString LockFileName(const QString& port) {
    QString name = port.startsWith(QStringLiteral("/dev/")) ? port.mid(5) : port;
    name.replace(u'/', u'_');
    return QStringLiteral("LCK..") + name;
}

qint64 LockFile::ProcessId(const QByteArray& content) {
    const QByteArray number = content.split('\n').constFirst().simplified().split(' ').constFirst();
    bool digits = !number.isEmpty() && number.size() <= 10;
    for (const char c : number)
        digits = digits && c >= '0' && c <= '9';
    if (digits) {
        const qint64 pid = number.toLongLong();
        return pid > 0 && pid <= INT_MAX ? pid : 0;
    }
    // The binary form: a 32-bit number as the machine stores it.
    if (content.size() == 4) {
        qint32 binary = 0;
        memcpy(&binary, content.constData(), 4);
        return binary > 0 ? binary : 0;
    }
    return 0;
}

QString LockFile::FolderFor(const QString& fileName) {
    // The serial layer's own order, so that what is judged here is the file it takes.
    static const QStringList folders = {
        QStringLiteral("/var/lock"),
        QStringLiteral("/etc/locks"),
        QStringLiteral("/var/spool/locks"),
        QStringLiteral("/var/spool/uucp"),
        QStringLiteral("/tmp"),
        QStringLiteral("/var/tmp"),
        QStringLiteral("/var/lock/lockdev"),
        QStringLiteral("/run/lock"),
        QStandardPaths::writableLocation(QStandardPaths::TempLocation)};
    for (const QString& folder : folders) {
        const QFileInfo info(folder);
        if (!info.isReadable())
            continue;
        const QString path = folder + u'/' + fileName;
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink() || info.isWritable())
            return folder;
    }
    return {};
}

QString LockFile::kind() const {
    switch (m_state) {
    case State::NotAFile:
        return notAFileKind();
    case State::TooLarge:
        return QStringLiteral("larger than %1 bytes").arg(MaxBytes);
    case State::NoProcess:
        return QStringLiteral("a file that names no process");
    case State::Unreadable:
        return QStringLiteral("a file that cannot be read (%1)")
            .arg(QString::fromLocal8Bit(strerror(m_error)));
    case State::None:
    case State::Held:
    case State::Stale:
        break;
    }
    return QStringLiteral("a lock file");
}
