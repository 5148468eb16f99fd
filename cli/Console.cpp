#include "Console.h"

#include "Causes.h"
#include "CliError.h"

#include <QElapsedTimer>

#include <cerrno>
#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

bool g_stdinClosed = false;
bool g_stdoutClosed = false;

QElapsedTimer& startClock() {
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock;
}

[[noreturn]] void outputFailed(int error) {
    throw CliError(ExitCode::FileError,
                   QStringLiteral("standard output: ") + CauseText(SystemErrorOf(error)));
}

} // namespace

void PrintOut(const QString& line) {
    WriteOut((line + u'\n').toLocal8Bit());
}

void WriteOut(const QByteArray& bytes) {
    if (g_stdoutClosed)
        outputFailed(EBADF);
    errno = 0;
    const size_t written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    if (written != size_t(bytes.size()) || std::fflush(stdout) != 0) {
        const int error = errno ? errno : EIO;
        std::clearerr(stdout);
        outputFailed(error);
    }
}

void WriteOutQuietly(const QByteArray& bytes) {
    if (g_stdoutClosed)
        return;
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    std::clearerr(stdout);
}

void PrintErr(const QString& line) {
    const QByteArray bytes = (line + u'\n').toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

bool StdoutIsTerminal() {
#ifdef Q_OS_WIN
    return _isatty(_fileno(stdout)) != 0;
#else
    return !g_stdoutClosed && isatty(STDOUT_FILENO) != 0;
#endif
}

void GuardStandardStreams() {
    startClock();
#ifdef Q_OS_WIN
    // Program bytes pass through unchanged.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#else
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number: the one that is missing.
        if (::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd)
            continue;
        if (fd == STDIN_FILENO)
            g_stdinClosed = true;
        if (fd == STDOUT_FILENO)
            g_stdoutClosed = true;
    }
#endif
}

QByteArray ReadStandardInput(qint64 limit, qint64* size) {
    const auto fail = [](int error) {
        throw CliError(ExitCode::FileError,
                       QStringLiteral("standard input: ") + CauseText(SystemErrorOf(error)));
    };
    if (g_stdinClosed)
        fail(EBADF);
    QByteArray bytes;
    char buffer[64 * 1024];
    qint64 total = 0;
    for (;;) {
        errno = 0;
        const size_t n = std::fread(buffer, 1, sizeof buffer, stdin);
        total += qint64(n);
        if (bytes.size() < limit)
            bytes.append(buffer, qsizetype(qMin<qint64>(qint64(n), limit - bytes.size())));
        if (n < sizeof buffer) {
            if (std::ferror(stdin))
                fail(errno ? errno : EIO);
            break;
        }
        // Past the limit only the count matters, and it is enough to know that it is passed.
        if (total > limit)
            break;
    }
    *size = total;
    return bytes;
}

qint64 MsSinceStart() {
    return startClock().elapsed();
}
