/*
 * Prints a serial port's traffic to stderr by listening to its sent and received signals.
 */
#include "cli/ConsoleTrace.h"

#include "cli/Console.h"
#include "link/LineTrace.h"
#include "link/TComPort.h"

void TraceLine(TComPort& port, const QString& name) {
    // The name is copied in, because the connections outlive this call and last as long as the
    // port.
    const auto print = [name](bool sent, const QByteArray& bytes) {
        for (const QString& line : TraceLines(MsSinceStart(), name, sent, bytes))
            PrintErr(line);
    };
    QObject::connect(&port, &TComPort::BytesSent, &port,
                     [print](const QByteArray& bytes) { print(true, bytes); });
    QObject::connect(&port, &TComPort::BytesReceived, &port,
                     [print](const QByteArray& bytes) { print(false, bytes); });
}
