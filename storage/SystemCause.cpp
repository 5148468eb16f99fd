#include "storage/SystemCause.h"

QString SystemReason(int systemError) {
    if (systemError == NotRegularFileError)
        return QStringLiteral("Not a regular file");
    if (systemError == DanglingLinkError)
        return QStringLiteral("Not writing through a link that points nowhere");
#ifdef Q_OS_WIN
    // Qt words a few numbers as errno values, which Windows numbers are not.
    return SystemText(systemError);
#else
    return qt_error_string(systemError);
#endif
}
