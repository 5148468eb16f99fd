#pragma once

#include <QByteArray>
#include <QStringList>

// The steps in which two programs differ, one line each:
// "step 02: expected 0E 00, got 0E FF". A step one side lacks reads "nothing"; a lone code byte
// shows "--" as its operand.
QStringList StepDifferences(const QByteArray& expected, const QByteArray& got);

// The steps in which two programs differ, in the listing's form with both sides:
// "02:  80          FF  |  80          00". A step one side lacks reads "(no step)".
QStringList ListingDifferences(const QByteArray& left, const QByteArray& right);
