// korvu: the Korvu calculator from the command line (transfers, listings, an assembler).

#include "CommandLine.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return RunKorvu(QCoreApplication::arguments());
}
