#pragma once

#include <QString>

// The text of "korvu-sim --help", laid out as korvu's help texts are; the manual page is made
// from it too.
QString SimulatorHelp();
