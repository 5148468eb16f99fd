/*
 * Puts throwing calls on top of steps that return an error number: a text name is encoded to the
 * system's bytes, the native call runs the step, and any number but 0 becomes an exception. Beside
 * them stand helpers that name a temporary file and find a path's folder. IgnoreFileSizeSignal
 * affects only writes made after it.
 */
#include "ProgramFile.h"

#include <QFile>
#include <QRandomGenerator>

#include <csignal>

QByteArray FolderOfNative(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    // For "/a" the part before the slash would be empty, so the root is named outright; "a/b"
    // gives "a".
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray TemporaryFileName() {
    return QByteArrayLiteral(".korvu-") +
           QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

void IgnoreFileSizeSignal() {
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

SaveStrategy WriteProgramFile(const QString& path, const QByteArray& bytes, FileKinds kinds) {
    return WriteProgramFileNative(QFile::encodeName(path), bytes, kinds);
}

ProgramFileContent ReadProgramFile(const QString& path, qint64 readLimit, FileKinds kinds) {
    return ReadProgramFileNative(QFile::encodeName(path), readLimit, kinds);
}

SaveStrategy WriteProgramFileNative(const QByteArray& path, const QByteArray& bytes,
                                    FileKinds kinds) {
    SaveStrategy strategy{};
    if (const int error = TrySaveFile(path, bytes, kinds, &strategy))
        throw InOutError(error, QFile::decodeName(path));
    return strategy;
}

ProgramFileContent ReadProgramFileNative(const QByteArray& path, qint64 readLimit,
                                         FileKinds kinds) {
    ProgramFileContent content{{}, 0};
    if (const int error = TryReadFile(path, readLimit, kinds, &content))
        throw InOutError(error, QFile::decodeName(path));
    return content;
}
