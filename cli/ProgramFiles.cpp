/*
 * Loads programs and sources from files or standard input, saves programs, and checks whether an
 * output path can be used. All reading goes through load, and each caller then judges the size
 * against its own maximum. Failures found here are thrown as CliError, with FileError for file
 * system errors and BadProgram for unfit content, except in OutputFolderError, which returns an
 * errno value for its caller to word.
 */
#include "ProgramFiles.h"

#include "Assembler.h"
#include "CliError.h"
#include "Console.h"
#include "ProgramFile.h"
#include "ProgramSize.h"

#include <QFileInfo>

#include <cerrno>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Callers pass one byte more than they accept, so that input just over their maximum can be told
// from input that fits it.
ProgramFileContent load(const FileArg& file, qint64 limit) {
    if (file.isStandardStream()) {
        ProgramFileContent content{{}, 0};
        content.bytes = ReadStandardInput(limit, &content.size);
        return content;
    }
    try {
        return ReadProgramFileNative(file.native, limit);
    } catch (const EInOutError& error) {
        throw CliError(ExitCode::FileError, file.shownAsInput() + QStringLiteral(": ") +
                                                FileCause(error.ErrorCode(), file.native));
    }
}

// Every line that is not blank or a comment begins with a step number, and the whole reads back
// as steps.
bool isListing(const QByteArray& content) {
    // Stays false for empty or comment-only content, which is therefore not taken for a listing.
    bool anyStep = false;
    for (const QByteArray& line : content.split('\n')) {
        const qsizetype comment = line.indexOf(';');
        const QByteArray body = (comment < 0 ? line : line.left(comment)).trimmed();
        if (body.isEmpty())
            continue;
        // A step name such as "loop:" fails the digit test below, so only text whose steps all
        // bear numbers gets as far as the assembler.
        const qsizetype colon = body.indexOf(':');
        if (colon <= 0)
            return false;
        for (const char c : body.left(colon)) {
            if (c < '0' || c > '9')
                return false;
        }
        anyStep = true;
    }
    return anyStep && Assemble(content).diagnostics.isEmpty();
}

} // namespace

// The limit is the one for sources because a listing is longer than the program it stands for. The
// listing test comes before the program's size test, so a long listing gets the advice to assemble
// it and not the message that it is too large. Content above SourceLimit is not tested as a
// listing at all.
QByteArray LoadProgramNotListing(const FileArg& file) {
    const ProgramFileContent content = load(file, SourceLimit + 1);
    if (content.size > SourceLimit || !isListing(content.bytes)) {
        if (content.size > MaxProgramBytes)
            throw CliError(ExitCode::BadProgram,
                           TooLargeMessage(file.shownAsInput(), content.size));
        return content.bytes;
    }
    const QString source = file.isStandardStream() ? QStringLiteral("-") : ShownName(file.native);
    QString target = file.isStandardStream() ? QStringLiteral("prog") : source;
    const qsizetype dot = target.lastIndexOf(u'.');
    // Cuts the extension of the last path part only: "a.d/prog.txt" gives "a.d/prog", while
    // "a.d/prog" and ".txt" stay whole.
    if (dot > target.lastIndexOf(u'/') + 1)
        target.truncate(dot);
    throw CliError(ExitCode::BadProgram,
                   QStringLiteral("%1 is a listing, not a program: korvu asm %2 -o %3.kvu")
                       .arg(file.shownAsInput(), source, target));
}

QString TooLargeMessage(const QString& name, qint64 size) {
    return name + QStringLiteral(": program too large: %1 bytes, the calculator holds %2")
                      .arg(size)
                      .arg(MaxProgramBytes);
}

QByteArray LoadProgram(const FileArg& file) {
    const ProgramFileContent content = load(file, MaxProgramBytes + 1);
    if (content.size > MaxProgramBytes)
        throw CliError(ExitCode::BadProgram, TooLargeMessage(file.shownAsInput(), content.size));
    return content.bytes;
}

void SaveProgram(const FileArg& file, const QByteArray& bytes) {
    if (file.isStandardStream()) {
        WriteOut(bytes);
        return;
    }
    try {
        WriteProgramFileNative(file.native, bytes);
    } catch (const EInOutError& error) {
        throw CliError(ExitCode::FileError, file.shownAsOutput() + QStringLiteral(": ") +
                                                FileCause(error.ErrorCode(), file.native));
    }
}

void CheckProgramOutput(const FileArg& file) {
#ifdef Q_OS_UNIX
    if (file.isStandardStream())
        return;
    const auto refuse = [&file](int error) {
        throw CliError(ExitCode::FileError,
                       file.shownAsOutput() + QStringLiteral(": ") + FileCause(error, file.native));
    };
    if (const int error = OutputFolderError(FolderOfNative(file.native)))
        refuse(error);
    struct stat st {};
    // A file that does not exist yet passes, since stat fails for it; an existing folder of that
    // name is refused.
    if (::stat(file.native.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        refuse(EISDIR);
#else
    Q_UNUSED(file);
#endif
}

int OutputFolderError(const QByteArray& folder) {
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(folder.constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    // Making a file in a folder takes both write and search permission on the folder.
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return errno;
    return 0;
#else
    const QFileInfo info(QFile::decodeName(folder));
    if (!info.exists())
        return ENOENT;
    return info.isDir() ? 0 : ENOTDIR;
#endif
}

QByteArray LoadSource(const FileArg& file) {
    const ProgramFileContent content = load(file, SourceLimit + 1);
    if (content.size > SourceLimit)
        throw CliError(ExitCode::BadProgram,
                       file.shownAsInput() +
                           QStringLiteral(": more than %1 bytes, too large for a program source")
                               .arg(SourceLimit));
    return content.bytes;
}
