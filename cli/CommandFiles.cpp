/*
 * Moves program and source bytes between the commands and their files or the standard streams.
 * Both kinds of input pass through load(), which has ProgramFiles judge them and hands back an
 * outcome. The callers return the bytes for Loaded and turn the other outcomes into a CliError
 * that names the file.
 */
#include "cli/CommandFiles.h"

#include "cli/CliError.h"
#include "cli/Console.h"
#include "storage/ProgramFiles.h"

namespace {

[[noreturn]] void fileFailed(const QString& shown, const SystemError& error) {
    throw CliError(ExitCode::FileError, shown + QStringLiteral(": ") + CauseText(error));
}

// A file's bytes, or standard input's, read and judged by the front door's rules: a program's or
// a text's.
ProgramFiles::Load load(const FileArg& file, const ProgramFiles::Rules& rules, bool program) {
    if (!file.isStandardStream())
        return program ? ProgramFiles::LoadProgram(file.native, rules)
                       : ProgramFiles::LoadText(file.native, rules);
    FileContent content{{}, 0};
    // No more than bytesToRead() bytes are kept, but the size counts on past them, so the judging
    // can still see that the input was too long.
    content.bytes = ReadStandardInput(rules.bytesToRead(), &content.size);
    return program ? ProgramFiles::JudgeProgram(content, rules)
                   : ProgramFiles::JudgeText(content, rules);
}

} // namespace

QByteArray LoadProgramNotListing(const FileArg& file) {
    const ProgramFiles::Load program =
        load(file, {MaxProgramBytes, SourceLimit, FileKinds::AnyKind, true}, true);
    switch (program.outcome) {
    case ProgramFiles::Outcome::Loaded:
        return program.bytes;
    case ProgramFiles::Outcome::Failed:
        // fileFailed does not return, so this case cannot run on into the next one.
        fileFailed(file.shownAsInput(), program.error);
    case ProgramFiles::Outcome::TooLarge:
        throw CliError(ExitCode::BadProgram, TooLargeMessage(file.shownAsInput(), program.size));
    case ProgramFiles::Outcome::Listing:
        break;
    }
    // Only a listing gets here; the message offers the command that would assemble it, with a
    // target name made from the source's.
    const QString source = file.isStandardStream() ? QStringLiteral("-") : ShownName(file.native);
    QString target = file.isStandardStream() ? QStringLiteral("prog") : source;
    const qsizetype dot = target.lastIndexOf(u'.');
    // Cuts the extension only where the dot comes after the first character of the last path part:
    // "a/b.txt" becomes "a/b", while ".txt" and "a.d/prog" stay whole.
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

void SaveProgram(const FileArg& file, const QByteArray& bytes) {
    if (file.isStandardStream()) {
        WriteOut(bytes);
        return;
    }
    if (const SystemError error = ProgramFiles::SaveProgram(file.native, bytes))
        fileFailed(file.shownAsOutput(), error);
}

void CheckProgramOutput(const FileArg& file) {
    // Standard output has no folder to check; a failure there shows when WriteOut writes.
    if (file.isStandardStream())
        return;
    if (const SystemError refusal = ProgramFiles::OutputRefusal(file.native))
        fileFailed(file.shownAsOutput(), refusal);
}

QByteArray LoadSource(const FileArg& file) {
    const ProgramFiles::Load source =
        load(file, {SourceLimit, SourceLimit, FileKinds::AnyKind, false}, false);
    if (source.outcome == ProgramFiles::Outcome::Failed)
        fileFailed(file.shownAsInput(), source.error);
    if (source.outcome != ProgramFiles::Outcome::Loaded)
        throw CliError(ExitCode::BadProgram,
                       file.shownAsInput() +
                           QStringLiteral(": more than %1 bytes, too large for a program source")
                               .arg(SourceLimit));
    return source.bytes;
}
