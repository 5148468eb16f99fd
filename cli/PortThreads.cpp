/*
 * Runs one job per port in parallel threads while the calling thread waits in an event loop. Each
 * thread fills only its own entry of the outcomes, with the exceptions caught there turned into an
 * exit code and a message, and the caller gets the list after all threads are joined.
 */
#include "cli/PortThreads.h"

#include "cli/Causes.h"
#include "cli/CliError.h"
#include "cli/Progress.h"
#include "cli/StopSignals.h"

#include <QEventLoop>
#include <QThread>

#include <exception>
#include <memory>
#include <vector>

QList<PortOutcome> RunOnPorts(const QList<PortOptions>& ports,
                              const std::function<void(qsizetype index, LinkSession&)>& job) {
    QList<PortOutcome> outcomes(ports.size());
    // Stop signals are taken on this thread; the sessions' guards on the port threads join it
    // and go before it.
    const StopGuard takenHere([] {});
    QEventLoop allEnded;
    qsizetype running = ports.size();
    std::vector<std::unique_ptr<QThread>> threads;
    for (qsizetype index = 0; index < ports.size(); ++index) {
        PortOutcome* outcome = &outcomes[index];
        const PortOptions* options = &ports[index];
        threads.emplace_back(QThread::create([&job, index, outcome, options] {
            const auto fail = [outcome](ExitCode code, const QString& message) {
                outcome->code = code;
                outcome->failure = message;
            };
            // An exception that left the thread's function would end the whole program, not just
            // this port's transfer.
            try {
                // Several ports share the terminal: no status line.
                Progress quiet(false);
                LinkSession session(*options, quiet);
                session.open();
                job(index, session);
            } catch (const CliError& error) {
                fail(error.Code(), error.Message());
            } catch (const Exception& error) {
                fail(ExitCode::Failure, error.Message());
            } catch (const std::exception& error) {
                fail(ExitCode::Failure, QString::fromLocal8Bit(error.what()));
            }
        }));
        // The loop object lives on the calling thread, so each finished signal is queued to it and
        // the count changes on that thread alone, without a lock.
        QObject::connect(threads.back().get(), &QThread::finished, &allEnded, [&] {
            if (--running == 0)
                allEnded.quit();
        });
    }
    for (const auto& thread : threads)
        thread->start();
    // With no ports, no signal would come to end the loop.
    if (running > 0)
        allEnded.exec();
    // The finished signal comes shortly before a thread has really ended, and a QThread must not
    // be destroyed while it still runs.
    for (const auto& thread : threads)
        thread->wait();
    return outcomes;
}

QString PortFailureText(const PortOptions& port, const PortOutcome& outcome) {
    const QString named = ShownPort(port.port) + QStringLiteral(": ");
    return outcome.failure.startsWith(named) ? outcome.failure : named + outcome.failure;
}
