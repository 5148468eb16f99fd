#pragma once

#include "FileCauses.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Program files and the settings file, read and saved by one routine each. The name is opened
// first and the kernel follows its links, with its own rules for links in shared folders; all
// further work is done on the file that was opened, never on a name read from a link.

// What a file name may stand for. The window takes plain files only and never waits in open():
// a pipe, a device or a socket is refused before anything is read or written (a link to a plain
// file is fine). korvu also reads pipes and devices (process substitution), and writes into
// them, but never waits for a pipe's reader when it opens an output.
enum class FileKinds { RegularOnly, AnyKind };

// How a save reached the disk.
enum class SaveStrategy {
    // The bytes went to a new file beside the opened one, which then took its place with the
    // old file's mode and owner: until then the old content stays whole, and for good when the
    // save fails. Other hard links keep the old content.
    ReplaceByRename,
    // The folder takes no new file, or lets only the file's owner replace it (the sticky bit),
    // but the file itself may be written: it is overwritten in place. Nothing is cut before the
    // new bytes are written, so a failure keeps the old length and as many old bytes as it can;
    // at the end the file is cut to the new length. Other hard links see the new content.
    InPlace,
    // A new name: the file is made there and written.
    NewFile,
    // A pipe or device takes the bytes itself.
    Stream,
};

struct ProgramFileContent {
    QByteArray bytes; // the file's first bytes, at most the read limit
    qint64 size;      // the file's length in bytes; the count read when it has no fixed length
};

// Stores bytes as the whole content of the file, unchanged; a symbolic link keeps pointing at
// the saved file. Throws EInOutError; a refused open of a link is "Dateizugriff verweigert".
SaveStrategy WriteProgramFile(const QString& path, const QByteArray& bytes,
                              FileKinds kinds = FileKinds::AnyKind);

// Reads the file's bytes unchanged, but no more than readLimit of them, so that an oversized
// file is refused without being read whole. Throws EInOutError.
ProgramFileContent ReadProgramFile(const QString& path, qint64 readLimit,
                                   FileKinds kinds = FileKinds::AnyKind);

// The same for a name given as the system's own bytes, passed on unchanged, so that a name that
// is no valid text still names its own file.
SaveStrategy WriteProgramFileNative(const QByteArray& path, const QByteArray& bytes,
                                    FileKinds kinds = FileKinds::AnyKind);
ProgramFileContent ReadProgramFileNative(const QByteArray& path, qint64 readLimit,
                                         FileKinds kinds = FileKinds::AnyKind);

// The two steps without the throw, for callers that tell their own message: 0 or the system's
// error number (NotRegularFileError for what kinds does not take).
int TrySaveFile(const QByteArray& path, const QByteArray& bytes, FileKinds kinds,
                SaveStrategy* strategy = nullptr);
int TryReadFile(const QByteArray& path, qint64 readLimit, FileKinds kinds,
                ProgramFileContent* content);

// A new file only: made under the name, where nothing may stand yet, and the bytes written into
// it (SaveStrategy::NewFile). A name that is taken already, by a file, a folder or a link, is
// refused and left as it is; a failed write takes the new file away again. 0 or the system's
// error number.
int TryCreateFile(const QByteArray& path, const QByteArray& bytes);
// The system's answer to TryCreateFile for a name that is taken.
bool IsNameTaken(int error);

// A file-size limit ends a process that writes past it, by default without a word; ignored, the
// write fails with its own error instead and the save is reported and undone like any other.
void IgnoreFileSizeSignal();

// The folder part of a system file name: "." for a bare name, "/" for a name in the root.
QByteArray FolderOfNative(const QByteArray& path);

// A name for a new file beside the one it will replace; hidden, and short enough for any folder
// in which the file's own name fits.
QByteArray TemporaryFileName();
