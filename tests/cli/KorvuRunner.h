#pragma once

#include "tests/support/Processes.h"
#include "tests/support/TestFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <utility>

#include <termios.h>

// A run of the real korvu executable; in a shell script it is "$KORVU".
struct KorvuRun : ProgramRun {
    explicit KorvuRun(QStringList args, QString toFile = {})
        : ProgramRun(QStringLiteral(KORVU_EXECUTABLE), std::move(args)) {
        stdoutFile = std::move(toFile);
        programVariable = QStringLiteral("KORVU");
    }
};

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
