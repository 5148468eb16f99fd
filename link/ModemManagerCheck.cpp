/*
 * Finds out whether a process named ModemManager runs and whether udev marks a given port as one
 * it must leave alone. Check scans the process table first and stops there when nothing matches;
 * otherwise it reads udev's record of the device and asks the udevProperties source only when that
 * record comes back empty. The outcome is a running flag and a three-way ignored value (yes, no,
 * unknown), from which reportLine and advice pick their texts.
 */
#include "link/ModemManagerCheck.h"

#include "storage/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace {

// Check waits for udevadm in the calling thread, so this bounds most of the time a stuck call can
// cost.
constexpr int UdevadmWaitMs = 3000;

// Only plain small files: a process's name and udev's records.
QByteArray readSmallFile(const QString& path) {
    FileContent content;
    // A true result here means the read failed; a missing, unreadable or oversized file thus looks
    // the same as an empty one.
    if (SafeFile::TryReadFile(QFile::encodeName(path), 64 * 1024, FileKinds::RegularOnly, &content))
        return {};
    return content.bytes;
}

bool processRuns(const QString& procRoot, const QByteArray& program) {
    const QDir proc(procRoot);
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Only numeric names are processes; a process that ends between the listing and the read
        // gives empty bytes and matches nothing.
        bool number = false;
        entry.toLongLong(&number);
        if (number &&
            readSmallFile(proc.filePath(entry + QStringLiteral("/comm"))).trimmed() == program)
            return true;
    }
    return false;
}

// Whether ID_MM_DEVICE_IGNORE is set to a true value among "KEY=VALUE" lines, each after prefix;
// the last line wins, as in udev.
bool ignoreIn(const QByteArray& lines, const QByteArray& prefix) {
    const QByteArray key = prefix + "ID_MM_DEVICE_IGNORE=";
    bool ignored = false;
    for (const QByteArray& line : lines.split('\n')) {
        if (line.startsWith(key)) {
            const QByteArray value = line.mid(key.size()).trimmed();
            // Each matching line overwrites the result, so a value of 1 followed by a later 0 ends
            // as false.
            ignored = value == "1" || value == "true" || value == "yes";
        }
    }
    return ignored;
}

// udev's record of the device, by its number; empty where there is none.
QByteArray udevRecord(const QString& udevData, const QString& device) {
#ifdef Q_OS_UNIX
    struct stat st {};
    // stat follows links, so a by-id name leads to the adapter's own numbers: a character device
    // 188:0 is looked up as "c188:0".
    if (::stat(QFile::encodeName(device).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return {};
    return readSmallFile(
        QStringLiteral("%1/c%2:%3").arg(udevData).arg(major(st.st_rdev)).arg(minor(st.st_rdev)));
#else
    Q_UNUSED(udevData);
    Q_UNUSED(device);
    return {};
#endif
}

} // namespace

std::optional<QByteArray> ModemManagerSources::UdevadmProperties(const QString& device) {
    const QString udevadm = QStandardPaths::findExecutable(QStringLiteral("udevadm"));
    if (udevadm.isEmpty())
        return std::nullopt;
    QProcess run;
    run.setStandardInputFile(QProcess::nullDevice());
    run.start(udevadm, {QStringLiteral("info"), QStringLiteral("--query=property"),
                        QStringLiteral("--name=") + device});
    // This is also false when the program could not be started. After a kill the second wait
    // collects the process, so that QProcess is not destroyed while it still runs.
    if (!run.waitForFinished(UdevadmWaitMs)) {
        run.kill();
        run.waitForFinished();
        return std::nullopt;
    }
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return std::nullopt;
    return run.readAllStandardOutput();
}

ModemManagerCheck ModemManagerCheck::Check(const QString& device,
                                           const ModemManagerSources& sources) {
    ModemManagerCheck check;
    check.m_running = processRuns(sources.proc, "ModemManager");
    if (!check.m_running || device.isEmpty())
        return check;
    // A record without the key yields false, which is a known "not ignored"; m_ignored stays unset
    // only when neither source has anything to say.
    if (const QByteArray record = udevRecord(sources.udevData, device); !record.isEmpty())
        check.m_ignored = ignoreIn(record, "E:");
    else if (const auto properties = sources.udevProperties(device);
             properties && !properties->isEmpty())
        check.m_ignored = ignoreIn(*properties, {});
    return check;
}

QString ModemManagerCheck::reportLine() const {
    if (!m_running)
        return QStringLiteral("ModemManager: not running");
    if (!m_ignored)
        return QStringLiteral("ModemManager: running; udev has no record of this port");
    return *m_ignored ? QStringLiteral("ModemManager: running; kept off this port "
                                       "(ID_MM_DEVICE_IGNORE)")
                      : QStringLiteral("ModemManager: running; may probe this port");
}

// An unset optional compares unequal to false, so both "unknown" and "ignored" leave here without
// advice; only a definite false goes on.
QString ModemManagerCheck::advice(const QString& exampleRule) const {
    // Without udev's record (a pseudo-terminal, a system without udev) nothing is known to mend.
    if (!m_running || m_ignored != false)
        return {};
    return QStringLiteral(
               "ModemManager may take a newly plugged adapter for a modem, send it AT commands "
               "and hold the port for some seconds. Keep it off the adapter with a udev rule "
               "that sets ID_MM_DEVICE_IGNORE=1, as the example %1 does, or, with no modem "
               "to use, stop it: \"sudo systemctl disable --now ModemManager.service\".")
        .arg(exampleRule);
}
