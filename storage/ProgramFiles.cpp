#include "ProgramFiles.h"

#include "Assembler.h"

#include <QFile>

namespace ProgramFiles {

bool IsListing(const QByteArray& content) {
    bool anyStep = false;
    for (const QByteArray& line : content.split('\n')) {
        const qsizetype comment = line.indexOf(';');
        const QByteArray body = (comment < 0 ? line : line.left(comment)).trimmed();
        if (body.isEmpty())
            continue;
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

Load Judge(const FileContent& content, const Rules& rules) {
    Load load{Outcome::Loaded, content.bytes, content.size, {}};
    // Only a file read whole can be told a listing.
    if (rules.refuseListings && content.size <= rules.readLimit && IsListing(content.bytes))
        load.outcome = Outcome::Listing;
    else if (content.size > rules.mostBytes)
        load.outcome = Outcome::TooLarge;
    return load;
}

Load LoadProgram(const QByteArray& nativeName, const Rules& rules) {
    FileContent content{{}, 0};
    if (const SystemError error =
            SafeFile::TryReadFile(nativeName, rules.bytesToRead(), rules.kinds, &content))
        return {Outcome::Failed, {}, 0, error};
    return Judge(content, rules);
}

Load LoadProgram(const QString& name, const Rules& rules) {
    return LoadProgram(QFile::encodeName(name), rules);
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
