#pragma once

#include "tests/app/WindowFixture.h"
#include "tests/support/Processes.h"

#include <QByteArray>
#include <QString>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// What `korvu list` prints for the program file.
inline QByteArray korvuList(const QString& programFile) {
    const ProgramRun korvu =
        runProgram(QStringLiteral(KORVU_EXECUTABLE), {"list", programFile}, 10000);
    if (korvu.exitCode != 0)
        return "<korvu list failed: " + korvu.err.toUtf8() + ">";
    return korvu.out;
}

// The key with Ctrl, pressed while the focus is on the given control of the active window.
inline void ctrl(QWidget* focus, Qt::Key key) {
    PressKeys(focus, Qt::CTRL | key);
}
