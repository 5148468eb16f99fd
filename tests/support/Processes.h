#pragma once

#include "TestFiles.h"

#include <QString>

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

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
