#pragma once

#include "link/ModemManagerCheck.h"
#include "link/PortDiagnosis.h"

#include <QCoreApplication>
#include <QStringList>

// What korvu doctor adds about the system to its report on a port: whether ModemManager may
// probe it, and for a port that only root may open, the example udev rule by its path.
struct SystemNotes {
    QStringList report; // "name: value" lines
    QStringList advice; // what to do, a sentence each
};

SystemNotes NotesOnSystem(const PortDiagnosis& diagnosis, const ModemManagerSources& sources = {},
                          const QString& programFolder = QCoreApplication::applicationDirPath());
