#pragma once

// Thin, checked steps on system file descriptors for the storage code on Unix: each retries what
// a signal interrupted and answers 0 or the system's error number.

#include <QtGlobal>

#ifndef Q_OS_WIN

#include <sys/types.h>

namespace SystemFile {

// A descriptor, or -1 with errno set; never inherited by started programs, never a terminal
// that would become the controlling one.
int Open(const char* path, int flags, mode_t mode = 0);

// All bytes, at offset when one is given (>= 0), else at the file position. A write may take
// fewer bytes than offered; the rest is offered again until all are taken.
int WriteAll(int fd, const char* data, qsizetype size, off_t offset = -1);

int Sync(int fd);

// An interrupted close has still released the descriptor and must not be repeated.
int Close(int fd);

} // namespace SystemFile

#endif
