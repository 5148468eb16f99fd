// korvu-sim: a Korvu calculator on a pseudo-terminal (or a real serial port) for people and tests
// without the hardware.

#include "FloodSender.h"
#include "KorvuSimulator.h"
#include "config-korvu.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

constexpr int ExitUsage = 2;
constexpr int ExitFailure = 1;

void printError(const QString& message) {
    std::fprintf(stderr, "korvu-sim: %s\n", qPrintable(message));
    std::fflush(stderr);
}

int usageError(const QString& message) {
    printError(message);
    std::fprintf(stderr, "Try 'korvu-sim --help'.\n");
    return ExitUsage;
}

bool parseNumber(const QString& text, int minimum, int* value) {
    bool ok = false;
    *value = text.toInt(&ok);
    return ok && *value >= minimum;
}

QString commandName(quint8 command) {
    switch (command) {
    case KorvuSimulator::ConnectCommand:
        return QStringLiteral("Connect (0xAA)");
    case KorvuSimulator::ReadCommand:
        return QStringLiteral("Read (0x52)");
    case KorvuSimulator::WriteCommand:
        return QStringLiteral("Write (0x53)");
    case KorvuSimulator::DisconnectCommand:
        return QStringLiteral("Disconnect (0xFF)");
    }
    return QStringLiteral("0x%1").arg(command, 2, 16, QLatin1Char('0'));
}

#ifdef Q_OS_UNIX
int g_signalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
    const char byte = 1;
    // Nothing else is safe inside a signal handler; the event loop reads the pipe.
    [[maybe_unused]] const ssize_t ignored = ::write(g_signalPipe[1], &byte, 1);
}

bool watchTerminationSignals(QCoreApplication* app, QString* error) {
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        *error = QStringLiteral("cannot create the signal pipe");
        return false;
    }
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
        char buffer[16];
        while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGINT, &action, nullptr) != 0 || sigaction(SIGTERM, &action, nullptr) != 0) {
        *error = QStringLiteral("cannot install the signal handlers");
        return false;
    }
    return true;
}
#endif

// A stable name for the changing pseudo-terminal path. Replaces only an old symbolic link.
bool createLink(const QString& path, const QString& device, QString* error) {
    const QFileInfo existing(path);
    if (existing.isSymLink()) {
        QFile::remove(path);
    } else if (existing.exists()) {
        *error = QStringLiteral("%1 exists and is not a symbolic link").arg(path);
        return false;
    }
    if (!QFile::link(device, path)) {
        *error = QStringLiteral("cannot create the link %1").arg(path);
        return false;
    }
    return true;
}

