#pragma once

#include <QByteArray>
#include <QStringList>

// The steps in which two programs differ, one line each:
// "step 02: expected 0E 00, got 0E FF". A step one side lacks reads "nothing"; a lone code byte
// shows "--" as its operand.
QStringList StepDifferences(const QByteArray& expected, const QByteArray& got);
