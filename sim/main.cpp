// korvu-sim: a Korvu calculator on a pseudo-terminal (or a real serial port) for people and tests
// without the hardware.

#include "config-korvu.h"
#include "link/SignalPipe.h"
#include "sim/FloodSender.h"
#include "sim/KorvuSimulator.h"
#include "sim/SimulatorHelp.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdio>

namespace {

// These match the exit statuses in the help text: 2 for a bad command line, 1 for whatever fails
// after it has been accepted.
constexpr int ExitUsage = 2;
constexpr int ExitFailure = 1;
// How often --chatter sends its line: a pause within every wait of the commander.
constexpr int ChatterPeriodMs = 400;

// The message goes through %s, so percent signs in a path or a system error are printed as they
// are.
void printError(const QString& message) {
    std::fprintf(stderr, "korvu-sim: %s\n", qPrintable(message));
    std::fflush(stderr);
}

// Returns the exit status, so main can report and leave in one statement.
int usageError(const QString& message) {
    printError(message);
    std::fprintf(stderr, "Try 'korvu-sim --help'.\n");
    return ExitUsage;
}

// Text that is no number, an empty value and a number too large for int all fail: "3000000000" is
// refused, and so is "0" when the minimum is 1. The value is overwritten even on failure, so
// callers must not use it then.
bool parseNumber(const QString& text, int minimum, int* value) {
    bool ok = false;
    *value = text.toInt(&ok);
    return ok && *value >= minimum;
}

// SIGINT and SIGTERM end the simulator as its loop's end does: the link is removed, the port
// closed. Parented to the application, so the handlers stay until the cleanup after the loop is
// done.
bool watchTerminationSignals(QCoreApplication* app, QString* error) {
    auto* pipe = new SignalPipe({SIGINT, SIGTERM}, SignalPipe::Ignored::Catch, app);
    switch (pipe->failure()) {
    case SignalPipe::Failure::Pipe:
        *error = QStringLiteral("cannot create the signal pipe");
        return false;
    case SignalPipe::Failure::Handler:
        *error = QStringLiteral("cannot install the signal handlers");
        return false;
    // Having no signals to watch is no error: the simulator then runs without this way to stop.
    case SignalPipe::Failure::None:
    case SignalPipe::Failure::NoSignals:
        break;
    }
    // exit only ends the event loop; main goes on after exec and does the cleanup.
    QObject::connect(pipe, &SignalPipe::arrived, app, [] { QCoreApplication::exit(0); });
    return true;
}

// A stable name for the changing pseudo-terminal path. Replaces only an old symbolic link.
bool createLink(const QString& path, const QString& device, QString* error) {
    const QFileInfo existing(path);
    // Asked before exists(), which follows the link: a link left behind by an earlier run usually
    // points to a device that is gone, and exists() is false for it.
    if (existing.isSymLink()) {
        QFile::remove(path);
    } else if (existing.exists()) {
        *error = QStringLiteral("%1 exists and is not a symbolic link").arg(path);
        return false;
    }
    // The device is the target and path the new name. If the old link could not be removed, this
    // fails because the name is taken, so that case is reported here.
    if (!QFile::link(device, path)) {
        *error = QStringLiteral("cannot create the link %1").arg(path);
        return false;
    }
    return true;
}

// The link is removed only while it still points to our device; another simulator may have taken
// over the same path since.
void removeLink(const QString& path, const QString& device) {
    const QFileInfo link(path);
    if (link.isSymLink() && link.symLinkTarget() == device)
        QFile::remove(path);
}

} // namespace

