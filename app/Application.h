#pragma once

#include <QString>
#include <exception>
#include <utility>

class QIcon;
class QWidget;

// The application object's share of the tool: its title and the one place where a failed
// reaction is caught and shown. Exceptions never travel through Qt's event loop.
namespace TApplication {

inline const QString Title = QStringLiteral("Trelvan");

// Sets the title, the icon and Qt's own words in German on the running QApplication.
void Initialize();

// Qt's own words (dialog buttons, file dialogs, the editor's context menu) in German, from the
// translations installed with Qt. False where none were found: Qt's words then stay English.
bool InstallGermanTranslations();

// The application's icon, as the desktop shows it for the menu entry.
QIcon Icon();

// The message as the default error box shows it: a full stop is appended unless the message is
// empty or ends in a character at or below ".".
QString WithFullStop(const QString& message);

// The default error box: caption "Trelvan", error icon, one OK button.
void ShowException(const std::exception& e);

// Runs one reaction; a failure ends it at the failing step and is shown, then the tool goes on.
template <typename F> void Guard(F&& reaction) {
    try {
        std::forward<F>(reaction)();
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

} // namespace TApplication
