// korvu-bench-multiwrite: what writing to several calculators at once costs. Times
// "korvu write --verify" to 8 simulated calculators and to 1, each in its own process, and
// gives the ratio of the two wall times; every port has the same waits of its own, so the
// ratio stays near 1.
//   korvu-bench-multiwrite [--sim PATH/korvu-sim] [--korvu PATH/korvu] [--runs N] [--ports N]

#include "bench/BenchSupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// The highest ratio of the two medians that still passes. With 1000 ms for one port, several ports
// may take up to 1250 ms; the comparison includes the limit itself.
constexpr double Goal = 1.25;

using Bench::print;

// One korvu run's wall time in ms, or a negative number when it failed.
double timeWrite(const QString& korvu, const QStringList& devices, const QString& file) {
    // Each device gets its own --port in one command line, so a single process does the whole
    // write however many devices there are. The file goes last, as the argument that belongs to no
    // option.
    QStringList arguments{QStringLiteral("write"), QStringLiteral("--verify")};
    for (const QString& device : devices)
        arguments << QStringLiteral("--port") << device;
    arguments << file;
    QProcess process;
    // Standard error is folded into standard output, so the readAll() in the failure message below
    // also picks up what the program complained about.
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer wall;
    // The clock runs before the process is made, so program start-up is part of the figure. It is
    // counted in both kinds of run and pulls their ratio slightly towards 1.
    wall.start();
    process.start(korvu, arguments);
    // A program that cannot be started also ends here, because waitForFinished() then returns
    // false. After a timeout the process is still running, and the QProcess destructor kills it on
    // return.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        print(QStringLiteral("  korvu %1 failed (exit %2): %3")
                  .arg(arguments.join(u' '))
                  .arg(process.exitCode())
                  .arg(QString::fromLocal8Bit(process.readAll()).trimmed()));
        return -1;
    }
    // Nanoseconds are divided as a double to keep the fraction: 1234500000 ns becomes 1234.5 ms.
    return double(wall.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption sim = Bench::simOption();
    const QCommandLineOption korvuOption(
        QStringLiteral("korvu"), QStringLiteral("The korvu program."), QStringLiteral("PATH"));
    const QCommandLineOption runsOption(QStringLiteral("runs"),
                                        QStringLiteral("Rounds of both writes (default 5)."),
                                        QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption portsOption(QStringLiteral("ports"),
                                         QStringLiteral("Calculators at once (default 8)."),
                                         QStringLiteral("N"), QStringLiteral("8"));
    parser.addOptions({sim, korvuOption, runsOption, portsOption});
    parser.process(app);
    const QString simPath = Bench::simulatorPath(parser, sim);
    const QString korvu =
        parser.isSet(korvuOption)
            ? parser.value(korvuOption)
            : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../cli/korvu"));
    // toInt() gives 0 for text that is no number, so "abc", 0 and negative values all end up as
    // one round.
    const int runs = qMax(1, parser.value(runsOption).toInt());
    // With fewer than two ports both writes would be the same command and the ratio would say
    // nothing.
    const int ports = qMax(2, parser.value(portsOption).toInt());

    // A full program, every byte value from 00 up.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("prog.kvu"));
    // The bytes can start uninitialized because the loop sets all 200 of them, from 00 to C7.
    QByteArray program(200, Qt::Uninitialized);
    for (int i = 0; i < program.size(); ++i)
        program[i] = char(i);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(program) != program.size()) {
        print(QStringLiteral("FAILED: cannot write %1").arg(file));
        return 1;
    }
    // QFile buffers what is written, so the file has to be closed before another process reads it;
    // otherwise that process could find it empty.
    out.close();

    // The peers live until main returns, so all rounds talk to the same simulators. They are held
    // by pointer, so a growing vector does not move them.
    std::vector<std::unique_ptr<Bench::Peer>> peers;
    QStringList devices;
    for (int i = 0; i < ports; ++i) {
        auto& peer = peers.emplace_back(std::make_unique<Bench::Peer>());
        QString error;
        if (!peer->start(simPath, {}, &error)) {
            print(QStringLiteral("FAILED: %1").arg(error));
            return 1;
        }
        devices << peer->device();
    }

    print(QStringLiteral("korvu write --verify, program of 200 bytes, to %1 korvu-sim calculators "
                         "at once and to 1 (wall time of the korvu process):")
              .arg(ports));
    QList<double> many, one;
    bool ok = true;
    for (int run = 1; run <= runs && ok; ++run) {
        // The order turns each round, so neither always follows the other.
        double manyMs = 0, oneMs = 0;
        // Odd rounds write to all ports first, even rounds to one port first. With the default of
        // 5 rounds, the many-port write leads three times.
        if (run % 2) {
            manyMs = timeWrite(korvu, devices, file);
            // mid(0, 1) is a list of just the first device, so the single write goes to a
            // calculator that the large write uses too.
            oneMs = timeWrite(korvu, devices.mid(0, 1), file);
        } else {
            oneMs = timeWrite(korvu, devices.mid(0, 1), file);
            manyMs = timeWrite(korvu, devices, file);
        }
        // timeWrite() returns -1 on failure. One failed write ends the benchmark without a median,
        // and the round's other time is dropped with it.
        ok = manyMs > 0 && oneMs > 0;
        if (!ok)
            break;
        many << manyMs;
        one << oneMs;
        print(QStringLiteral("  run %1: %2 ports %3 ms, 1 port %4 ms, ratio %5")
                  .arg(run)
                  .arg(ports)
                  .arg(manyMs, 0, 'f', 1)
                  .arg(oneMs, 0, 'f', 1)
                  .arg(manyMs / oneMs, 0, 'f', 3));
    }
    if (!ok) {
        print(QStringLiteral("  FAILED"));
        return 1;
    }
    // Each median is taken on its own, so the final ratio need not equal that of any round. Times
    // of 1000, 1010 and 1500 ms against 990, 1000 and 1005 ms give 1010 / 1000 = 1.01; the slow
    // 1500 has no pull.
    const double manyMs = Bench::median(many), oneMs = Bench::median(one);
    const double ratio = manyMs / oneMs;
    print(QStringLiteral("  median: %1 ports %2 ms, 1 port %3 ms, ratio %4   goal <= %5: %6")
              .arg(ports)
              .arg(manyMs, 0, 'f', 1)
              .arg(oneMs, 0, 'f', 1)
              .arg(ratio, 0, 'f', 3)
              .arg(Goal, 0, 'f', 2)
              .arg(Bench::verdict(ratio <= Goal)));
    // Missing the goal gives the same exit code as a failed write, so only the printed text tells
    // the two apart.
    return ratio <= Goal ? 0 : 1;
}
