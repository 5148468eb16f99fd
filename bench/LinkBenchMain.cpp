// korvu-bench-link: the commander's link figures. The real window runs in this process (Qt's
// offscreen platform unless QT_QPA_PLATFORM says otherwise); the calculator runs in another.
//   korvu-bench-link [--sim PATH/korvu-sim] [--cycles N] [--bursts N] [--writes N]

#include "app/Application.h"
#include "bench/BenchSupport.h"
#include "bench/BurstBench.h"
#include "bench/CycleBench.h"
#include "bench/WriteTimingBench.h"
#include "link/LinkCommands.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstring>

namespace {

using Bench::print;

// Prints the figures of each cycle and their medians. The result tells only whether the cycles
// worked: a missed CPU goal shows in the printed verdict but still returns true.
bool cycleFigures(const QString& simPath, int cycles) {
    CycleBench bench(simPath);
    const bool ok = bench.run(cycles);
    print(QStringLiteral("Connect + Read + Write cycle against korvu-sim (waits %1 ms; program "
                         "of 200 bytes read and written):")
              .arg(CycleBench::waitsMs()));
    QList<double> cpu, wall;
    for (qsizetype i = 0; i < bench.runs().size(); ++i) {
        const CycleBench::Run& run = bench.runs()[i];
        cpu << run.cpuMs;
        wall << run.wallMs;
        print(QStringLiteral("  cycle %1: CPU %2 ms, wall %3 ms, CPU/wall %4 %")
                  .arg(i + 1)
                  .arg(run.cpuMs, 0, 'f', 1)
                  .arg(run.wallMs, 0, 'f', 1)
                  .arg(100 * run.cpuMs / run.wallMs, 0, 'f', 2));
    }
    // Tested after the loop, so the cycles that finished before a failure are still printed. Past
    // this point there is at least one run to take a median of, as main asks for no fewer than one
    // cycle.
    if (!ok) {
        print(QStringLiteral("  FAILED: %1").arg(bench.error()));
        return false;
    }
    const double cpuMs = Bench::median(cpu), wallMs = Bench::median(wall);
    // The goal compares CPU with the waits, not with the wall time printed beside it: 1 % of 1500
    // + 1000 + 1000 ms is 35 ms. The 35 is written out here and in the text, so it has to be
    // changed by hand when the waits in LinkCommands change.
    print(QStringLiteral("  median: CPU %1 ms, wall %2 ms, CPU/wall %3 %   goal CPU < 35 ms "
                         "(1 % of the waits): %4")
              .arg(cpuMs, 0, 'f', 1)
              .arg(wallMs, 0, 'f', 1)
              .arg(100 * cpuMs / wallMs, 0, 'f', 2)
              .arg(Bench::verdict(cpuMs < 35)));
    return true;
}

// Returns false when a burst failed or its bytes did not all arrive intact. A rate below the goal
// is printed as a verdict and leaves the result alone.
bool burstFigures(const QString& selfPath, int bursts) {
    BurstBench bench(selfPath);
    const bool ok = bench.run(bursts);
    print(QStringLiteral("1 MiB burst, unsolicited, port open in the window (MB = 10^6 bytes):"));
    QList<double> ms, rate, cpu;
    double worstGap = 0;
    bool intact = true;
    for (qsizetype i = 0; i < bench.runs().size(); ++i) {
        const BurstBench::Run& run = bench.runs()[i];
        ms << run.ms;
        rate << run.mbPerS();
        cpu << run.cpuMs;
        worstGap = qMax(worstGap, run.maxGapMs);
        // RxCount is 16 bits wide and wraps: 1048576 is 16 times 65536, so after a whole burst it
        // must read 0. The total is therefore checked through received, and the content through
        // identical.
        const bool whole = run.received == BurstBench::BurstBytes && run.identical &&
                           run.rxCount == quint16(BurstBench::BurstBytes);
        intact = intact && whole;
        print(QStringLiteral("  burst %1: %2 ms, %3 MB/s, CPU %4 ms, largest gap of a 10 ms timer "
                             "%5 ms; %6 receive events; %7 bytes taken in, RxBuffer %8, RxCount %9")
                  .arg(i + 1)
                  .arg(run.ms, 0, 'f', 1)
                  .arg(run.mbPerS(), 0, 'f', 1)
                  .arg(run.cpuMs, 0, 'f', 1)
                  .arg(run.maxGapMs, 0, 'f', 1)
                  .arg(run.events)
                  .arg(run.received)
                  .arg(run.identical ? QStringLiteral("identical") : QStringLiteral("DIFFERENT"))
                  .arg(run.rxCount));
    }
    if (!ok) {
        print(QStringLiteral("  FAILED: %1").arg(bench.error()));
        return false;
    }
    const double mbPerS = Bench::median(rate);
    // The speed goal is judged on the median, so one slow burst does not fail it, while a single
    // damaged burst does. At 10 MB/s a burst of 1.048576 MB may take about 105 ms.
    print(QStringLiteral("  median: %1 ms, %2 MB/s, CPU %3 ms; largest timer gap of all %4 ms   "
                         "goal >= 10 MB/s, nothing lost: %5")
              .arg(Bench::median(ms), 0, 'f', 1)
              .arg(mbPerS, 0, 'f', 1)
              .arg(Bench::median(cpu), 0, 'f', 1)
              .arg(worstGap, 0, 'f', 1)
              .arg(Bench::verdict(mbPerS >= 10 && intact)));
    return intact;
}

// Sorts the runs into plain writes and writes with the menu held, and judges the timing goal on
// the held ones alone. The result depends on the programs being stored, not on the timing.
bool writeTimingFigures(const QString& simPath, int writes) {
    WriteTimingBench bench(simPath);
    const bool ok = bench.run(writes);
    print(
        QStringLiteral("Write: the program's first byte after \"S\" as korvu-sim logs it, against "
                       "the %1 ms the calculator expects:")
            .arg(LinkCommands::WriteWaitMs));
    QList<double> plain, held;
    bool allStored = true;
    for (const WriteTimingBench::Run& run : bench.runs()) {
        // Keeps its sign for the printed line, early being negative, while the lists take the
        // absolute value. With a wait of 1000 ms, delays of 990 and 1012 give -10 and 12, listed
        // as 10 and 12.
        const qint64 deviation = run.delayMs - LinkCommands::WriteWaitMs;
        (run.menuHeld ? held : plain) << double(qAbs(deviation));
        // A negative delay counts as a failure even when the program was stored; its size alone
        // would only look like a large deviation.
        allStored = allStored && run.stored && run.delayMs >= 0;
        print(QStringLiteral("  %1: %2 ms after \"S\", deviation %3 ms, program %4")
                  .arg(run.menuHeld ? QStringLiteral("context menu held 3 s")
                                    : QStringLiteral("plain Write          "))
                  .arg(run.delayMs)
                  .arg(deviation)
                  .arg(run.stored ? QStringLiteral("stored") : QStringLiteral("NOT STORED")));
    }
    if (!ok) {
        print(QStringLiteral("  FAILED: %1").arg(bench.error()));
        return false;
    }
    // Gives 0 for an empty list, which would meet the goal, so the verdict below also asks that
    // there were held runs.
    const auto worst = [](const QList<double>& values) {
        double w = 0;
        for (const double v : values)
            w = qMax(w, v);
        return w;
    };
    print(QStringLiteral("  median |deviation|: plain %1 ms, menu held %2 ms; worst: plain %3 ms, "
                         "menu held %4 ms   goal < 20 ms with the menu held: %5")
              .arg(Bench::median(plain), 0, 'f', 0)
              .arg(Bench::median(held), 0, 'f', 0)
              .arg(worst(plain), 0, 'f', 0)
              .arg(worst(held), 0, 'f', 0)
              .arg(Bench::verdict(allStored && !held.isEmpty() && worst(held) < 20)));
    return allStored;
}

} // namespace

