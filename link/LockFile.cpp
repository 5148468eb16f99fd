#include "link/LockFile.h"

#include <QFileInfo>
#include <QList>
#include <QStandardPaths>
#include <QStringList>

#include <climits>
#include <cstring>

QString LockFileName(const QString& port) {
    QString name = port.startsWith(QStringLiteral("/dev/")) ? port.mid(5) : port;
    name.replace(u'/', u'_');
    return QStringLiteral("LCK..") + name;
}

namespace {

// The largest process id Linux hands out (PID_MAX_LIMIT): four bytes that hold a larger number
// are no process id in the binary form.
constexpr qint32 LargestProcessId = 4194304;

// The first line of a text lock, where the content is text: printable characters only (a NUL
// is no part of any text form).
bool textLine(const QByteArray& content, QByteArray* line) {
    const qsizetype end = content.indexOf('\n');
    *line = end < 0 ? content : content.first(end);
    for (const char c : *line) {
        if ((c < 0x20 || c > 0x7E) && c != '\t')
            return false;
    }
    return true;
}

} // namespace

qint64 LockFile::ProcessId(const QByteArray& content) {
    // The binary form is four bytes exactly, as its writers write it. It is known by its size
    // before any reading as text: its bytes may also read as a short text (PID 8249 is stored
    // as 39 20 00 00, "9 ").
    if (content.size() == 4) {
        qint32 binary = 0;
        memcpy(&binary, content.constData(), 4);
        if (binary > 0 && binary <= LargestProcessId)
            return binary;
    }
    // A text number fills its line: alone on it, or followed by the program's and the user's
    // names after a space.
    QByteArray line;
    if (!textLine(content, &line))
        return 0;
    const QByteArray number = line.simplified().split(' ').constFirst();
    bool digits = !number.isEmpty() && number.size() <= 10;
    for (const char c : number)
        digits = digits && c >= '0' && c <= '9';
    if (!digits)
        return 0;
    const qint64 pid = number.toLongLong();
    return pid > 0 && pid <= INT_MAX ? pid : 0;
}

QString LockFile::NameInLock(const QByteArray& content) {
    // Text only: the bytes of the binary form are no name.
    QByteArray line;
    if (!textLine(content, &line))
        return {};
    // The forms "PID NAME USER" and "PID\nNAME\nHOST".
    const QList<QByteArray> words = content.simplified().split(' ');
    return words.size() > 1 ? QString::fromLocal8Bit(words[1]) : QString();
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
