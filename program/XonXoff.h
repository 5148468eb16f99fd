#pragma once

#include <QByteArray>
#include <QList>

// On a line that runs XON/XOFF flow control these two bytes are the line's own signals: they
// never reach the other end as data.
constexpr char XonByte = 0x11;
constexpr char XoffByte = 0x13;

// The steps of a program (numbered from 0, as the grid shows them) that hold XON or XOFF, each
// once, in order. An odd last byte counts for the step it would begin.
QList<int> XonXoffSteps(const QByteArray& program);
