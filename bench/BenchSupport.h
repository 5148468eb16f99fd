#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TForm1;

// Small helpers the link benchmarks share.
namespace Bench {

// CPU time of this whole process (all threads, user and system), in milliseconds.
double processCpuMs();

// The median of the values; 0 for none.
double median(QList<double> values);

// Dispatches events until the condition holds or the time is up; returns the condition.
bool waitFor(const std::function<bool()>& condition, int timeoutMs);

// Writes the terminal.ini the commander reads beside its executable, naming the port.
bool writePortSettings(const QString& folder, const QString& device, QString* error);

// The window with its settings in folder, set to the device, shown and opened with its Open
// button as a person would; null with why where the settings cannot be written or the port does
// not open.
std::unique_ptr<TForm1> openWindow(const QString& folder, const QString& device, QString* error);

// The --sim option of every link benchmark, and the simulator it names: by default the one built
// beside the benchmarks.
QCommandLineOption simOption();
QString simulatorPath(const QCommandLineParser& parser, const QCommandLineOption& option);

// One line on stdout, at once: the figures show while the next ones are measured.
void print(const QString& line);

// One line of a result table, with the goal judged.
QString verdict(bool met);

// A calculator in another process that prints its device as its first line. It is stopped when
// this object goes: its input is closed, then it is asked to end, then killed.
class Peer {
public:
    Peer() = default;
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    ~Peer();

    // Starts the program and waits for its device; false with a reason when either fails. Its
    // messages go to this process's stderr unless readMessages keeps them for process().
    bool start(const QString& program, const QStringList& arguments, QString* error,
               bool readMessages = false);
    QString device() const { return m_device; }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    QString m_device;
};

// Collects the texts of the boxes the window shows, instead of showing them, while it lives.
class BoxRecorder {
public:
    BoxRecorder();
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;
    ~BoxRecorder();
    QStringList texts;
};

} // namespace Bench
