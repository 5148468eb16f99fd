#pragma once

#include <QtGlobal>

// One program step as the calculator stores it: the operation code, then its operand.
// Step n occupies bytes 2n and 2n+1 of a program.
struct Step {
    quint8 Code = 0;
    quint8 Adr = 0;
};

constexpr int MaxProgramBytes = 200; // the calculator holds 100 steps
constexpr int MaxSteps = MaxProgramBytes / 2;
