/*
 * Loads in two stages: the bytes are read up to one past the read limit, then a judge passed as a
 * function pointer turns them into an outcome. Programs are tested for being a listing first and
 * then share the length test with plain texts. Text names are encoded and take the same path as
 * native ones, and saves go straight to SafeFile.
 */
#include "storage/ProgramFiles.h"

#include "program/Assembler.h"

#include <QFile>

namespace ProgramFiles {

// The cheap look at each line comes first, so ordinary program bytes are mostly turned down before
// the assembler runs.
bool IsListing(const QByteArray& content) {
    bool anyStep = false;
    for (const QByteArray& line : content.split('\n')) {
        const qsizetype comment = line.indexOf(';');
        const QByteArray body = (comment < 0 ? line : line.left(comment)).trimmed();
        if (body.isEmpty())
            continue;
        const qsizetype colon = body.indexOf(':');
        // Covers both a missing colon (-1) and one with no number before it (0).
        if (colon <= 0)
            return false;
        for (const char c : body.left(colon)) {
            if (c < '0' || c > '9')
                return false;
        }
        anyStep = true;
    }
    // Without anyStep an empty file or one of comments alone could pass as a listing.
    return anyStep && Assemble(content).diagnostics.isEmpty();
}

Load JudgeText(const FileContent& content, const Rules& rules) {
    // Goes by the file's length, not by bytes, which may hold just its beginning.
    const bool tooLarge = content.size > rules.mostBytes;
    return {tooLarge ? Outcome::TooLarge : Outcome::Loaded, content.bytes, content.size, {}};
}

// The listing test comes before the length test: with mostBytes 100 and readLimit 1000, a listing
// of 400 bytes is Listing, not TooLarge.
Load JudgeProgram(const FileContent& content, const Rules& rules) {
    // Only a file read whole can be told a listing.
    if (rules.refuseListings && content.size <= rules.readLimit && IsListing(content.bytes))
        return {Outcome::Listing, content.bytes, content.size, {}};
    return JudgeText(content, rules);
}

namespace {

Load load(const QByteArray& nativeName, const Rules& rules,
          Load (*judge)(const FileContent&, const Rules&)) {
    FileContent content{{}, 0};
    // A failed read returns here, so its empty content is never judged as an empty program.
    if (const SystemError error =
            SafeFile::TryReadFile(nativeName, rules.bytesToRead(), rules.kinds, &content))
        return {Outcome::Failed, {}, 0, error};
    return judge(content, rules);
}

} // namespace

Load LoadProgram(const QByteArray& nativeName, const Rules& rules) {
    return load(nativeName, rules, JudgeProgram);
}

Load LoadProgram(const QString& name, const Rules& rules) {
    return LoadProgram(QFile::encodeName(name), rules);
}

Load LoadText(const QByteArray& nativeName, const Rules& rules) {
    return load(nativeName, rules, JudgeText);
}

Load LoadText(const QString& name, const Rules& rules) {
    return LoadText(QFile::encodeName(name), rules);
}

SystemError SaveProgram(const QByteArray& nativeName, const QByteArray& program, FileKinds kinds) {
    return SafeFile::TrySaveFile(nativeName, program, kinds);
}

SystemError SaveProgram(const QString& name, const QByteArray& program, FileKinds kinds) {
    return SaveProgram(QFile::encodeName(name), program, kinds);
}

SystemError SaveNewProgram(const QByteArray& nativeName, const QByteArray& program) {
    return SafeFile::TryCreateFile(nativeName, program);
}

SystemError OutputRefusal(const QByteArray& nativeName) {
    return SafeFile::OutputRefusal(nativeName);
}

SystemError FolderRefusal(const QByteArray& folder) {
    return SafeFile::FolderRefusal(folder);
}

} // namespace ProgramFiles