void removeLink(const QString& path, const QString& device) {
    const QFileInfo link(path);
    if (link.isSymLink() && link.symLinkTarget() == device)
        QFile::remove(path);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvu-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVU_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A Korvu calculator for the commander: answers Connect (0xAA) with its "
                       "version, Read (\"R\") with its program, stores the program of a Write "
                       "(\"S\").\nWithout --port it creates a pseudo-terminal and prints its "
                       "device name as the first line."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Use the serial port DEVICE instead of a "
                                                 "pseudo-terminal."),
                                  QStringLiteral("DEVICE"));
    const QCommandLineOption baud(QStringLiteral("baud"),
                                  QStringLiteral("Baud rate of --port (default 9600)."),
                                  QStringLiteral("N"), QStringLiteral("9600"));
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption version(
        QStringLiteral("version-text"),
        QStringLiteral("Version text answered to Connect (default \"%1\").")
            .arg(QString::fromLatin1(KorvuSimulator::defaultVersion())),
        QStringLiteral("TEXT"));
    const QCommandLineOption program(QStringLiteral("program"),
                                     QStringLiteral("Load the calculator's program from FILE."),
                                     QStringLiteral("FILE.kvu"));
    const QCommandLineOption save(QStringLiteral("save"),
                                  QStringLiteral("Write each program received by Write to FILE."),
                                  QStringLiteral("FILE.kvu"));
    const QCommandLineOption link(
        QStringLiteral("link"),
        QStringLiteral("Make PATH a symbolic link to the device while running."),
        QStringLiteral("PATH"));
    const QCommandLineOption silent(QStringLiteral("silent"), QStringLiteral("Answer nothing."));
    const QCommandLineOption delay(QStringLiteral("delay"),
                                   QStringLiteral("Answer each command MS milliseconds late."),
                                   QStringLiteral("MS"));
    const QCommandLineOption echo(
        QStringLiteral("echo"),
        QStringLiteral("Send back every byte received, as a loopback cable or an echoing "
                       "adapter does; with --silent nothing else."));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Log each command and byte count to stderr."));
    const QCommandLineOption flood(
        QStringLiteral("flood"),
        QStringLiteral("Keep sending bytes nobody asked for, RATE bytes a second."),
        QStringLiteral("RATE"));
    parser.addOptions({port, baud, version, program, save, link, silent, delay, echo, verbose});
    parser.addOption(flood);

    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        // The program's name, not the path it was started from.
        QString text = parser.helpText();
        const qsizetype usageEnd = text.indexOf(u'\n');
        text.replace(0, usageEnd, QStringLiteral("Usage: korvu-sim [options]"));
        std::fputs(qPrintable(text), stdout);
        return 0;
    }
    if (parser.isSet(versionOption)) {
        std::printf("korvu-sim %s\n", qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument %1")
                              .arg(parser.positionalArguments().constFirst()));
    int baudRate = 0;
    if (!parseNumber(parser.value(baud), 1, &baudRate))
        return usageError(QStringLiteral("--baud needs a positive number"));
    if (parser.isSet(baud) && !parser.isSet(port))
        return usageError(QStringLiteral("--baud needs --port"));
    int delayMs = 0;
    if (parser.isSet(delay) && !parseNumber(parser.value(delay), 0, &delayMs))
        return usageError(QStringLiteral("--delay needs a number of milliseconds"));
    int floodRate = 0;
    if (parser.isSet(flood) && !parseNumber(parser.value(flood), 1, &floodRate))
        return usageError(QStringLiteral("--flood needs a positive number of bytes a second"));
    if (parser.isSet(version) && parser.value(version).isEmpty())
        return usageError(QStringLiteral("--version-text needs a non-empty text"));
    for (const QCommandLineOption* pathOption : {&port, &program, &save, &link}) {
        if (parser.isSet(*pathOption) && parser.value(*pathOption).isEmpty())
            return usageError(
                QStringLiteral("--%1 needs a value").arg(pathOption->names().constFirst()));
    }

    KorvuSimulator sim;
    // The version text is the calculator's bytes; Latin-1 keeps one byte per character.
    if (parser.isSet(version))
        sim.setVersion(parser.value(version).toLatin1());
    sim.setSilent(parser.isSet(silent));
    sim.setEcho(parser.isSet(echo));
    sim.setReplyDelay(delayMs);
    QString error;
    if (parser.isSet(program) && !sim.loadProgram(parser.value(program), &error)) {
        printError(error);
        return ExitFailure;
    }

#ifdef Q_OS_UNIX
    if (!watchTerminationSignals(&app, &error)) {
        printError(error);
        return ExitFailure;
    }
#endif

    const bool opened = parser.isSet(port) ? sim.openPort(parser.value(port), baudRate, &error)
                                           : sim.openPty(&error);
    if (!opened) {
        printError(error);
        return ExitFailure;
    }
    // The link exists before the device name is printed, so a reader of that line can use either.
    const QString device = sim.deviceName();
    const QString linkPath = parser.value(link);
    if (!linkPath.isEmpty() && !createLink(linkPath, device, &error)) {
        printError(error);
        return ExitFailure;
    }
    std::printf("%s\n", qPrintable(device));
    std::fflush(stdout);

    const bool logging = parser.isSet(verbose);
    if (logging) {
        printError(QStringLiteral("listening on %1, program of %2 bytes")
                       .arg(device)
                       .arg(sim.program().size()));
        QObject::connect(&sim, &KorvuSimulator::commandReceived,
                         [](quint8 command) { printError(commandName(command)); });
        QObject::connect(&sim, &KorvuSimulator::replyQueued, [](quint8 command, int count) {
            printError(
                QStringLiteral("%1: answering %2 bytes").arg(commandName(command)).arg(count));
        });
        QObject::connect(&sim, &KorvuSimulator::byteIgnored, [](quint8 byte) {
            printError(QStringLiteral("ignored byte %1").arg(commandName(byte)));
        });
    }
    const QString savePath = parser.value(save);
    QObject::connect(&sim, &KorvuSimulator::programStored, [&](const QByteArray& stored) {
        if (logging)
            printError(QStringLiteral("program stored, %1 bytes").arg(stored.size()));
        QString saveError;
        if (!savePath.isEmpty() && !sim.saveProgram(savePath, &saveError))
            printError(saveError);
    });
    QObject::connect(&sim, &KorvuSimulator::errorOccurred, [](const QString& message) {
        printError(QStringLiteral("line lost: %1").arg(message));
        QCoreApplication::exit(ExitFailure);
    });

    FloodSender flooder(sim, floodRate);
    if (floodRate > 0)
        flooder.start();

    const int code = QCoreApplication::exec();
    if (!linkPath.isEmpty())
        removeLink(linkPath, device);
    sim.close();
    return code;
}