int main(int argc, char** argv) {
    // BurstBench starts this same program as its sender. The branch comes before the parser, which
    // does not know the option and would end the process with an error, and before QApplication,
    // since the sender shows no window.
    if (argc == 2 && std::strcmp(argv[1], "--burst-sender") == 0) {
        QCoreApplication app(argc, argv);
        return BurstBench::runSender();
    }
    // Has to be set before QApplication is constructed, which is when Qt picks its platform. A
    // value from the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TApplication::Initialize();

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption sim = Bench::simOption();
    const QCommandLineOption cycles(QStringLiteral("cycles"),
                                    QStringLiteral("Connect + Read + Write cycles (default 3)."),
                                    QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption bursts(QStringLiteral("bursts"),
                                    QStringLiteral("1 MiB bursts (default 5)."),
                                    QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption writes(
        QStringLiteral("writes"),
        QStringLiteral("Writes of each kind, plain and with a menu held open (default 3)."),
        QStringLiteral("N"), QStringLiteral("3"));
    parser.addOptions({sim, cycles, bursts, writes});
    parser.process(app);
    const QString simPath = Bench::simulatorPath(parser, sim);

    print(QStringLiteral("Link figures: the real window in this process (platform %1), the "
                         "calculator in another process; CPU is this process's, all threads.")
              .arg(QGuiApplication::platformName()));
    // In the lines below the call stands left of &&, so a benchmark still runs after an earlier
    // one has failed, and the failure is kept in ok.
    bool ok = true;
    // toInt() gives 0 for text that is not a number, so such a value skips the benchmark just as 0
    // or a negative count does, without counting as a failure. With --cycles 0 only the bursts and
    // writes run.
    if (parser.value(cycles).toInt() > 0)
        ok = cycleFigures(simPath, parser.value(cycles).toInt()) && ok;
    if (parser.value(bursts).toInt() > 0)
        ok = burstFigures(QCoreApplication::applicationFilePath(), parser.value(bursts).toInt()) &&
             ok;
    if (parser.value(writes).toInt() > 0)
        ok = writeTimingFigures(simPath, parser.value(writes).toInt()) && ok;
    // The exit status reports failed runs and lost or unstored data; missed speed, CPU or timing
    // goals are only in the printed text.
    return ok ? 0 : 1;
}
