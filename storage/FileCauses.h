#pragma once

#include "storage/EInOutError.h"
#include "storage/SystemCause.h"

#include <QString>

// The window's words for why a file step failed, from its cause: "Datei nicht gefunden",
// "E/A-Fehler 28" for a cause it has no words of its own for.
QString FileCauseText(const SystemError& error);

// The error for a failed file step, with the window's words.
EInOutError InOutError(const SystemError& error);
