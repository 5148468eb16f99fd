/*
 * Turns a port's name into a path and then follows its links to the device, looking in devRoot but
 * answering in /dev names.
 */
#include "link/PortDevice.h"

#include <QDir>
#include <QFileInfo>

PortDevice DeviceOfPort(const QString& port, const QString& devRoot) {
    PortDevice named;
#ifdef Q_OS_WIN
    Q_UNUSED(devRoot);
    named.path = port;
    named.device = port;
    named.exists = !port.isEmpty();
    return named;
#else
    const QString dev = QStringLiteral("/dev");
    const bool givenAsPath = port.startsWith(u'/') || port.startsWith(QStringLiteral("./")) ||
                             port.startsWith(QStringLiteral("../"));
    named.path = givenAsPath || port.isEmpty() ? port : dev + u'/' + port;
    named.device = named.path;
    if (port.isEmpty())
        return named;
    const QString root = QDir::cleanPath(devRoot);
    const QString looked =
        named.path.startsWith(dev + u'/') ? root + named.path.mid(dev.size()) : named.path;
    // This is empty for a missing file and for a broken link alike; device then stays the plain
    // path and exists stays false.
    const QString canonical = QFileInfo(looked).canonicalFilePath();
    if (canonical.isEmpty())
        return named;
    named.exists = true;
    named.device = canonical;
    // Named under /dev again where /dev was read from a folder of its own.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    // The root is resolved as well, since it may itself lie behind a link and the prefix would not
    // match: with root /tmp/d, /tmp/d/ttyS0 becomes /dev/ttyS0.
    if (root != dev && !canonicalRoot.isEmpty() && canonical.startsWith(canonicalRoot + u'/'))
        named.device = dev + canonical.mid(canonicalRoot.size());
    return named;
#endif
}
