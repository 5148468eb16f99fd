/*
 * Turns system errors and port failures into the short texts that messages are built from. A known
 * cause has a fixed phrase, and the rest fall back on the system's own text for the error code. A
 * port failure is told as the step that failed, followed by the best reason at hand: the diagnosis
 * if it found a problem, else the error number. Names given to the user go through one function
 * that makes them printable.
 */
#include "cli/Causes.h"

#include "link/EComPort.h"
#include "link/PortDiagnosis.h"
#include "program/PrintableBytes.h"

#include <QFile>

QString CauseText(const SystemError& error) {
    switch (error.cause) {
    case SystemCause::DanglingLink:
        return QStringLiteral("not writing through a link that points nowhere");
    // An empty name gets the same words as a file that does not exist.
    case SystemCause::NotFound:
    case SystemCause::EmptyName:
        return QStringLiteral("no such file");
    case SystemCause::FolderMissing:
        return QStringLiteral("no such folder");
    case SystemCause::NotFolder:
        return QStringLiteral("a part of the path is no folder");
    case SystemCause::IsFolder:
        return QStringLiteral("is a folder");
    case SystemCause::AccessDenied:
        return QStringLiteral("permission denied");
    case SystemCause::ReadOnly:
        return QStringLiteral("read-only file system");
    case SystemCause::DiskFull:
        return QStringLiteral("no space left on the device");
    case SystemCause::TooLarge:
        return QStringLiteral("file too large");
    case SystemCause::NameTooLong:
        return QStringLiteral("name too long");
    case SystemCause::LinkLoop:
        return QStringLiteral("too many levels of symbolic links");
    case SystemCause::TooManyOpen:
        return QStringLiteral("too many open files");
    case SystemCause::Closed:
        return QStringLiteral("closed");
    case SystemCause::ReaderGone:
        return QStringLiteral("the reader has gone");
    // An output is opened without waiting: a pipe that nobody reads says so at once.
    case SystemCause::NoPipeReader:
        return QStringLiteral("the pipe has no reader");
    case SystemCause::InputOutput:
        return QStringLiteral("input/output error");
    case SystemCause::Busy:
        return QStringLiteral("in use by another program");
    case SystemCause::TimedOut:
        return QStringLiteral("timed out");
    case SystemCause::NoDevice:
        return QStringLiteral("no such device");
    // These causes have no phrase here and take the system's text below. They are listed instead
    // of covered by a default, so a compiler that checks enum switches can point out a cause added
    // later.
    case SystemCause::None:
    case SystemCause::NotRegular:
    case SystemCause::BadName:
    case SystemCause::NameTaken:
    case SystemCause::Other:
        break;
    }
    // The text usually follows a colon in the middle of a line, hence the small first letter. The
    // test for empty is needed because text[0] must exist.
    QString text = SystemText(error.code);
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

// Rewords the causes that read differently when the path was meant to be a folder. They must be
// tested first, since CauseText() would say "no such file" for a path that is not found.
QString FolderCauseText(const SystemError& error) {
    if (error.missing())
        return QStringLiteral("no such folder");
    if (error.cause == SystemCause::NotFolder)
        return QStringLiteral("is no folder");
    return CauseText(error);
}

// A port that is not open is answered before any diagnosis is made, as its state would add nothing
// to the message.
QString PortCause(const QString& port, const EComPort& failure) {
    if (failure.Step() == EComPort::Failed::NotOpen)
        return QStringLiteral("the port has been closed");
    return PortCause(failure, PortDiagnosis::Diagnose(port, failure));
}

// Works from a diagnosis the caller already has. With brief set, the explanation on the second
// line is left out, but the lock file line of a port held by a running process stays.
QString PortCause(const EComPort& failure, const PortDiagnosis& diagnosis, bool brief) {
    QString step;
    switch (failure.Step()) {
    case EComPort::Failed::Open:
        step = QStringLiteral("cannot open");
        break;
    case EComPort::Failed::Configure:
        step = QStringLiteral("the port refuses the line settings");
        break;
    case EComPort::Failed::Write:
        step = QStringLiteral("sending failed");
        break;
    case EComPort::Failed::Read:
        step = QStringLiteral("the line failed");
        break;
    // This returns at once: the phrase is complete, and no reason is appended to it.
    case EComPort::Failed::NotOpen:
        return QStringLiteral("the port has been closed");
    }
    // What the system shows says more than its error number; the number stands where nothing
    // more is to be seen.
    // A running holder is named first: nothing was opened, the port is its.
    if (diagnosis.problem() == PortDiagnosis::Problem::LockedByProcess)
        return diagnosis.summary() + QStringLiteral("\n  Its lock file %1 stays until it ends.")
                                         .arg(ShownName(QFile::encodeName(diagnosis.lock()->file)));
    // The summary follows the step on the same line, as in "cannot open: ...", and the explanation
    // is indented by two spaces on the next.
    if (diagnosis.problem() != PortDiagnosis::Problem::None)
        return step + QStringLiteral(": ") + diagnosis.summary() +
               (brief ? QString() : QStringLiteral("\n  ") + diagnosis.explanation());
    // An error number of 0 means the system gave no reason, so the step then stands alone.
    if (failure.SystemError() != 0)
        return step + QStringLiteral(": ") + CauseText(SystemErrorOf(failure.SystemError()));
    return step;
}

QString ShownName(const QByteArray& nativeName) {
    return PrintableName(nativeName);
}

// The port's name is turned back into file name bytes first, so that it is shown by the same rules
// as any other name.
QString ShownPort(const QString& port) {
    return ShownName(QFile::encodeName(port));
}
