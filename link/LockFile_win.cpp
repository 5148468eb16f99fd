#include "link/LockFile.h"

// Windows keeps a port to one program by itself: opening a port in use fails. No program there
// leaves a lock file, so none is judged and none stands in the way.

LockFile LockFile::Judge(const QString& path, const QString& procRoot) {
    Q_UNUSED(procRoot);
    LockFile lock;
    lock.m_file = path;
    return lock;
}

QString LockFile::notAFileKind() const {
    return QStringLiteral("no plain file");
}

bool LockFile::removeStale() const {
    return false;
}
