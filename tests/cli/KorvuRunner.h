#pragma once

#include "TestFiles.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <memory>
#include <utility>
#include <vector>

#include <termios.h>

// Runs the real korvu executable. Several runs go at once while this thread keeps dispatching
// events, so simulators living here answer them.
struct KorvuRun {
    explicit KorvuRun(QStringList args, QString toFile = {})
        : arguments(std::move(args)), stdoutFile(std::move(toFile)) {}
    QStringList arguments;
    QString stdoutFile; // a device or file for stdout instead of a pipe
    // Instead of the arguments: a shell script run with sh -c, korvu in it as "$KORVU".
    QString shellScript;
    int exitCode = -1;
    QByteArray out;
    QString err;
    qint64 elapsedMs = -1; // from start to end
    qint64 pid = 0;        // for the signals a test sends
};

// The stop signals as a terminal's foreground job gets them, whatever this test inherited.
inline void defaultStopSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        std::signal(signal, SIG_DFL);
}

inline void runAll(QList<KorvuRun*> runs, int timeoutMs = 20000) {
    std::vector<std::unique_ptr<QProcess>> processes;
    QElapsedTimer clock;
    clock.start();
    for (KorvuRun* run : runs) {
        auto& process = processes.emplace_back(std::make_unique<QProcess>());
        if (!run->stdoutFile.isEmpty())
            process->setStandardOutputFile(run->stdoutFile, QIODevice::Append);
        QObject::connect(process.get(), &QProcess::finished, process.get(),
                         [run, &clock] { run->elapsedMs = clock.elapsed(); });
        process->setChildProcessModifier(defaultStopSignals);
        if (run->shellScript.isEmpty()) {
            process->start(QStringLiteral(KORVU_EXECUTABLE), run->arguments);
            // Known at once: the peer may hear from the process before its start is reported.
            run->pid = process->processId();
            continue;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KORVU"), QStringLiteral(KORVU_EXECUTABLE));
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), run->shellScript});
    }
    const bool ended = QTest::qWaitFor(
        [&] {
            for (const auto& process : processes) {
                if (process->state() != QProcess::NotRunning)
                    return false;
            }
            return true;
        },
        timeoutMs);
    for (size_t i = 0; i < processes.size(); ++i) {
        QProcess& process = *processes[i];
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        runs[i]->exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        runs[i]->out = process.readAllStandardOutput();
        runs[i]->err = QString::fromUtf8(process.readAllStandardError());
    }
}

inline KorvuRun runKorvu(const QStringList& arguments) {
    KorvuRun run(arguments);
    runAll({&run});
    return run;
}

inline KorvuRun runShell(const QString& script) {
    KorvuRun run({});
    run.shellScript = script;
    runAll({&run});
    return run;
}

// Unlike put(), tells whether the write worked and leaves missing folders missing: a test skips
// where a system folder is not writable, and helpers that return a value check it.
inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The lock file the serial layer keeps while it holds port, in whichever of its folders it
// uses; empty when there is none.
inline QString lockFileOf(const QString& port) {
    QString bare = port;
    if (bare.startsWith("/dev/"))
        bare.remove(0, 5);
    const QStringList names = {"LCK.." + QString(port).replace(u'/', u'_'),
                               "LCK.." + bare.replace(u'/', u'_')};
    for (const QString& folder : {QStringLiteral("/var/lock"), QStringLiteral("/run/lock"),
                                  QStringLiteral("/tmp"), QDir::tempPath()}) {
        for (const QString& name : names) {
            if (QFile::exists(folder + u'/' + name))
                return folder + u'/' + name;
        }
    }
    return {};
}

inline bool sameLine(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && cfgetispeed(&a) == cfgetispeed(&b) &&
           cfgetospeed(&a) == cfgetospeed(&b) && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}
