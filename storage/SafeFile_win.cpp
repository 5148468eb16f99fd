/*
 * Saves, creates and reads whole files through Win32 handles and answers with an error number, 0
 * being success. Save first opens an existing target to learn whether it takes writing, then
 * either streams into a device or pipe, or writes a temporary file in the same folder and moves it
 * over the target. Create writes directly under a name that must still be free, and Read gathers
 * bytes up to a limit and gives the length beside them. The handles have no owning type, so each
 * path that has opened one must close it before it returns.
 */
#include "storage/SafeFileSteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// Built on Windows only; it uses nothing beyond the plain Win32 file calls. Links are replaced
// rather than followed, and a new file takes the folder's default rights.

namespace {

// The pointer leads into the string's own storage, so it holds only while text lives unchanged;
// callers pass named strings, not temporaries.
const wchar_t* wide(const QString& text) {
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

DWORD writeAll(HANDLE file, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        // WriteFile counts in a DWORD, so larger content goes in pieces of at most 1 GiB: 2.5 GiB
        // takes at least three calls. The call may also take less than was offered, which is why
        // done grows by written and not by chunk.
        const DWORD chunk = DWORD(qMin<qsizetype>(bytes.size() - done, 1 << 30));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.constData() + done, chunk, &written, nullptr))
            return GetLastError();
        // A call that succeeds but takes nothing would otherwise repeat forever.
        if (written == 0)
            return ERROR_WRITE_FAULT;
        done += written;
    }
    return ERROR_SUCCESS;
}

bool isDisk(HANDLE file) {
    return GetFileType(file) == FILE_TYPE_DISK;
}

} // namespace

