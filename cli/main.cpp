// korvu: the Korvu calculator from the command line (transfers, listings, an assembler).

#include "cli/CommandLine.h"
#include "cli/Console.h"
#include "cli/StopSignals.h"
#include "storage/SafeFile.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    GuardStandardStreams();
    IgnoreBrokenPipe();
    SafeFile::IgnoreFileSizeSignal();
    // The arguments as bytes: file names reach the system unchanged, valid text or not.
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    QCoreApplication app(argc, argv);
    return RunKorvu(arguments);
}
