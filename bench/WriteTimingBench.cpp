/*
 * Drives the real window through Writes to a simulator process, alternating plain ones with ones
 * during which a context menu is open. The simulator starts first because the window is opened on
 * its device. Each round links with one button, writes with another, then takes the delay from the
 * simulator's log and compares the file it saved with the program sent. The log is consumed as it
 * is read, so it must be emptied just before each Write and read again after it.
 */
#include "bench/WriteTimingBench.h"

#include "app/TForm1.h"
#include "app/TStringGrid.h"
#include "bench/BenchSupport.h"
#include "bench/CycleBench.h"
#include "link/TComPort.h"
#include "program/HexCodec.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// A person keeps the menu open this long, from 200 ms into the wait.
constexpr int MenuOpensAtMs = 200;
constexpr int MenuHeldMs = 3000;

// The simulator's log line for the first program byte.
qint64 loggedDelay(QProcess& sim) {
    static const QRegularExpression line(QStringLiteral("program begins (\\d+) ms after Write"));
    // Reading takes the text out of the process's buffer, so a call sees only what was logged
    // since the last one. If several lines match, the last one counts; if none does, the result is
    // -1.
    const QString log = QString::fromLocal8Bit(sim.readAllStandardError());
    qint64 delay = -1;
    for (auto it = line.globalMatch(log); it.hasNext();)
        delay = it.next().captured(1).toLongLong();
    return delay;
}

} // namespace

// Returns false so that a caller can record the reason and leave in one statement.
bool WriteTimingBench::fail(const QString& why) {
    m_error = why;
    return false;
}

bool WriteTimingBench::run(int writes) {
    QTemporaryDir work;
    if (!work.isValid())
        return fail(QStringLiteral("no scratch folder"));
    const QString savedPath = work.filePath(QStringLiteral("saved.kvu"));
    Bench::Peer sim;
    QString error;
    if (!sim.start(m_simPath, {QStringLiteral("--verbose"), QStringLiteral("--save"), savedPath},
                   &error, true))
        return fail(error);
    // Collects the texts of message boxes during the whole run; they are checked once, after the
    // last round.
    Bench::BoxRecorder boxes;
    const std::unique_ptr<TForm1> window = Bench::openWindow(work.path(), sim.device(), &error);
    if (!window)
        return fail(error);
    TForm1& form = *window;
    const QByteArray program = CycleBench::program();

    // Even rounds are plain and odd ones hold the menu, so writes = 3 gives six runs, with the
    // menu in rounds 1, 3 and 5.
    for (int i = 0; i < 2 * writes; ++i) {
        const bool menuHeld = i % 2 == 1;
        // Every round sends the same program, so a file left from the round before would pass as
        // stored at once.
        QFile::remove(savedPath);
        form.Values.ProgramImage = program;
        form.Values.HexImage = StrToHex(program);
        form.Button1->click();
        if (!Bench::waitFor([&] { return form.Button4->isEnabled(); }, 5000))
            return fail(QStringLiteral("Connect made no link"));
        loggedDelay(sim.process()); // what came before this Write
        // A plain round has no menu to wait for and counts as done from the start.
        bool menuDone = !menuHeld;
        if (menuHeld) {
            // This timer is set before the Write click, so it can fire during the wait. The
            // closing timer is set before the event is sent: if the menu runs an event loop of its
            // own, sendEvent() returns only once the menu has closed, and the timer must fire
            // inside that loop.
            QTimer::singleShot(MenuOpensAtMs, &form, [&] {
                QTimer::singleShot(MenuHeldMs, &form, [] {
                    if (QWidget* menu = QApplication::activePopupWidget())
                        menu->close();
                });
                QWidget* viewport = form.StringGrid1->viewport();
                const QPoint at(20, 20);
                QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
                QApplication::sendEvent(viewport, &event);
                menuDone = true;
            });
        }
        form.Button4->click();
        Run run{menuHeld, -1, false};
        // The result is not checked: a program that has not arrived after 8200 ms is recorded as a
        // run with stored false and does not end the benchmark.
        Bench::waitFor(
            [&] {
                QFile file(savedPath);
                run.stored = file.open(QIODevice::ReadOnly) && file.readAll() == program;
                return run.stored && menuDone && !form.LinkCommandRunning();
            },
            MenuOpensAtMs + MenuHeldMs + 5000);
        // The log comes through a pipe from another process and may lag behind the saved file, so
        // it gets up to 200 ms more.
        sim.process().waitForReadyRead(200);
        run.delayMs = loggedDelay(sim.process());
        m_runs.append(run);
    }
    form.Button_Open->click();
    if (!boxes.texts.isEmpty())
        return fail(QStringLiteral("the window showed \"%1\"").arg(boxes.texts.join(u'|')));
    return true;
}
