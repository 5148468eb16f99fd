#pragma once

#include <QByteArray>
#include <QString>

// A serial line's lock file ("LCK..ttyUSB0" in the system's lock folder), as the programs that
// share a line keep it: while a program uses the line, the file holds its process id. The
// folder is open to every user, so whatever stands under a lock's name is judged before anything
// is done with it: only a small regular file counts as a lock, read without following a link and
// without waiting in open().
class LockFile {
public:
    enum class State {
        None,       // nothing under the lock's name
        Held,       // names a process that runs: the line is in use
        Stale,      // names a process that has ended: may be taken over
        NoProcess,  // a regular file that names no process
        NotAFile,   // a pipe, folder, device, socket or link stands under the lock's name
        TooLarge,   // larger than any lock file
        Unreadable, // cannot be looked at (the system's error in error())
    };

    // No lock file is larger: the UUCP form holds ten characters, others a name, a user or a
    // host after the number.
    static constexpr qint64 MaxBytes = 1024;

    // Judges the file at path. A process counts as running while the system knows its id;
    // procRoot is where processes are shown (tests point it at a folder of their own).
    static LockFile Judge(const QString& path, const QString& procRoot = QStringLiteral("/proc"));

    // The process id a lock's content names, in the forms serial programs write: the older
    // form of exactly four bytes holding it, known by its size; or the number as text, filling
    // its line (right-aligned in ten places or not, alone on its line or followed by the
    // program's and the user's names). 0 for none.
    static qint64 ProcessId(const QByteArray& content);
    // The program's name a text lock gives after its number; empty for none.
    static QString NameInLock(const QByteArray& content);

    // The folder the serial layer keeps the lock named fileName in: the first of the usual lock
    // folders that can be read and already holds it or can be written.
    static QString FolderFor(const QString& fileName);

    State state() const { return m_state; }
    const QString& file() const { return m_file; }
    qint64 pid() const { return m_pid; }
    // The running holder's program name, where it can be seen; else the name the lock gives.
    const QString& program() const { return m_program; }
    int error() const { return m_error; }
    // What stands under the lock's name when it is no lock: "a named pipe", "larger than 1024
    // bytes", ...
    QString kind() const;
    // Whether the line may be opened with this lock in place.
    bool standsInTheWay() const { return m_state != State::None && m_state != State::Stale; }

    // Takes a stale lock away, so that the open can make its own; false where this user may not
    // remove it or it was replaced meanwhile.
    bool removeStale() const;

private:
    // What kind of file stands under the lock's name, from its type bits.
    QString notAFileKind() const;

    State m_state = State::None;
    QString m_file;
    qint64 m_pid = 0;
    QString m_program;
    int m_error = 0;
    unsigned m_fileType = 0; // the file's type bits as lstat gave them
    quint64 m_inode = 0;
    quint64 m_deviceOfFile = 0;
    qint64 m_changedNs = 0;
};

// The system's text for a port name with a leading "/dev/" left off: what lock files are named
// after.
QString LockFileName(const QString& port);
