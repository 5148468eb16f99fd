#include "Causes.h"

#include "EComPort.h"
#include "ProgramFile.h"

#include <QFile>
#include <QSerialPort>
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

bool mayUse(const QByteArray& device) {
#ifdef Q_OS_WIN
    Q_UNUSED(device);
    return true;
#else
    return ::access(device.constData(), R_OK | W_OK) == 0;
#endif
}

// Why a port does not open. The system's error number alone does not tell a port that another
// program holds (its lock file) from one the user may not use, so one more attempt asks the
// serial layer, and the device's permissions settle it.
QString openFailure(const QString& port, int error) {
    QSerialPort probe(port);
    if (probe.open(QIODevice::ReadWrite)) {
        probe.close();
        return SystemCause(error ? error : EIO);
    }
    // A bare name is a device of /dev, as the serial layer takes it.
    const QByteArray device =
        QFile::encodeName(port.contains(u'/') ? port : QStringLiteral("/dev/") + port);
    switch (probe.error()) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("no such port");
    case QSerialPort::PermissionError:
        if (mayUse(device))
            return QStringLiteral("in use by another program");
        return QStringLiteral("permission denied (is the user in the group 'dialout'?)");
    default:
        break;
    }
    QString text = probe.errorString();
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

} // namespace

QString SystemCause(int error) {
    switch (error) {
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
    // The port's step texts, said as what the user sees fail.
    const QString message = failure.Message();
    QString step;
    if (message.startsWith(u"Unable to open"))
        return QStringLiteral("cannot open: ") + openFailure(port, failure.SystemError());
    else if (message.startsWith(u"SetCommState"))
        step = QStringLiteral("the port refuses the line settings");
    else if (message.startsWith(u"WriteFile"))
        step = QStringLiteral("sending failed");
    else if (message.startsWith(u"ReadFile"))
        step = QStringLiteral("the line failed");
    else if (message.startsWith(u"Port Not Open"))
        return QStringLiteral("the port has been closed");
    else
        return message;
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
