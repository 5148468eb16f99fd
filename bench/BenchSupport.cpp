/*
 * Gives the link benchmarks their shared footing: time figures, an event-dispatching wait, a
 * commander window opened on a chosen port, and a child process that plays the calculator. A Peer
 * is started first, because the device name it prints is what openWindow writes to the settings
 * before it builds the window. Functions that can fail return false or null and put the reason in
 * *error.
 */
#include "bench/BenchSupport.h"

#include "app/MessageBoxes.h"
#include "app/TForm1.h"
#include "link/TComPort.h"
#include "program/Exception.h"
#include "storage/PortSettingsFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace Bench {

double processCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    // 1 s and 250,000,000 ns give 1000 + 250 = 1250 ms.
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double median(QList<double> values) {
    if (values.isEmpty())
        return 0;
    // Sorts the by-value parameter, so the caller's list keeps its order.
    std::sort(values.begin(), values.end());
    const qsizetype mid = values.size() / 2;
    // 1, 2, 4, 9 give mid 2 and (2 + 4) / 2 = 3; with three values mid is 1, the middle one.
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // timeout of 0.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Keeps an idle wait from spinning, which would add to the CPU time being measured.
        QThread::msleep(1);
    }
    return true;
}

bool writePortSettings(const QString& folder, const QString& device, QString* error) {
    try {
        PortSettingsFile ini(folder);
        ini.Write({device, QStringLiteral("9600"), QStringLiteral("None")});
    } catch (const Exception& e) {
        *error = e.Message();
        return false;
    }
    return true;
}

std::unique_ptr<TForm1> openWindow(const QString& folder, const QString& device, QString* error) {
    if (!writePortSettings(folder, device, error))
        return nullptr;
    auto form = std::make_unique<TForm1>(nullptr, folder);
    form->show();
    waitFor([&] { return form->isVisible(); }, 2000);
    form->Button_Open->click();
    if (!form->ComPort->Connected()) {
        *error = QStringLiteral("the window did not open %1").arg(device);
        return nullptr;
    }
    return form;
}

void print(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString verdict(bool met) {
    return met ? QStringLiteral("met") : QStringLiteral("MISSED");
}

Peer::~Peer() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    // End of input lets a peer that reads its standard input finish by itself.
    m_process.closeWriteChannel();
    m_process.terminate();
    if (!m_process.waitForFinished(3000))
        m_process.kill();
}

bool Peer::start(const QString& program, const QStringList& arguments, QString* error,
                 bool readMessages) {
    m_process.setProcessChannelMode(readMessages ? QProcess::SeparateChannels
                                                 : QProcess::ForwardedErrorChannel);
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(5000)) {
        *error = QStringLiteral("cannot start %1").arg(program);
        return false;
    }
    // canReadLine holds only once a whole line has arrived, so the device name is never read in
    // part.
    if (!waitFor([&] { return m_process.canReadLine(); }, 5000)) {
        *error = QStringLiteral("%1 printed no device").arg(program);
        return false;
    }
    m_device = QString::fromLocal8Bit(m_process.readLine().trimmed());
    return true;
}

BoxRecorder::BoxRecorder() {
    // The hook captures this, so the destructor has to clear it before texts goes.
    SetBoxHook(EveryBox{[this](QMessageBox& box) { texts << box.text(); }});
}

BoxRecorder::~BoxRecorder() {
    SetBoxHook({});
}

QCommandLineOption simOption() {
    return QCommandLineOption(QStringLiteral("sim"), QStringLiteral("The korvu-sim program."),
                              QStringLiteral("PATH"));
}

QString simulatorPath(const QCommandLineParser& parser, const QCommandLineOption& option) {
    if (parser.isSet(option))
        return parser.value(option);
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("../sim/korvu-sim"));
}

} // namespace Bench
