#include "ProgramFiles.h"

#include "CliError.h"
#include "LinkCommands.h"
#include "ProgramFile.h"
#include "Step.h"

namespace {

template <typename F> auto onFile(const QString& path, F&& step) {
    try {
        return step();
    } catch (const EInOutError& error) {
        throw CliError(ExitCode::FileError, path + QStringLiteral(": ") + error.Message());
    }
}

} // namespace

QByteArray LoadProgram(const QString& path) {
    const ProgramFileContent file =
        onFile(path, [&] { return ReadProgramFile(path, MaxProgramBytes + 1); });
    if (file.size > MaxProgramBytes)
        throw CliError(ExitCode::BadProgram,
                       path + QStringLiteral(": %1: %2 bytes, the calculator holds %3")
                                  .arg(TooLargeNotice)
                                  .arg(file.size)
                                  .arg(MaxProgramBytes));
    return file.bytes;
}

void SaveProgram(const QString& path, const QByteArray& bytes) {
    onFile(path, [&] { WriteProgramFile(path, bytes); });
}

QByteArray LoadSource(const QString& path) {
    const ProgramFileContent file =
        onFile(path, [&] { return ReadProgramFile(path, SourceLimit + 1); });
    if (file.size > SourceLimit)
        throw CliError(ExitCode::BadProgram,
                       path + QStringLiteral(": more than %1 bytes, too large for a program source")
                                  .arg(SourceLimit));
    return file.bytes;
}
