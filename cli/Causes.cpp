#include "Causes.h"

#include "EComPort.h"
#include "FileCauses.h"
#include "PortDiagnosis.h"
#include "ProgramFile.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#ifdef Q_OS_WIN
#include <QFileInfo>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

bool isFolder(const QByteArray& path) {
#ifdef Q_OS_WIN
    return QFileInfo(QFile::decodeName(path)).isDir();
#else
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
#endif
}

bool isPipe(const QByteArray& path) {
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return false;
#else
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISFIFO(st.st_mode);
#endif
}

} // namespace

QString SystemCause(int error) {
    switch (error) {
    case DanglingLinkError:
        return QStringLiteral("not writing through a link that points nowhere");
    case ENOENT:
        return QStringLiteral("no such file");
    case ENOTDIR:
        return QStringLiteral("a part of the path is no folder");
    case EISDIR:
        return QStringLiteral("is a folder");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied");
    case EROFS:
        return QStringLiteral("read-only file system");
    case ENOSPC:
        return QStringLiteral("no space left on the device");
    case EFBIG:
        return QStringLiteral("file too large");
    case ENAMETOOLONG:
        return QStringLiteral("name too long");
    case ELOOP:
        return QStringLiteral("too many levels of symbolic links");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("too many open files");
    case EBADF:
        return QStringLiteral("closed");
    case EPIPE:
        return QStringLiteral("the reader has gone");
    case EIO:
        return QStringLiteral("input/output error");
    case EBUSY:
        return QStringLiteral("in use by another program");
    case ETIMEDOUT:
        return QStringLiteral("timed out");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("no such device");
    default:
        break;
    }
    QString text = QString::fromLocal8Bit(std::strerror(error));
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

QString FileCause(int error, const QByteArray& nativePath) {
    if (error == ENOENT && !nativePath.isEmpty() && !isFolder(FolderOfNative(nativePath)))
        return QStringLiteral("no such folder");
    // An output is opened without waiting: a pipe that nobody reads says ENXIO.
    if (error == ENXIO && isPipe(nativePath))
        return QStringLiteral("the pipe has no reader");
    return SystemCause(error);
}

QString PortCause(const QString& port, const EComPort& failure) {
    if (failure.Step() == EComPort::Failed::NotOpen)
        return QStringLiteral("the port has been closed");
    return PortCause(failure, PortDiagnosis::Diagnose(port, failure));
}

QString PortCause(const EComPort& failure, const PortDiagnosis& diagnosis, bool brief) {
    QString step;
    switch (failure.Step()) {
    case EComPort::Failed::Open:
        step = QStringLiteral("cannot open");
        break;
    case EComPort::Failed::Configure:
        step = QStringLiteral("the port refuses the line settings");
        break;
    case EComPort::Failed::Write:
        step = QStringLiteral("sending failed");
        break;
    case EComPort::Failed::Read:
        step = QStringLiteral("the line failed");
        break;
    case EComPort::Failed::NotOpen:
        return QStringLiteral("the port has been closed");
    }
    // What the system shows says more than its error number; the number stands where nothing
    // more is to be seen.
    // A running holder is named first: nothing was opened, the port is its.
    if (diagnosis.problem() == PortDiagnosis::Problem::LockedByProcess)
        return diagnosis.summary() + QStringLiteral("\n  Its lock file %1 stays until it ends.")
                                         .arg(ShownName(QFile::encodeName(diagnosis.lock()->file)));
    if (diagnosis.problem() != PortDiagnosis::Problem::None)
        return step + QStringLiteral(": ") + diagnosis.summary() +
               (brief ? QString() : QStringLiteral("\n  ") + diagnosis.explanation());
    if (failure.SystemError() != 0)
        return step + QStringLiteral(": ") + SystemCause(failure.SystemError());
    return step;
}

QString ShownName(const QByteArray& nativeName) {
    const auto escaped = [](uint code) {
        return QStringLiteral("\\x") + QString::number(code, 16).toUpper().rightJustified(2, u'0');
    };
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(nativeName);
    QString shown;
    if (!decoder.hasError()) {
        for (const QChar c : text) {
            const uint code = c.unicode();
            shown += code < 0x20 || (code >= 0x7F && code < 0xA0) ? escaped(code) : QString(c);
        }
        return shown;
    }
    for (const char c : nativeName) {
        const auto b = uint(quint8(c));
        shown += b >= 0x20 && b < 0x7F ? QString(QChar(b)) : escaped(b);
    }
    return shown;
}

QString ShownPort(const QString& port) {
    return ShownName(QFile::encodeName(port));
}
