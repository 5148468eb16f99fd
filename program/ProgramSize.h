#pragma once

// How much program the calculator holds. Step n occupies bytes 2n and 2n+1 of a program: the
// operation code, then its operand.
constexpr int MaxProgramBytes = 200; // the calculator holds 100 steps
constexpr int MaxSteps = MaxProgramBytes / 2;
