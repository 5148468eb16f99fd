#pragma once

#include "WindowFixture.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// What `korvu list` prints for the program file.
inline QByteArray korvuList(const QString& programFile) {
    QProcess korvu;
    korvu.start(QStringLiteral(KORVU_EXECUTABLE), {"list", programFile});
    if (!korvu.waitForFinished(10000) || korvu.exitCode() != 0)
        return "<korvu list failed: " + korvu.readAllStandardError() + ">";
    return korvu.readAllStandardOutput();
}

// The key with Ctrl, pressed while the focus is on the given control of the active window.
inline void ctrl(QWidget* focus, Qt::Key key) {
    PressKeys(focus, Qt::CTRL | key);
}
