/*
 * Prints each port that answered the survey with its version; finding none still ends as Ok.
 */
#include "Causes.h"
#include "Commands.h"
#include "Console.h"
#include "PortSurvey.h"

ExitCode FindCommand(const PortOptions& options, const QStringList& extraPorts) {
    for (const PortAnswer& answer : SurveyPorts(options, extraPorts).answered)
        PrintOut(ShownPort(answer.port) + QStringLiteral("  ") + ShownVersion(answer.version));
    return ExitCode::Ok;
}
