/*
 * Loops round the plain POSIX calls: Open and Sync repeat the whole call after EINTR, while
 * WriteAll goes on from the first byte not yet taken.
 */
#include "storage/SystemFile.h"

#ifndef Q_OS_WIN

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace SystemFile {

int Open(const char* path, int flags, mode_t mode) {
    int fd;
    do
        fd = ::open(path, flags | O_CLOEXEC | O_NOCTTY, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int WriteAll(int fd, const char* data, qsizetype size, off_t offset) {
    while (size > 0) {
        const ssize_t n =
            offset < 0 ? ::write(fd, data, size_t(size)) : ::pwrite(fd, data, size_t(size), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO; // neither progress nor an error: the device takes nothing more
        // Of 10 bytes for offset 100, a write that takes 4 leaves 6 for offset 104. A negative
        // offset stays unchanged, as write moves the file position itself.
        data += n;
        size -= n;
        if (offset >= 0)
            offset += n;
    }
    return 0;
}

int Sync(int fd) {
    int result;
    do
        result = ::fsync(fd);
    while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

int Close(int fd) {
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

} // namespace SystemFile

#endif
