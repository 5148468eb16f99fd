#pragma once

#include <QString>

// The advice about the system's own services and files that every place gives in the same
// words: korvu doctor, the window's port error box and the manual pages.

// The command that stops brltty for good, its udev hook included (a plain stop leaves the hook,
// which starts it again when an adapter is plugged in).
QString BrlttyStopCommand();

// What to do when brltty has taken the adapter: one sentence, with the command.
QString BrlttyAdvice();

// The example udev rule of the package korvu: beside this installed program where it is there,
// otherwise where an install puts it.
QString ExampleUdevRule(const QString& programFolder);
