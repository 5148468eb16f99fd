/*
 * Runs the system's file steps and turns their error numbers into causes, with the path at hand
 * for FileErrorOf. The Try calls return that cause; SaveFile and ReadFile encode a text name, go
 * through the Try calls and throw the cause with the window's words.
 */
#include "storage/SafeFile.h"

#include "storage/FileCauses.h"
#include "storage/SafeFileSteps.h"

#include <QFile>
#include <QRandomGenerator>

#include <csignal>

namespace SafeFile {

// Only the last slash counts, so "a/b/" gives "a/b".
QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray TemporaryFileName() {
    // A 64-bit number has at most 13 digits in base 36, which keeps the name within 20 bytes.
    return QByteArrayLiteral(".korvu-") +
           QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

void IgnoreFileSizeSignal() {
#ifdef SIGXFSZ
    // Holds for the whole process, and only where the system has this signal.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

SystemError TrySaveFile(const QByteArray& path, const QByteArray& bytes, FileKinds kinds,
                        SaveStrategy* strategy) {
    return FileErrorOf(Steps::Save(path, bytes, kinds, strategy), path);
}

SystemError TryReadFile(const QByteArray& path, qint64 readLimit, FileKinds kinds,
                        FileContent* content) {
    return FileErrorOf(Steps::Read(path, readLimit, kinds, content), path);
}

SystemError TryCreateFile(const QByteArray& path, const QByteArray& bytes) {
    return FileErrorOf(Steps::Create(path, bytes), path);
}

SaveStrategy SaveFile(const QString& path, const QByteArray& bytes, FileKinds kinds) {
    // The starting value equals ReplaceByRename, so it means nothing until the save has succeeded;
    // on an error it is never returned.
    SaveStrategy strategy{};
    if (const SystemError error = TrySaveFile(QFile::encodeName(path), bytes, kinds, &strategy))
        throw InOutError(error);
    return strategy;
}

FileContent ReadFile(const QString& path, qint64 readLimit, FileKinds kinds) {
    FileContent content{{}, 0};
    if (const SystemError error = TryReadFile(QFile::encodeName(path), readLimit, kinds, &content))
        throw InOutError(error);
    return content;
}

} // namespace SafeFile
