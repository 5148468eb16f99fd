#include "link/TComPort.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QScopedValueRollback>
#include <QThread>
#include <cerrno>

namespace {

SerialPort::DataBits toQt(TDataBits bits) {
    switch (bits) {
    case dbFive:
        return SerialPort::Data5;
    case dbSix:
        return SerialPort::Data6;
    case dbSeven:
        return SerialPort::Data7;
    case dbEight:
        break;
    }
    return SerialPort::Data8;
}

SerialPort::StopBits toQt(TStopBits bits) {
    switch (bits) {
    case sbOne5StopBits:
        return SerialPort::OneAndHalfStop;
    case sbTwoStopBits:
        return SerialPort::TwoStop;
    case sbOneStopBit:
        break;
    }
    return SerialPort::OneStop;
}

SerialPort::Parity toQt(TParityBits parity) {
    switch (parity) {
    case prOdd:
        return SerialPort::OddParity;
    case prEven:
        return SerialPort::EvenParity;
    case prMark:
        return SerialPort::MarkParity;
    case prSpace:
        return SerialPort::SpaceParity;
    case prNone:
        break;
    }
    return SerialPort::NoParity;
}

// The handshakes the line can do: RTS/CTS or XON/XOFF. Any other combination runs without one.
SerialPort::FlowControl toQt(const TComFlowControl& flow) {
    if (flow.ControlRTS == rtsHandshake && flow.OutCTSFlow)
        return SerialPort::HardwareControl;
    if (flow.XonXoffOut && flow.XonXoffIn)
        return SerialPort::SoftwareControl;
    return SerialPort::NoFlowControl;
}

} // namespace

TComPort::TComPort(QObject* parent) : QObject(parent) {}

TComPort::~TComPort() {
    // The port is closed when the component goes; its after-close event still comes.
    Close();
}

bool TComPort::Connected() const {
    return m_serial && m_serial->isOpen();
}

void TComPort::SetBaudRate(TBaudRate rate) {
    m_settings.BaudRate = rate;
    if (Connected())
        applyLine();
}

void TComPort::SetFlowControl(TFlowControl mode) {
    m_settings.FlowControl.SetFlowControl(mode);
    if (Connected())
        applyLine();
}

void TComPort::ApplySettings(const Settings& settings) {
    const bool reopen = Connected() && settings.Port != m_settings.Port;
    if (reopen)
        Close();
    const bool wasOpen = Connected();
    m_settings = settings;
    if (reopen)
        Open();
    else if (wasOpen)
        applyLine();
}

void TComPort::Open() {
    if (Connected())
        return;
    // The lock is judged and made, named after the device itself, before anything is opened.
    DeviceLock lock = DeviceLock::Take(m_settings.Port);
    auto* serial = new SerialPort(this);
    serial->setPortName(lock.openName());
    DeviceLock::RunHook(DeviceLock::Moment::BeforeOpen);
    clearSystemError();
    if (!serial->open(QIODevice::ReadWrite)) {
        const int err = openError(*serial);
        delete serial;
        throw EComPort(EComPort::Failed::Open, err, m_settings.Port);
    }
    m_serial = serial;
    m_input.clear();
    try {
        lock.verifyOpened(*serial);
        applyLine();
    } catch (const EComPort&) {
        // A port whose settings the driver refuses, or that is not the device its lock was
        // judged for, is not left half-open.
        m_serial = nullptr;
        serial->close();
        delete serial;
        throw;
    }
    m_lock = std::move(lock);
    connect(serial, &SerialPort::readyRead, this, &TComPort::collectInput);
    connect(serial, &SerialPort::errorOccurred, this, &TComPort::onError);
    connect(serial, &SerialPort::bytesWritten, this, &TComPort::reportQueued);
    emit AfterOpen();
}

