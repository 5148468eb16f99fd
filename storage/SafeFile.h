#pragma once

#include "storage/EInOutError.h"
#include "storage/SystemCause.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Files read and saved safely: program files, listings, PDFs, the settings file, lock files and
// the system's small files, each by one routine. The name is opened first and the kernel follows
// its links, with its own rules for links in shared folders; all further work is done on the
// file that was opened, never on a name read from a link.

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

struct FileContent {
    QByteArray bytes; // the file's first bytes, at most the read limit
    qint64 size;      // the file's length in bytes; the count read when it has no fixed length
};

namespace SafeFile {

// Stores bytes as the whole content of the file, unchanged; a symbolic link keeps pointing at
// the saved file. Throws EInOutError in the window's words; a refused open of a link is
// "Dateizugriff verweigert".
SaveStrategy SaveFile(const QString& path, const QByteArray& bytes,
                      FileKinds kinds = FileKinds::AnyKind);

// Reads the file's bytes unchanged, but no more than readLimit of them, so that an oversized
// file is refused without being read whole. Throws EInOutError.
FileContent ReadFile(const QString& path, qint64 readLimit, FileKinds kinds = FileKinds::AnyKind);

// The two steps without the throw, for callers that tell their own message, on a name given as
// the system's own bytes, passed on unchanged, so that a name that is no valid text still names
// its own file. The cause is SystemCause::NotRegular for what kinds does not take.
SystemError TrySaveFile(const QByteArray& path, const QByteArray& bytes, FileKinds kinds,
                        SaveStrategy* strategy = nullptr);
SystemError TryReadFile(const QByteArray& path, qint64 readLimit, FileKinds kinds,
                        FileContent* content);

// A new file only: made under the name, where nothing may stand yet, and the bytes written into
// it (SaveStrategy::NewFile). A name that is taken already, by a file, a folder or a link, is
// refused (SystemCause::NameTaken) and left as it is; a failed write takes the new file away
// again.
SystemError TryCreateFile(const QByteArray& path, const QByteArray& bytes);

// Why folder cannot take new files: it is missing (FolderMissing), no folder (NotFolder), or
// may not be written; no cause when it can.
SystemError FolderRefusal(const QByteArray& folder);

// Why a file cannot be saved under path, told before anything is made for it: its folder's
// refusal, or IsFolder where path is a folder. Where the system tells only at the save, no cause.
SystemError OutputRefusal(const QByteArray& path);

// A file-size limit ends a process that writes past it, by default without a word; ignored, the
// write fails with its own error instead and the save is reported and undone like any other.
void IgnoreFileSizeSignal();

// The folder part of a system file name: "." for a bare name, "/" for a name in the root.
QByteArray FolderOf(const QByteArray& path);

// A name for a new file beside the one it will replace; hidden, and short enough for any folder
// in which the file's own name fits.
QByteArray TemporaryFileName();

} // namespace SafeFile
