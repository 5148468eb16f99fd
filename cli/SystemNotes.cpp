/*
 * Gathers what can be said about the system around one diagnosed port. The ModemManager check
 * gives a report line in every case; advice is added where that check has some and where access to
 * the port is denied.
 */
#include "cli/SystemNotes.h"

#include "link/SystemAdvice.h"

SystemNotes NotesOnSystem(const PortDiagnosis& diagnosis, const ModemManagerSources& sources,
                          const QString& programFolder) {
    SystemNotes notes;
    const QString rule = ExampleUdevRule(programFolder);
    // A port that does not exist is checked under an empty device name.
    const ModemManagerCheck modemManager =
        ModemManagerCheck::Check(diagnosis.exists() ? diagnosis.device() : QString(), sources);
    notes.report << modemManager.reportLine();
    if (const QString advice = modemManager.advice(rule); !advice.isEmpty())
        notes.advice << advice;
    if (diagnosis.problem() == PortDiagnosis::Problem::NoAccess)
        notes.advice << QStringLiteral("The example udev rule %1 gives the adapter to the group "
                                       "dialout: copy it to /etc/udev/rules.d/ with your "
                                       "adapter's values, as its comments say.")
                            .arg(rule);
    return notes;
}
