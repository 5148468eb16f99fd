/*
 * Measures how the commander window takes in BurstBytes sent at once without a command asking for
 * them. run starts m_selfPath as the sender process and opens a real window on the device it
 * prints; runSender is the sending side, which answers each "go" line with the payload. Both sides
 * build that payload for themselves from the same fixed seed, so the received bytes can be
 * compared without a second channel. Each burst opens the port, measures, stores a Run and closes
 * the port again.
 */
#include "bench/BurstBench.h"

#include "app/MessageBoxes.h"
#include "app/TForm1.h"
#include "bench/BenchSupport.h"
#include "link/LinkCommands.h"
#include "link/TComPort.h"
#include "sim/KorvuSimulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

QByteArray BurstBench::payload() {
    QByteArray bytes(BurstBytes, Qt::Uninitialized);
    // The seed must not be zero, since the shifts and XORs would then yield only zeros.
    quint32 state = 2463534242u; // xorshift32
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = char(state >> 24);
    }
    // Make sure every value is there, whatever the generator gave.
    for (int value = 0; value < 256; ++value)
        bytes[value * 4096] = char(value);
    return bytes;
}

int BurstBench::runSender() {
    KorvuSimulator sim;
    QString error;
    if (!sim.openPty(&error)) {
        std::fprintf(stderr, "burst sender: %s\n", qPrintable(error));
        return 1;
    }
    const QByteArray bytes = payload();
    std::printf("%s\n", qPrintable(sim.deviceName()));
    // Standard output is a pipe here and would be buffered; unflushed, the name would not reach
    // Peer::start before its wait runs out.
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // 0 is end of input, which comes when Peer closes the write channel; a read error ends the
        // sender too.
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        // A read may bring several lines or part of one: "go\ngo\n" sends twice, while a lone "g"
        // waits in pending for the rest.
        while ((end = pending.indexOf('\n')) >= 0) {
            if (pending.left(end).trimmed() == "go")
                sim.sendUnsolicited(bytes);
            pending.remove(0, end + 1);
        }
    });
    return QCoreApplication::exec();
}

bool BurstBench::fail(const QString& why) {
    m_error = why;
    return false;
}

// A failing burst ends the run; the figures of the bursts before it stay in m_runs.
bool BurstBench::run(int bursts) {
    Bench::Peer sender;
    QString error;
    if (!sender.start(m_selfPath, {QStringLiteral("--burst-sender")}, &error))
        return fail(error);
    const QString device = sender.device();

    QTemporaryDir settings;
    if (!settings.isValid() || !Bench::writePortSettings(settings.path(), device, &error))
        return fail(error.isEmpty() ? QStringLiteral("no scratch folder") : error);
    // Declared before the form, so it outlives the window and also catches boxes shown while the
    // window is torn down.
    Bench::BoxRecorder boxes;

    TForm1 form(nullptr, settings.path());
    form.show();
    Bench::waitFor([&] { return form.isVisible(); }, 2000);
    const QByteArray expected = payload();

    for (int burst = 0; burst < bursts; ++burst) {
        form.Button_Open->click(); // its after-open reaction empties RxBuffer and RxCount
        if (!form.ComPort->Connected())
            return fail(QStringLiteral("the window did not open %1").arg(device));
        // A condition that never holds turns waitFor into 100 ms of plain event dispatching, so
        // the opening settles before the clock starts.
        Bench::waitFor([] { return false; }, 100);

        QEventLoop loop;
        QElapsedTimer clock;
        double lastTick = 0, maxGap = 0, doneAt = -1;
        int events = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const double now = double(clock.nsecsElapsed()) / 1e6;
            // A blocked event loop delays the 10 ms tick: ticks at 20 and 65 ms make a gap of 45.
            maxGap = qMax(maxGap, now - lastTick);
            lastTick = now;
        });
        // Connected after the window's own receive reaction, so it runs once that has taken
        // the bytes in.
        const QMetaObject::Connection watch =
            QObject::connect(form.ComPort, &TComPort::RxChar, &loop, [&] {
                ++events;
                if (doneAt < 0 && form.Values.RxReceived() >= BurstBytes) {
                    doneAt = double(clock.nsecsElapsed()) / 1e6;
                    loop.quit();
                }
            });
        // On a timeout doneAt is still -1, which is how the check after the loop tells it from a
        // finished burst.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);

        const double cpuStart = Bench::processCpuMs();
        // The clock must run before the first tick or receive event reads it; "go" is written
        // last, so the time includes the request's way to the sender.
        clock.start();
        tick.start();
        sender.process().write("go\n");
        loop.exec();
        const double cpuMs = Bench::processCpuMs() - cpuStart;
        tick.stop();
        QObject::disconnect(watch);
        if (doneAt < 0)
            return fail(QStringLiteral("only %1 of %2 bytes arrived within 20 s")
                            .arg(form.Values.RxReceived())
                            .arg(BurstBytes));
        // Counts the stretch after the last tick, which no further tick would report.
        maxGap = qMax(maxGap, doneAt - lastTick);
        // Anything still arriving would be more than was sent.
        Bench::waitFor([] { return false; }, 200);

        Run run;
        run.ms = doneAt;
        run.cpuMs = cpuMs;
        run.maxGapMs = maxGap;
        run.events = events;
        run.received = form.Values.RxReceived();
        run.rxCount = form.Values.RxCount;
        // RxBuffer keeps the first bytes up to its cap and counts the rest.
        run.identical = form.Values.RxBuffer == expected.left(LinkCommands::RxBufferCap);
        m_runs.append(run);
        form.Button_Open->click(); // Close
    }
    // A box does not stop the bursts, but one shown at any point makes the whole run fail.
    if (!boxes.texts.isEmpty())
        return fail(QStringLiteral("the window showed \"%1\"").arg(boxes.texts.join(u'|')));
    return true;
}
