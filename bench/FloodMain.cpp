// korvu-bench-flood: the window's memory while a device floods its open port. The real window
// runs in this process; korvu-sim --flood sends from another. Peak resident memory (VmHWM) is
// read before the port opens and once the flood has passed through the window.
//   korvu-bench-flood [--sim PATH/korvu-sim] [--megabytes N] [--rate BYTES_PER_SECOND]

#include "Application.h"
#include "BenchSupport.h"
#include "TComPort.h"
#include "TForm1.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Peak resident memory of this process so far, in KiB; -1 when the system does not say.
qint64 peakResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

using Bench::print;

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TApplication::Initialize();

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption sim = Bench::simOption();
    const QCommandLineOption megabytes(QStringLiteral("megabytes"),
                                       QStringLiteral("How much to flood (default 30 MB)."),
                                       QStringLiteral("N"), QStringLiteral("30"));
    const QCommandLineOption rate(QStringLiteral("rate"),
                                  QStringLiteral("Bytes a second (default 5000000)."),
                                  QStringLiteral("BYTES"), QStringLiteral("5000000"));
    parser.addOptions({sim, megabytes, rate});
    parser.process(app);
    const QString simPath = Bench::simulatorPath(parser, sim);
    const qint64 floodBytes = parser.value(megabytes).toLongLong() * 1000000;
    const qint64 bytesPerSecond = parser.value(rate).toLongLong();
    if (floodBytes <= 0 || bytesPerSecond <= 0) {
        print(QStringLiteral("FAILED: --megabytes and --rate need positive numbers"));
        return 2;
    }

    Bench::Peer flooder;
    QString error;
    if (!flooder.start(simPath, {QStringLiteral("--flood"), QString::number(bytesPerSecond)},
                       &error)) {
        print(QStringLiteral("FAILED: %1").arg(error));
        return 1;
    }
    QTemporaryDir settings;
    if (!settings.isValid() ||
        !Bench::writePortSettings(settings.path(), flooder.device(), &error)) {
        print(QStringLiteral("FAILED: %1").arg(error.isEmpty() ? "no scratch folder" : error));
        return 1;
    }
    Bench::BoxRecorder boxes;
    TForm1 form(nullptr, settings.path());
    form.show();
    // The window settles (first paint, fonts) before the figure is taken.
    Bench::waitFor([] { return false; }, 500);
    const qint64 before = peakResidentKiB();

    QElapsedTimer clock;
    clock.start();
    form.Button_Open->click();
    if (!form.ComPort->Connected()) {
        print(QStringLiteral("FAILED: the window did not open %1").arg(flooder.device()));
        return 1;
    }
    const int limitMs = int(qMin<qint64>(600000, 3 * 1000 * floodBytes / bytesPerSecond + 10000));
    const bool through =
        Bench::waitFor([&] { return form.Values.RxReceived() >= floodBytes; }, limitMs);
    const double seconds = double(clock.elapsed()) / 1000;
    const qint64 received = form.Values.RxReceived();
    const qint64 after = peakResidentKiB();
    form.Button_Open->click(); // Close

    const double grewMB = double(after - before) * 1024 / 1e6;
    print(QStringLiteral("Flood into the open window (korvu-sim --flood %1, MB = 10^6 bytes):")
              .arg(bytesPerSecond));
    print(QStringLiteral("  %1 MB received in %2 s (%3 MB/s); RxBuffer keeps %4 bytes, %5 "
                         "counted past it; boxes shown: %6")
              .arg(double(received) / 1e6, 0, 'f', 1)
              .arg(seconds, 0, 'f', 1)
              .arg(double(received) / 1e6 / seconds, 0, 'f', 1)
              .arg(form.Values.RxBuffer.size())
              .arg(form.Values.RxOverflow)
              .arg(boxes.texts.size()));
    const bool met = through && before > 0 && grewMB < 10;
    print(QStringLiteral("  peak resident before the port opened %1 MB, after the flood %2 MB: "
                         "grew %3 MB   goal < 10 MB: %4")
              .arg(double(before) * 1024 / 1e6, 0, 'f', 1)
              .arg(double(after) * 1024 / 1e6, 0, 'f', 1)
              .arg(grewMB, 0, 'f', 1)
              .arg(Bench::verdict(met)));
    if (!through)
        print(QStringLiteral("  FAILED: only %1 of %2 bytes arrived within %3 s")
                  .arg(received)
                  .arg(floodBytes)
                  .arg(limitMs / 1000));
    return met ? 0 : 1;
}
