/*
 * Sets up a SignalPipe for the signals that ask the program to end and passes its arrivals on as
 * the requested signal.
 */
#include "app/TerminationSignals.h"

#include "link/SignalPipe.h"

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent),
      m_pipe(new SignalPipe(SignalPipe::endRequests(), SignalPipe::Ignored::Catch, this)) {
    connect(m_pipe, &SignalPipe::arrived, this, &TerminationSignals::requested);
}

TerminationSignals::~TerminationSignals() = default;

bool TerminationSignals::isWatching() const {
    return m_pipe->isWatching();
}
