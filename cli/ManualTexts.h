#pragma once

#include <QString>

// What korvu's manual page tells beyond its help texts: the program file and listing formats,
// the environment, the files, examples. Laid out as the help texts are, so that "korvu help"
// could show them as well. Empty for an unknown topic.
// The topics: "formats", "codes", "environment", "files", "examples".
QString ManualText(const QString& topic);
