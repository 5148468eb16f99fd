#pragma once

#include <QString>

class TComPort;

// korvu --trace: every byte the port sends and receives from now on, to stderr as it goes, as
// TraceLines shows it, with the milliseconds since korvu started.
void TraceLine(TComPort& port, const QString& name);
