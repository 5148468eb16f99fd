#pragma once

#include "program/ProgramSize.h"

#include <QByteArray>

// Clear's program: 100 steps of zeros.
inline QByteArray ClearedProgram() {
    return QByteArray(MaxProgramBytes, '\0');
}
