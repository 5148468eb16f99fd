#pragma once

#include "cli/Causes.h"

#include <QByteArray>
#include <QString>

// A file named on the command line, kept as the bytes that were given: the system gets exactly
// those. "-" is standard input, or standard output where the command writes.
struct FileArg {
    QByteArray native;

    bool isStandardStream() const { return native == "-"; }
    QString shownAsInput() const {
        return isStandardStream() ? QStringLiteral("standard input") : ShownName(native);
    }
    QString shownAsOutput() const {
        return isStandardStream() ? QStringLiteral("standard output") : ShownName(native);
    }
};
