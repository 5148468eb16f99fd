#include "link/SignalPipe.h"

// Windows has no signal that asks a program to end from outside in this way: a console's Ctrl-C
// and a closed window come as events of their own. Nothing is caught; the signals keep their usual
// handling.

QList<int> SignalPipe::endRequests() {
    return {};
}

int SignalPipe::lastCaught() {
    return 0;
}

void SignalPipe::wake() {}

SignalPipe::SignalPipe(const QList<int>& signalNumbers, Ignored ignored, QObject* parent)
    : QObject(parent), m_failure(Failure::NoSignals) {
    Q_UNUSED(signalNumbers);
    Q_UNUSED(ignored);
}

SignalPipe::~SignalPipe() = default;

void SignalPipe::readPipe() {}
