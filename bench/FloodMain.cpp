// korvu-bench-flood: the window's memory while a device floods its open port. The real window
// runs in this process; korvu-sim --flood sends from another. Peak resident memory (VmHWM) is
// read before the port opens and once the flood has passed through the window. How promptly the
// window's loop answers meanwhile is taken from a 20 ms timer: how late its ticks came.
// --journal floods with the journal of the line open, which shows the bytes as they come.
//   korvu-bench-flood [--sim PATH/korvu-sim] [--megabytes N] [--rate BYTES_PER_SECOND] [--journal]

#include "app/Application.h"
#include "app/LineJournalWindow.h"
#include "app/TForm1.h"
#include "app/TStringGrid.h"
#include "bench/BenchSupport.h"
#include "link/LineJournal.h"
#include "link/TComPort.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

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

// How late the ticks of a timer come while the window's loop runs: a loop that is held up by
// work of its own shows as late ticks.
class LoopWatch {
public:
    static constexpr int TickMs = 20;
    LoopWatch() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(TickMs);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_late << qMax<qint64>(0, m_clock.restart() - TickMs); });
    }
    void start() {
        m_late.clear();
        m_clock.start();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    // The lateness that share of the ticks did not exceed; the longest for 1.
    qint64 lateMs(double share) const {
        if (m_late.isEmpty())
            return -1;
        QList<qint64> sorted = m_late;
        std::sort(sorted.begin(), sorted.end());
        return sorted.at(qMin(sorted.size() - 1, qsizetype(share * double(sorted.size()))));
    }
    qsizetype ticks() const { return m_late.size(); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    QList<qint64> m_late;
};

// The journal's window, opened as Ctrl+L opens it.
LineJournalWindow* openJournal(TForm1& form) {
    for (QAction* action : form.StringGrid1->actions()) {
        if (action->text() == QLatin1String("Leitungsprotokoll..."))
            action->trigger();
    }
    return form.findChild<LineJournalWindow*>();
}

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
    const QCommandLineOption journal(QStringLiteral("journal"),
                                     QStringLiteral("Flood with the journal of the line open."));
    parser.addOptions({sim, megabytes, rate, journal});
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
    const bool withJournal = parser.isSet(journal);
    LineJournalWindow* journalWindow = withJournal ? openJournal(form) : nullptr;
    if (withJournal && !journalWindow) {
        print(QStringLiteral("FAILED: the journal of the line did not open"));
        return 1;
    }
    auto* lineJournal = form.findChild<LineJournal*>();
    // The windows settle (first paint, fonts) before the figure is taken.
    Bench::waitFor([] { return false; }, 500);
    const qint64 before = peakResidentKiB();
    LoopWatch loop;
    loop.start();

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
    loop.stop();
    const qint64 linesMade = lineJournal->FormattedLines();
    // Once the flood has passed, the journal shows its end.
    const bool journalShowsEnd =
        !journalWindow ||
        Bench::waitFor(
            [&] { return journalWindow->Lines->toPlainText() + u'\n' == lineJournal->Text(); },
            2000);
    form.Button_Open->click(); // Close

    const double grewMB = double(after - before) * 1024 / 1e6;
    print(QStringLiteral("Flood into the open window%1 (korvu-sim --flood %2, MB = 10^6 bytes):")
              .arg(withJournal ? QStringLiteral(" with the journal of the line open") : QString())
              .arg(bytesPerSecond));
    print(QStringLiteral("  %1 MB received in %2 s (%3 MB/s); RxBuffer keeps %4 bytes, %5 "
                         "counted past it; boxes shown: %6")
              .arg(double(received) / 1e6, 0, 'f', 1)
              .arg(seconds, 0, 'f', 1)
              .arg(double(received) / 1e6 / seconds, 0, 'f', 1)
              .arg(form.Values.RxBuffer.size())
              .arg(form.Values.RxOverflow)
              .arg(boxes.texts.size()));
    print(QStringLiteral("  the window's loop: %1 ticks of a %2 ms timer; late by at most %3 ms in "
                         "99 of 100, %4 ms at the longest   goal < 100 ms in 99 of 100: %5")
              .arg(loop.ticks())
              .arg(LoopWatch::TickMs)
              .arg(loop.lateMs(0.99))
              .arg(loop.lateMs(1))
              .arg(Bench::verdict(loop.lateMs(0.99) >= 0 && loop.lateMs(0.99) < 100)));
    print(QStringLiteral("  journal: %1 lines made during the flood, %2 characters kept; its "
                         "window shows the end: %3")
              .arg(linesMade)
              .arg(lineJournal->Text().size())
              .arg(journalWindow ? (journalShowsEnd ? QStringLiteral("yes") : QStringLiteral("NO"))
                                 : QStringLiteral("(not open)")));
    const bool met = through && before > 0 && grewMB < 10 && journalShowsEnd &&
                     loop.lateMs(0.99) >= 0 && loop.lateMs(0.99) < 100;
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
