/*
 * Sorts the command line into options meant for Qt, at most one program file, and requests or
 * mistakes that end the start with a text and an exit code. Arguments are read once from left to
 * right, and a table of Qt's options tells which of them take the next argument along, so that a
 * value is not mistaken for the file. A separate test looks at the environment and words a message
 * when there is no display to open a window on.
 */
#include "app/StartArguments.h"

#include "config-korvu.h"

namespace {

constexpr int ExitUsage = 2;

// The options QGuiApplication and QApplication read from any program's command line. Qt takes
// each with one dash or two; a value follows as the next argument, or after "=" where Qt reads
// that form.
struct QtOption {
    // Without dashes, as the lookup strips them before it compares.
    const char* name;
    enum { Flag, Value, ValueOrJoined, Joined } form;
};
constexpr QtOption QtOptions[] = {
    {"platform", QtOption::Value},        {"platformpluginpath", QtOption::Value},
    {"platformtheme", QtOption::Value},   {"plugin", QtOption::Value},
    {"qwindowgeometry", QtOption::Value}, {"qwindowicon", QtOption::Value},
    {"qwindowtitle", QtOption::Value},    {"session", QtOption::Value},
    {"display", QtOption::Value},         {"geometry", QtOption::Value},
    {"style", QtOption::ValueOrJoined},   {"stylesheet", QtOption::ValueOrJoined},
    {"qmljsdebugger", QtOption::Joined},  {"dialogs", QtOption::Joined},
    {"fontengine", QtOption::Joined},     {"reverse", QtOption::Flag},
    {"widgetcount", QtOption::Flag},      {"nograb", QtOption::Flag},
    {"dograb", QtOption::Flag},
};

// What the parser must do next: refuse the argument, pass it on as it is, or, for NeedsValue, pass
// on the following argument too.
enum class QtMatch { No, Alone, WithJoinedValue, NeedsValue };

// Expects an argument that starts with a dash and has something after it, which the parser tests
// first. "--style=x" is cut to "style" and gives WithJoinedValue; "-platform=x" gives No, because
// that option takes its value only as the next argument.
QtMatch MatchQtOption(const std::string& arg, std::string& name) {
    std::string bare = arg.substr(arg.rfind("--", 0) == 0 ? 2 : 1);
    const auto equals = bare.find('=');
    const bool joined = equals != std::string::npos;
    if (joined)
        bare.resize(equals);
    for (const QtOption& option : QtOptions) {
        // Whole names are compared, so "platformtheme" does not match "platform".
        if (bare != option.name)
            continue;
        name = option.name;
        switch (option.form) {
        case QtOption::Flag:
            return joined ? QtMatch::No : QtMatch::Alone;
        case QtOption::Value:
            return joined ? QtMatch::No : QtMatch::NeedsValue;
        case QtOption::ValueOrJoined:
            return joined ? QtMatch::WithJoinedValue : QtMatch::NeedsValue;
        case QtOption::Joined:
            // These options are known only with "=": a bare "-dialogs" is refused as unknown.
            return joined ? QtMatch::WithJoinedValue : QtMatch::No;
        }
    }
    return QtMatch::No;
}

// Starts from a fresh result, so the file and the Qt options gathered before the mistake are not
// handed back.
StartArguments usageError(const std::string& message) {
    StartArguments result;
    result.exitCode = ExitUsage;
    result.output = "korvu-commander: " + message + "\n" + UsageText();
    return result;
}

} // namespace

std::string UsageText() {
    return "Usage: korvu-commander [FILE.kvu]\n"
           "Moves keystroke programs between a PC and a Korvu calculator over a serial line:\n"
           "reads the calculator's program, shows it as hexadecimal codes or mnemonics, saves\n"
           "and loads program files (.kvu) and writes a program back.\n"
           "\n"
           "With FILE, the window starts with that program file loaded, just as Load would\n"
           "load it; a file that cannot be loaded is reported in the window.\n"
           "\n"
           "Options:\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "\n"
           "The options every Qt program takes go to Qt, among them -platform NAME, -style\n"
           "NAME, -stylesheet FILE, -reverse, -qwindowgeometry WxH+X+Y and -qwindowtitle\n"
           "TITLE.\n"
           "\n"
           "Files:\n"
           "  terminal.ini   the port name, baud rate and flow control, read at start and\n"
           "                 written when the window is closed. An installed commander keeps\n"
           "                 it in $XDG_CONFIG_HOME/korvu-commander/ (by default\n"
           "                 ~/.config/korvu-commander/); run from its build folder or from\n"
           "                 a copied folder, it keeps the file beside its executable.\n"
           "\n"
           "Exit status:\n"
           "  0  the window was closed, or --help or --version\n"
           "  1  there is no display to show the window on\n"
           "  2  an option that neither the commander nor Qt knows, or more than one FILE\n";
}

// The first argument that ends the start decides: "--help --bad" shows the help, while "--bad
// --help" is a usage error.
StartArguments ParseStartArguments(int argc, const char* const* argv) {
    StartArguments result;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" and an empty argument are not options and count as the FILE, as does whatever
        // follows "--".
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--") {
                optionsEnded = true;
            } else if (arg == "--help" || arg == "-h") {
                result.exitCode = 0;
                result.output = UsageText();
                return result;
            } else if (arg == "--version") {
                result.exitCode = 0;
                result.output = "korvu-commander " KORVU_VERSION "\n";
                return result;
            } else {
                std::string name;
                const QtMatch match = MatchQtOption(arg, name);
                if (match == QtMatch::No)
                    return usageError("unknown option '" + arg + "'");
                result.qtArguments.push_back(arg);
                if (match == QtMatch::NeedsValue) {
                    // An option at the end of the line has no value to take; without this test the
                    // read below would go past the last argument.
                    if (i + 1 >= argc)
                        return usageError("option '" + arg + "' needs a value");
                    // Moves the loop on as well, so the value is not looked at again: in
                    // "-qwindowtitle -h" the "-h" is the title and shows no help.
                    const std::string value = argv[++i];
                    result.qtArguments.push_back(value);
                    // Compares the name found in the table, so one dash or two make no difference.
                    // If the option is repeated, the last value stands.
                    if (name == "platform")
                        result.platform = value;
                    else if (name == "display")
                        result.display = value;
                }
            }
            continue;
        }
        if (result.file)
            return usageError("only one FILE can be loaded at start");
        result.file = arg;
    }
    return result;
}

// Returns the message to show, or nothing when a window can be tried. The variables are read
// through the given function, so a platform or display chosen on the command line counts here only
// if that function answers with it.
std::optional<std::string>
MissingDisplay(const std::function<std::string(const char*)>& environment) {
#if defined(__linux__) || defined(__FreeBSD__)
    const std::string platform = environment("QT_QPA_PLATFORM");
    const bool x = !environment("DISPLAY").empty();
    const bool wayland = !environment("WAYLAND_DISPLAY").empty();
    // A prefix test, so that longer names such as "wayland-egl" count too.
    const bool needsX = platform.rfind("xcb", 0) == 0;
    const bool needsWayland = platform.rfind("wayland", 0) == 0;
    // With no platform named, either kind of display will do; a named one needs its own, so "xcb"
    // with only WAYLAND_DISPLAY set gives the message. A platform such as "offscreen" needs
    // neither and passes.
    if ((platform.empty() && !x && !wayland) || (needsX && !x) || (needsWayland && !wayland))
        return "korvu-commander: no display to show the window on: start it in a desktop "
               "session (or over ssh -X). Without a display, korvu moves programs from a "
               "terminal.\n";
#else
    (void)environment;
#endif
    return std::nullopt;
}
