#include "cli/Console.h"

#include "cli/Causes.h"
#include "cli/CliError.h"

#include <QElapsedTimer>

#include <cerrno>
#include <cstdio>

#ifdef Q_OS_WIN
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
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

void clearStreamError() {
    errno = 0;
#ifdef Q_OS_WIN
    _doserrno = 0;
#endif
}

// The system's number for a failed step on a standard stream: on Windows the C library keeps it
// apart from its errno, which is no Windows number.
int streamError() {
#ifdef Q_OS_WIN
    return _doserrno ? int(_doserrno) : ERROR_GEN_FAILURE;
#else
    return errno ? errno : EIO;
#endif
}

SystemError streamCause(int error) {
#ifdef Q_OS_WIN
    // A pipe whose reader has gone: Windows says the pipe is being closed, broken, or (wine)
    // no longer connected.
    if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED)
        return {SystemCause::ReaderGone, error};
#endif
    return SystemErrorOf(error);
}

[[noreturn]] void outputFailed(int error) {
    throw CliError(ExitCode::FileError,
                   QStringLiteral("standard output: ") + CauseText(streamCause(error)));
}

} // namespace

void PrintOut(const QString& line) {
    WriteOut((line + u'\n').toLocal8Bit());
}

void WriteOut(const QByteArray& bytes) {
    if (g_stdoutClosed)
        outputFailed(EBADF);
    clearStreamError();
    const size_t written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    if (written != size_t(bytes.size()) || std::fflush(stdout) != 0) {
        const int error = streamError();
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
                       QStringLiteral("standard input: ") + CauseText(streamCause(error)));
    };
    if (g_stdinClosed)
        fail(EBADF);
    QByteArray bytes;
    char buffer[64 * 1024];
    qint64 total = 0;
    for (;;) {
        clearStreamError();
        const size_t n = std::fread(buffer, 1, sizeof buffer, stdin);
        total += qint64(n);
        if (bytes.size() < limit)
            bytes.append(buffer, qsizetype(qMin<qint64>(qint64(n), limit - bytes.size())));
        if (n < sizeof buffer) {
            if (std::ferror(stdin))
                fail(streamError());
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