// Checks the whole command line before touching any device. Then come the program file, the signal
// handlers, the line, the link and the printed name, in that order, and the event loop runs until
// a signal or a lost line ends it.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvu-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVU_VERSION));

    // The options' descriptions live in SimulatorHelp(), which --help prints.
    QCommandLineParser parser;
    // "--help-all" is Qt's longer help; it shows the same text.
    const QCommandLineOption help(QStringList{QStringLiteral("?"), QStringLiteral("h"),
                                              QStringLiteral("help"), QStringLiteral("help-all")});
    parser.addOption(help);
    // Makes an option that takes a value; the second argument, the description, stays empty.
    const auto valued = [](const char* name, const char* valueName) {
        return QCommandLineOption(QString::fromLatin1(name), QString(),
                                  QString::fromLatin1(valueName));
    };
    const QCommandLineOption port = valued("port", "DEVICE");
    QCommandLineOption baud = valued("baud", "N");
    baud.setDefaultValue(QStringLiteral("9600"));
    // Not to be confused with the next option: versionOption prints this program's own version,
    // while version sets the text the simulated calculator answers.
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption version = valued("version-text", "TEXT");
    const QCommandLineOption program = valued("program", "FILE.kvu");
    const QCommandLineOption save = valued("save", "FILE.kvu");
    const QCommandLineOption link = valued("link", "PATH");
    const QCommandLineOption silent(QStringLiteral("silent"));
    const QCommandLineOption delay = valued("delay", "MS");
    const QCommandLineOption echo(QStringLiteral("echo"));
    const QCommandLineOption verbose(QStringLiteral("verbose"));
    const QCommandLineOption flood = valued("flood", "RATE");
    const QCommandLineOption chatter(QStringLiteral("chatter"));
    const QCommandLineOption readLate = valued("read-late", "MS");
    parser.addOptions({port, baud, version, program, save, link, silent, delay, echo, verbose});
    parser.addOptions({flood, chatter, readLate});

    // parse() is used rather than process(), which would print Qt's own message and exit by
    // itself, so that errors get our wording and status 2.
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    // Help and version come before the values are checked, so "--help --baud x" still prints the
    // help. An unknown option has already been refused above.
    if (parser.isSet(help)) {
        std::fputs(qPrintable(SimulatorHelp()), stdout);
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
    // Needs no isSet test, as value() gives the default 9600 when the option is missing.
    if (!parseNumber(parser.value(baud), 1, &baudRate))
        return usageError(QStringLiteral("--baud needs a positive number"));
    // isSet is true only for an option that was really given, so the default does not trigger this
    // error.
    if (parser.isSet(baud) && !parser.isSet(port))
        return usageError(QStringLiteral("--baud needs --port"));
    int delayMs = 0;
    if (parser.isSet(delay) && !parseNumber(parser.value(delay), 0, &delayMs))
        return usageError(QStringLiteral("--delay needs a number of milliseconds"));
    // 0 stands for "not given" and turns the delay off in setReadLate, hence the minimum of 1.
    // --delay accepts 0, which is the same as no delay.
    int readLateMs = 0;
    if (parser.isSet(readLate) && !parseNumber(parser.value(readLate), 1, &readLateMs))
        return usageError(QStringLiteral("--read-late needs a positive number of milliseconds"));
    if (parser.isSet(readLate) && parser.isSet(port))
        return usageError(QStringLiteral("--read-late needs a pseudo-terminal, not --port"));
    int floodRate = 0;
    if (parser.isSet(flood) && !parseNumber(parser.value(flood), 1, &floodRate))
        return usageError(QStringLiteral("--flood needs a positive number of bytes a second"));
    if (parser.isSet(version) && parser.value(version).isEmpty())
        return usageError(QStringLiteral("--version-text needs a non-empty text"));
    // Empty paths are refused here because the code below takes an empty link or save path to mean
    // that the option was not given. Each of these options has just one name, so constFirst() is
    // the one the user typed.
    for (const QCommandLineOption* pathOption : {&port, &program, &save, &link}) {
        if (parser.isSet(*pathOption) && parser.value(*pathOption).isEmpty())
            return usageError(
                QStringLiteral("--%1 needs a value").arg(pathOption->names().constFirst()));
    }

    // Declared after app, so it is destroyed while the application object still exists.
    KorvuSimulator sim;
    // The version text is the calculator's bytes; Latin-1 keeps one byte per character.
    if (parser.isSet(version))
        sim.setVersion(parser.value(version).toLatin1());
    sim.setSilent(parser.isSet(silent));
    sim.setEcho(parser.isSet(echo));
    sim.setReplyDelay(delayMs);
    // Must come before the line is opened, as the choice to keep a slave descriptor counts only
    // for the next pseudo-terminal.
    sim.setReadLate(readLateMs);
    if (parser.isSet(chatter))
        sim.setChatter(ChatterPeriodMs);
    QString error;
    // Loaded before the line opens, so the first Read can already be answered with it.
    if (parser.isSet(program) && !sim.loadProgram(parser.value(program), &error)) {
        printError(error);
        return ExitFailure;
    }

    // Installed before the link is made, so a SIGTERM with its default action cannot end the
    // process and leave the link behind.
    if (!watchTerminationSignals(&app, &error)) {
        printError(error);
        return ExitFailure;
    }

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
    // Into a pipe, stdout is buffered in full; without the flush a script waiting for the device
    // name would get nothing while the simulator runs.
    std::fflush(stdout);

    // The log goes to stderr, so standard output holds the device name alone.
    const bool logging = parser.isSet(verbose);
    if (logging) {
        printError(QStringLiteral("listening on %1, program of %2 bytes")
                       .arg(device)
                       .arg(sim.program().size()));
        QObject::connect(&sim, &KorvuSimulator::commandReceived,
                         [](quint8 command) { printError(KorvuSimulator::commandName(command)); });
        QObject::connect(&sim, &KorvuSimulator::replyQueued, [](quint8 command, int count) {
            printError(QStringLiteral("%1: answering %2 bytes")
                           .arg(KorvuSimulator::commandName(command))
                           .arg(count));
        });
        QObject::connect(&sim, &KorvuSimulator::programBegun, [](qint64 ms) {
            printError(QStringLiteral("program begins %1 ms after Write").arg(ms));
        });
        // commandName gives hexadecimal for bytes that are not commands, which suits ignored bytes
        // as well.
        QObject::connect(&sim, &KorvuSimulator::byteIgnored, [](quint8 byte) {
            printError(QStringLiteral("ignored byte %1").arg(KorvuSimulator::commandName(byte)));
        });
    }
    const QString savePath = parser.value(save);
    // Captures main's locals by reference; they outlive the event loop in which programs arrive.
    // Every stored program goes to the same path, and a failed save is reported without stopping
    // the simulator.
    QObject::connect(&sim, &KorvuSimulator::programStored, [&](const QByteArray& stored) {
        if (logging)
            printError(QStringLiteral("program stored, %1 bytes").arg(stored.size()));
        QString saveError;
        if (!savePath.isEmpty() && !sim.saveProgram(savePath, &saveError))
            printError(saveError);
    });
    QObject::connect(&sim, &KorvuSimulator::errorOccurred, [](const QString& message) {
        printError(QStringLiteral("line lost: %1").arg(message));
        // Ends the loop with status 1, so the link is still removed below.
        QCoreApplication::exit(ExitFailure);
    });

    // Declared after sim, so it is destroyed first. With a rate of 0 it is never started.
    FloodSender flooder(sim, floodRate);
    if (floodRate > 0)
        flooder.start();

    const int code = QCoreApplication::exec();
    // The link goes before the line is closed, so its name does not outlive the device on a normal
    // stop. The saved device name is compared, because a lost line has already cleared its own.
    if (!linkPath.isEmpty())
        removeLink(linkPath, device);
    sim.close();
    return code;
}
