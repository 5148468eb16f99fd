#pragma once

#include "tests/support/TestFiles.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

#include <csignal>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// One run of a program to its end: what it is started with, and what it left. Several runs go
// at once while this thread keeps dispatching events, so simulators living here answer them.
struct ProgramRun {
    ProgramRun() = default;
    ProgramRun(QString programPath, QStringList args)
        : program(std::move(programPath)), arguments(std::move(args)) {}

    QString program;
    QStringList arguments;
    std::optional<QProcessEnvironment> environment; // unset: the test's own at the start
    QString stdoutFile;                             // a device or file for stdout instead of a pipe
    std::optional<QByteArray> input; // written to stdin, then closed; unset: left open
    // Instead of the program: a shell script run with sh -c, the program in it as
    // "$<programVariable>".
    QString shellScript;
    QString programVariable = QStringLiteral("PROGRAM");

    int exitCode = -1; // -1 where it crashed or was killed at the time limit
    bool timedOut = false;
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

// Runs them all at once until each has ended, or kills what still runs after timeoutMs.
inline void runEach(const std::vector<ProgramRun*>& runs, int timeoutMs) {
    std::vector<std::unique_ptr<QProcess>> processes;
    QElapsedTimer clock;
    clock.start();
    for (ProgramRun* run : runs) {
        auto& process = processes.emplace_back(std::make_unique<QProcess>());
        if (!run->stdoutFile.isEmpty())
            process->setStandardOutputFile(run->stdoutFile, QIODevice::Append);
        QObject::connect(process.get(), &QProcess::finished, process.get(),
                         [run, &clock] { run->elapsedMs = clock.elapsed(); });
        process->setChildProcessModifier(defaultStopSignals);
        QProcessEnvironment environment =
            run->environment.value_or(QProcessEnvironment::systemEnvironment());
        if (run->shellScript.isEmpty()) {
            if (run->environment)
                process->setProcessEnvironment(environment);
            process->start(run->program, run->arguments);
        } else {
            environment.insert(run->programVariable, run->program);
            process->setProcessEnvironment(environment);
            process->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), run->shellScript});
        }
        // Known at once: the peer may hear from the process before its start is reported.
        run->pid = process->processId();
        if (run->input) {
            process->write(*run->input);
            process->closeWriteChannel();
        }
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
        if (!ended && process.state() != QProcess::NotRunning) {
            runs[i]->timedOut = true;
            process.kill();
            process.waitForFinished();
        }
        runs[i]->exitCode = process.exitStatus() == QProcess::NormalExit && !runs[i]->timedOut
                                ? process.exitCode()
                                : -1;
        runs[i]->out = process.readAllStandardOutput();
        runs[i]->err = QString::fromUtf8(process.readAllStandardError());
        // A program of the test build that was about to open a port the test did not make.
        if (runs[i]->err.contains(QStringLiteral("korvu test guard: ")))
            ADD_FAILURE() << runs[i]->program.toStdString() << " "
                          << runs[i]->arguments.join(u' ').toStdString() << "\n"
                          << runs[i]->err.toStdString();
    }
}

inline void runAll(std::initializer_list<ProgramRun*> runs, int timeoutMs = 20000) {
    runEach(std::vector<ProgramRun*>(runs), timeoutMs);
}

template <typename Run> void runAll(const QList<Run*>& runs, int timeoutMs = 20000) {
    runEach(std::vector<ProgramRun*>(runs.begin(), runs.end()), timeoutMs);
}

// Runs the program to its end, with the environment given or the test's own.
inline ProgramRun runProgram(const QString& program, const QStringList& arguments,
                             int timeoutMs = 20000,
                             std::optional<QProcessEnvironment> environment = {}) {
    ProgramRun run(program, arguments);
    run.environment = std::move(environment);
    runAll({&run}, timeoutMs);
    return run;
}

// The id of a process that has ended and been reaped.
inline pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A running process of another program than the test ("sleep"), while the object lives.
class OtherProgram {
public:
    OtherProgram() {
        m_pid = ::fork();
        if (m_pid == 0) {
            ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Until exec has run, the child still bears the test's name.
        for (int i = 0; i < 200 && contentOf(QStringLiteral("/proc/%1/comm").arg(m_pid)) !=
                                       QByteArray("sleep\n");
             ++i)
            ::usleep(10000);
    }
    ~OtherProgram() {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};