void TComPort::applyLine() {
    SerialPort* serial = m_serial;
    // Errors the driver raises while the line is being set are no failure of the line: the first
    // refused setting is reported once, below, and the port stays as it is.
    const QScopedValueRollback configuring(m_configuring, true);

    // Every setting the driver accepts is applied, also after one it refused.
    int refused = 0;
    const auto step = [&refused](const auto& apply) {
        clearSystemError();
        if (!apply() && refused == 0)
            refused = lastSystemError(refusedError());
    };
    step([&] { return serial->setBaudRate(BaudRateValue(m_settings.BaudRate)); });
    step([&] { return serial->setDataBits(toQt(m_settings.DataBits)); });
    step([&] { return serial->setParity(toQt(m_settings.Parity)); });
    step([&] {
        return serial->setStopBits(toQt(m_settings.StopBits)) && linesTake(m_settings.StopBits);
    });
    step([&] { return serial->setFlowControl(toQt(m_settings.FlowControl)); });
    step([&] { return restrictXonXoff(); });
    // DTR stays on while the port is open; RTS follows the flow-control mode unless the
    // handshake owns it.
    const TComFlowControl& flow = m_settings.FlowControl;
    step([&] { return setModemLine(ModemLine::DTR, flow.ControlDTR != dtrDisable); });
    if (toQt(flow) != SerialPort::HardwareControl)
        step([&] { return setModemLine(ModemLine::RTS, flow.ControlRTS == rtsEnable); });
    serial->clearError();
    if (refused != 0)
        throw EComPort(EComPort::Failed::Configure, refused, m_settings.Port);
}

void TComPort::Close() {
    if (!Connected())
        return;
    SerialPort* serial = m_serial;
    m_serial = nullptr;
    serial->disconnect(this);
    // Input nobody will read goes. Output is the calculator's: what the port still holds is
    // handed to the line once, and the close waits until the line has sent it.
    serial->clear(SerialPort::Input);
    serial->flush();
    const qint64 queued = outputQueued(serial);
    if (queued > 0 && !waitUntilSent(serial, QDeadlineTimer(lineMs(queued) + 1000))) {
        // A line that has not taken its bytes in their time and a second is held (flow control
        // that never releases it): the system's own close would wait for it far longer.
        serial->clear(SerialPort::Output);
    }
    serial->close();
    m_lock.reset();
    // Close may run inside the port object's own signal: let it go once that has returned.
    serial->deleteLater();
    m_input.clear();
    m_queued.clear();
    emit AfterClose();
}

qint64 TComPort::lineMs(qint64 bytes) const {
    // A frame is the start bit, the data bits, a parity bit if any and the stop bits.
    const qint64 frameBits = 1 + 5 + int(m_settings.DataBits) +
                             (m_settings.Parity == prNone ? 0 : 1) +
                             (m_settings.StopBits == sbOneStopBit ? 1 : 2);
    const qint64 rate = qMax<qint64>(1, BaudRateValue(m_settings.BaudRate));
    return (bytes * frameBits * 1000 + rate - 1) / rate;
}

bool TComPort::waitUntilSent(SerialPort* serial, QDeadlineTimer deadline) {
    // The line's own pace: a few milliseconds between looks cost nothing against a byte's time.
    constexpr int LookMs = 2;
    while (outputQueued(serial) > 0) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(qMin<qint64>(LookMs, qMax<qint64>(1, deadline.remainingTime())));
    }
    return true;
}

void TComPort::collectInput() {
    if (!m_serial)
        return;
    QByteArray arrived = m_serial->readAll();
    if (!arrived.isEmpty())
        emit BytesReceived(arrived);
    if (m_discardNull)
        arrived.replace(QByteArray(1, '\0'), QByteArray());
    m_input.append(arrived);
    if (m_inWrite) {
        // A blocking write reports nothing; the bytes wait for the next dispatch.
        if (!m_deliveryQueued) {
            m_deliveryQueued = true;
            QMetaObject::invokeMethod(this, &TComPort::deliverInput, Qt::QueuedConnection);
        }
        return;
    }
    deliverInput();
}

