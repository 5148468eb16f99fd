#include "SystemCause.h"

QString SystemReason(int systemError) {
    if (systemError == NotRegularFileError)
        return QStringLiteral("Not a regular file");
    if (systemError == DanglingLinkError)
        return QStringLiteral("Not writing through a link that points nowhere");
    return qt_error_string(systemError);
}