namespace SafeFile::Steps {

int Save(const QByteArray& path, const QByteArray& bytes, FileKinds kinds, SaveStrategy* strategy) {
    // Set before the first return, so that a refused save also leaves a defined value; only the
    // stream branch below changes it.
    if (strategy)
        *strategy = SaveStrategy::ReplaceByRename;
    if (path.isEmpty())
        return ERROR_PATH_NOT_FOUND;
    const QString target = QDir::toNativeSeparators(QFile::decodeName(path));
    if (GetFileAttributesW(wide(target)) != INVALID_FILE_ATTRIBUTES) {
        // Refuse what overwriting in place would refuse: a read-only file, a folder, a file
        // another program holds, and where only files are taken, a device or pipe.
        const HANDLE probe = CreateFileW(wide(target), GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE)
            return int(GetLastError());
        const bool disk = isDisk(probe);
        if (!disk && kinds == FileKinds::RegularOnly) {
            CloseHandle(probe);
            return NotRegularFileError;
        }
        // A device or pipe has no content to swap by a rename, so the bytes go straight through
        // the handle that was opened as the probe.
        if (!disk) {
            if (strategy)
                *strategy = SaveStrategy::Stream;
            DWORD error = writeAll(probe, bytes);
            if (!CloseHandle(probe) && error == ERROR_SUCCESS)
                error = GetLastError();
            return int(error);
        }
        // For a disk file the probe has only asked: OPEN_EXISTING cuts nothing, so the old content
        // is still whole here.
        CloseHandle(probe);
    }
    // The length of the folder part, separator included: 7 for C:\dir\a.txt, 2 for C:a.txt, and 0
    // for a bare a.txt, whose temporary file then lands in the current folder too. Staying in the
    // target's folder keeps the later move a rename within one volume.
    const qsizetype cut = qMax(target.lastIndexOf(u'\\'), target.lastIndexOf(u':')) + 1;
    QString temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = target.left(cut) + QString::fromLatin1(SafeFile::TemporaryFileName());
        file = CreateFileW(wide(temporary), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a taken name is worth another attempt; any other error would meet the next name as
        // well.
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return int(GetLastError());
    }
    if (file == INVALID_HANDLE_VALUE)
        return ERROR_FILE_EXISTS;
    DWORD error = writeAll(file, bytes);
    // Flushed before the move, so that the target's name does not pass to data still waiting in
    // the cache. Each later step runs only while error is clear, which keeps the first failure as
    // the answer.
    if (error == ERROR_SUCCESS && !FlushFileBuffers(file))
        error = GetLastError();
    // Closed on failure too, and before the move or the deletion: the handle shares nothing, so
    // both would fail while it is open.
    if (!CloseHandle(file) && error == ERROR_SUCCESS)
        error = GetLastError();
    if (error == ERROR_SUCCESS && !MoveFileExW(wide(temporary), wide(target),
                                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error != ERROR_SUCCESS)
        DeleteFileW(wide(temporary));
    return int(error);
}

int Create(const QByteArray& path, const QByteArray& bytes) {
    if (path.isEmpty())
        return ERROR_PATH_NOT_FOUND;
    const QString target = QDir::toNativeSeparators(QFile::decodeName(path));
    // CREATE_NEW fails when the name is taken, so an existing file is never touched.
    const HANDLE file = CreateFileW(wide(target), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return int(GetLastError());
    DWORD error = writeAll(file, bytes);
    if (error == ERROR_SUCCESS && !FlushFileBuffers(file))
        error = GetLastError();
    if (!CloseHandle(file) && error == ERROR_SUCCESS)
        error = GetLastError();
    // Reached only after CREATE_NEW succeeded, so what is deleted is the incomplete file made by
    // this call.
    if (error != ERROR_SUCCESS)
        DeleteFileW(wide(target));
    return int(error);
}

int Read(const QByteArray& path, qint64 readLimit, FileKinds kinds, FileContent* content) {
    *content = {{}, 0};
    const QString name = QDir::toNativeSeparators(QFile::decodeName(path));
    const HANDLE file = CreateFileW(wide(name), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return int(GetLastError());
    LARGE_INTEGER length{};
    // A disk file whose length cannot be told counts as no disk file, and is refused where only
    // regular files are taken.
    const bool disk = isDisk(file) && GetFileSizeEx(file, &length);
    if (!disk && kinds == FileKinds::RegularOnly) {
        CloseHandle(file);
        return NotRegularFileError;
    }
    const qint64 limit = qMax<qint64>(readLimit, 0);

    // One byte more than the length leaves room for the read that finds the end. A 10-byte file
    // with limit 100 gets 11 bytes: the first read can give 10, the next gives 0 and sets atEnd.
    // With limit 4 the loop stops after 4 bytes without having seen the end.
    QByteArray bytes(qsizetype(qMin(limit, disk ? length.QuadPart + 1 : 64 * 1024)),
                     Qt::Uninitialized);
    qint64 got = 0;
    bool atEnd = false;
    DWORD error = ERROR_SUCCESS;
    while (error == ERROR_SUCCESS && !atEnd && got < limit) {
        // Full before the end, as with a pipe or a file that has grown. The size is not zero here,
        // since the loop runs only for a positive limit, so doubling makes room.
        if (got == bytes.size())
            bytes.resize(qsizetype(qMin(limit, 2 * got)));
        const DWORD chunk = DWORD(qMin<qint64>(bytes.size() - got, 1 << 30));
        DWORD n = 0;
        if (!::ReadFile(file, bytes.data() + got, chunk, &n, nullptr))
            error = GetLastError();
        if (error == ERROR_BROKEN_PIPE)
            error = ERROR_SUCCESS; // a pipe's writer has gone: its end
        atEnd = n == 0;
        got += n;
    }
    bytes.truncate(qsizetype(got));
    if (!CloseHandle(file) && error == ERROR_SUCCESS)
        error = GetLastError();
    if (error != ERROR_SUCCESS)
        return int(error);
    // A disk file stopped at the limit reports its full length, so the caller can tell that bytes
    // are missing: 10 bytes read with limit 4 give 4 bytes and size 10.
    const qint64 size = disk && !atEnd ? qMax<qint64>(length.QuadPart, got) : got;
    *content = {bytes, size};
    return 0;
}

} // namespace SafeFile::Steps

namespace SafeFile {

// Judges only whether the folder exists and is one; its access rights are not asked.
SystemError FolderRefusal(const QByteArray& folder) {
    const QFileInfo info(QFile::decodeName(folder));
    if (!info.exists())
        return {SystemCause::FolderMissing, ERROR_PATH_NOT_FOUND};
    if (!info.isDir())
        return {SystemCause::NotFolder, ERROR_DIRECTORY};
    return {};
}

// Windows tells at the save.
SystemError OutputRefusal(const QByteArray&) {
    return {};
}

} // namespace SafeFile