void TComPort::deliverInput() {
    m_deliveryQueued = false;
    if (m_inWrite || !Connected())
        return;
    if (!m_input.isEmpty())
        emit RxChar(int(m_input.size()));
}

QByteArray TComPort::ReadStr(int count) {
    if (!Connected())
        throw EComPort(EComPort::Failed::NotOpen, 0, m_settings.Port);
    const QByteArray taken = m_input.left(qMax(0, count));
    m_input.remove(0, taken.size());
    return taken;
}

int TComPort::WriteStr(const QByteArray& bytes) {
    if (!Connected())
        throw EComPort(EComPort::Failed::NotOpen, 0, m_settings.Port);
    if (bytes.isEmpty())
        return 0;
    SerialPort* serial = m_serial;
    const QScopedValueRollback inWrite(m_inWrite, true);

    QDeadlineTimer deadline(100LL * bytes.size() + 1000);
    clearSystemError();
    if (serial->write(bytes) != bytes.size())
        throw EComPort(EComPort::Failed::Write, lastSystemError(inputOutputError()),
                       m_settings.Port);
    // SerialPort only queues; push the bytes out here, without running the event loop.
    while (serial->bytesToWrite() > 0) {
        const qint64 left = deadline.remainingTime();
        clearSystemError();
        if (left <= 0 || !serial->waitForBytesWritten(int(left))) {
            const int err = serial->error() == SerialPort::TimeoutError || left <= 0
                                ? timedOutError()
                                : lastSystemError(inputOutputError());
            if (serial->error() == SerialPort::ResourceError) {
                // The device is gone: the port cannot be used again.
                Close();
            } else {
                // What the line did not take must not trickle out later.
                serial->clear(SerialPort::Output);
                serial->clearError();
            }
            throw EComPort(EComPort::Failed::Write, err, m_settings.Port);
        }
    }
    // Handed to the system is not yet on the line: a close now would cut the bytes off.
    if (!waitUntilSent(serial, QDeadlineTimer(lineMs(bytes.size()) + 1000))) {
        serial->clear(SerialPort::Output);
        throw EComPort(EComPort::Failed::Write, ETIMEDOUT, m_settings.Port);
    }
    emit BytesSent(bytes);
    return int(bytes.size());
}

void TComPort::QueueStr(const QByteArray& bytes) {
    if (!Connected())
        throw EComPort(EComPort::Failed::NotOpen, 0, m_settings.Port);
    clearSystemError();
    if (m_serial->write(bytes) != bytes.size())
        throw EComPort(EComPort::Failed::Write, lastSystemError(inputOutputError()),
                       m_settings.Port);
    m_queued.append(bytes);
}

qint64 TComPort::PendingOutput() const {
    return m_serial ? m_serial->bytesToWrite() : 0;
}

void TComPort::reportQueued(qint64 count) {
    // Queued bytes leave ahead of any later blocking write, which reports its own.
    const QByteArray sent = m_queued.left(count);
    m_queued.remove(0, sent.size());
    if (!sent.isEmpty())
        emit BytesSent(sent);
}

void TComPort::onError(SerialPort::SerialPortError error) {
    if (!m_serial || m_configuring || m_inWrite)
        return; // the caller reports it
    // Only a failure of the line itself ends the port: the device is gone, or reading or writing
    // failed. A vanished device would otherwise report the same failure over and over while still
    // claiming to be open.
    if (error != SerialPort::ResourceError && error != SerialPort::ReadError &&
        error != SerialPort::WriteError && error != SerialPort::DeviceNotFoundError)
        return;
    const int err = lineError(m_serial);
    const EComPort::Failed step =
        error == SerialPort::WriteError ? EComPort::Failed::Write : EComPort::Failed::Read;
    Close();
    const EComPort failure(step, err, m_settings.Port);
    QMetaObject::invokeMethod(
        this, [this, failure] { emit LineFailed(failure); }, Qt::QueuedConnection);
}
