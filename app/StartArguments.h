#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The commander's command line: [--help | --version | QT-OPTION... | [--] FILE.kvu]. Read before
// Qt starts, so --help and --version work without a display; the options every Qt program takes
// (-style fusion, -platform offscreen, ...) are set aside for Qt.
struct StartArguments {
    std::optional<std::string> file; // the program file to load at start
    std::optional<int> exitCode;     // set: print output and exit with this status at once
    std::string output;              // for stdout (exit 0) or stderr (any other status)
    // Qt's own options with their values, in the order given, for QApplication alone: the
    // file name never reaches Qt's parser.
    std::vector<std::string> qtArguments;
    std::optional<std::string> platform; // -platform NAME
    std::optional<std::string> display;  // -display NAME (an X display)
};

StartArguments ParseStartArguments(int argc, const char* const* argv);

// The text of --help; the manual page is made from it too (tools/manual).
std::string UsageText();

// Without a display to show the window on, the message that says so; nothing where there is
// one (an X or Wayland session, or a platform chosen with QT_QPA_PLATFORM that needs none).
// environment returns a variable's value, empty when unset.
std::optional<std::string>
MissingDisplay(const std::function<std::string(const char*)>& environment);
