#pragma once

#include "storage/SafeFile.h"

// The file steps of this system, in SafeFile_unix.cpp or SafeFile_win.cpp. Each gives the
// system's own error number, 0 when it went well; SafeFile turns that number into its cause.
namespace SafeFile::Steps {

int Save(const QByteArray& path, const QByteArray& bytes, FileKinds kinds, SaveStrategy* strategy);
int Read(const QByteArray& path, qint64 readLimit, FileKinds kinds, FileContent* content);
int Create(const QByteArray& path, const QByteArray& bytes);

} // namespace SafeFile::Steps
