/*
 * Words the brltty advice and picks the path of the example udev rule from path macros fixed at
 * build time.
 */
#include "link/SystemAdvice.h"

#include "config-korvu.h"

#include <QDir>
#include <QFileInfo>

QString BrlttyStopCommand() {
    return QStringLiteral("sudo systemctl mask --now brltty-udev.service brltty.service");
}

QString BrlttyAdvice() {
    return QStringLiteral("Stop it with \"%1\" (or remove the package brltty), then plug the "
                          "adapter in again.")
        .arg(BrlttyStopCommand());
}

QString ExampleUdevRule(const QString& programFolder) {
    const QString beside = QDir::cleanPath(
        programFolder + QStringLiteral("/" KORVU_BIN_TO_DATA "/" KORVU_DATA_TO_EXAMPLE_RULE));
    // A missing path and a folder both fail this test; the installed path is then returned
    // unchecked.
    if (QFileInfo(beside).isFile())
        return beside;
    return QStringLiteral(KORVU_EXAMPLE_RULE_INSTALLED);
}
