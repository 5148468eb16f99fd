/*
 * Drives the real window through Connect, Read and Write against a simulator in another process
 * and records the CPU and wall time of each cycle. The simulator is given a known 200-byte program
 * as a file, and run() compares both the window's image after Read and the simulator's saved file
 * after Write with those same bytes. A cycle enters m_runs only once its checks have passed; the
 * first failure ends the run with its reason in m_error. Both clocks are read before the saved
 * file is polled for, so the polling is not counted.
 */
#include "bench/CycleBench.h"

#include "app/MessageBoxes.h"
#include "app/TForm1.h"
#include "bench/BenchSupport.h"
#include "link/LinkCommands.h"
#include "link/TComPort.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <exception>

int CycleBench::waitsMs() {
    return LinkCommands::ConnectWaitMs + LinkCommands::ReadWaitMs + LinkCommands::WriteWaitMs;
}

QByteArray CycleBench::program() {
    QByteArray bytes;
    // 151 is odd, so the values repeat only after 256 steps and all 200 bytes differ (7, 158, 53,
    // ...): a lost or swapped byte shows in the comparison.
    for (int i = 0; i < 200; ++i)
        bytes.append(char((i * 151 + 7) & 0xFF));
    return bytes;
}

bool CycleBench::fail(const QString& why) {
    m_error = why;
    return false;
}

bool CycleBench::run(int cycles) {
    QTemporaryDir work;
    if (!work.isValid())
        return fail(QStringLiteral("no scratch folder"));
    const QString programPath = work.filePath(QStringLiteral("program.kvu"));
    const QString savedPath = work.filePath(QStringLiteral("saved.kvu"));
    {
        // The block closes the file, and so flushes it, before the simulator is started with its
        // path.
        QFile file(programPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(program()) != program().size())
            return fail(QStringLiteral("cannot write %1").arg(programPath));
    }

    Bench::Peer sim;
    QString error;
    if (!sim.start(m_simPath,
                   {QStringLiteral("--program"), programPath, QStringLiteral("--save"), savedPath},
                   &error))
        return fail(error);
    Bench::BoxRecorder boxes;
    const std::unique_ptr<TForm1> window = Bench::openWindow(work.path(), sim.device(), &error);
    if (!window)
        return fail(error);
    TForm1& form = *window;
    if (!form.Button1->isEnabled())
        return fail(QStringLiteral("Connect is not offered on %1").arg(sim.device()));
    // Let start-up work (first paints, the port's first events) finish outside the measurement.
    Bench::waitFor([] { return false; }, 300);

    const QByteArray expected = program();
    for (int cycle = 0; cycle < cycles; ++cycle) {
        // Each cycle writes the same bytes, so a file left from the previous cycle would pass for
        // this one's result.
        QFile::remove(savedPath);
        boxes.texts.clear();
        QElapsedTimer wall;
        const double cpuStart = Bench::processCpuMs();
        wall.start();
        try {
            // The reactions as the buttons call them. Read ends the link, so Write's button is
            // disabled by then: its reaction is called directly, as the cycle asks for one of each.
            // Sleeps until the command has ended: a polling wait would be counted as the
            // window's CPU.
            const auto ended = [&] {
                // A command that has already ended sends no further signal, and the loop below
                // would then sleep its full 10 seconds.
                if (!form.LinkCommandRunning())
                    return;
                QEventLoop loop;
                QObject::connect(&form, &TForm1::LinkCommandEnded, &loop, &QEventLoop::quit);
                // Bounds the wait. A timeout is not reported here; the checks on the labels, the
                // image or the saved file catch it.
                QTimer::singleShot(10000, &loop, &QEventLoop::quit);
                loop.exec();
            };
            form.Button1Click(form.Button1);
            ended();
            if (form.Label1->text() != QLatin1String("KORVU 1.0"))
                return fail(QStringLiteral("Connect: version \"%1\"").arg(form.Label1->text()));
            form.Button3Click(form.Button3);
            ended();
            if (form.Label4->text() != QLatin1String("100") || form.Values.ProgramImage != expected)
                return fail(QStringLiteral("Read: %1 steps").arg(form.Label4->text()));
            form.Button4Click(form.Button4);
            ended();
        } catch (const std::exception& e) {
            return fail(
                QStringLiteral("a reaction failed: %1").arg(QString::fromLocal8Bit(e.what())));
        }
        const double cpuMs = Bench::processCpuMs() - cpuStart;
        const double wallMs = double(wall.nsecsElapsed()) / 1e6;
        if (!boxes.texts.isEmpty())
            return fail(QStringLiteral("the window showed \"%1\"").arg(boxes.texts.join(u'|')));
        // The calculator stores the program once the line has been quiet for a while.
        QByteArray stored;
        // A missing or half-written file just compares unequal and is read again, for up to 5
        // seconds.
        Bench::waitFor(
            [&] {
                QFile file(savedPath);
                stored = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
                return stored == expected;
            },
            5000);
        if (stored != expected)
            return fail(QStringLiteral("Write: the calculator stored %1 bytes, not the program")
                            .arg(stored.size()));
        m_runs.append({cpuMs, wallMs});
    }
    form.Button_Open->click();
    return true;
}
