#include "tests/app/WindowFixture.h"

#include "app/CommanderSettings.h"
#include "tests/support/TestFiles.h"

#include <QMenu>
#include <QPlainTextEdit>

namespace {

QStringList entriesOf(QAction* submenu) {
    QMenu* menu = submenu->menu();
    emit menu->aboutToShow();
    QStringList texts;
    for (const QAction* entry : menu->actions())
        texts << entry->text();
    return texts;
}

} // namespace

// F1 opens "Tasten und Menü", which names every key and every entry of the grid's menu; each
// button's tooltip says what it does and its key.
TEST_F(WindowFixture, F1ShowsEveryKeyAndMenuEntryAndEachButtonHasATooltip) {
    PressKeys(form->StringGrid1, Qt::Key_F1);
    QWidget* help = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == "Help" && top->isVisible())
            help = top;
    }
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->windowTitle(), "Tasten und Menü");
    const QString text = help->findChild<QPlainTextEdit*>()->toPlainText();
    for (const QAction* action : form->StringGrid1->actions()) {
        if (!action->isSeparator()) {
            EXPECT_TRUE(text.contains(action->text())) << action->text().toStdString();
        }
    }
    for (const char* key : {"F1", "F5", "F6", "Strg+O", "Strg+S", "Strg+Q", "Strg+L", "Strg+Z"})
        EXPECT_TRUE(text.contains(key)) << key;
    // Beside the window, not over it.
    EXPECT_FALSE(help->isModal());

    for (const QPushButton* button : form->findChildren<QPushButton*>())
        EXPECT_TRUE(button->toolTip().contains("F1")) << button->objectName().toStdString();
    EXPECT_TRUE(form->Button5->toolTip().contains("Strg+S"));
    EXPECT_TRUE(form->Button6->toolTip().contains("Strg+O"));
    EXPECT_TRUE(form->Button3->toolTip().contains("F5"));
    EXPECT_TRUE(form->Button4->toolTip().contains("F6"));
}

// "Zuletzt geöffnet": the last 8 programs loaded or saved, newest first, kept in
// korvu-commander.conf for the next window; a file that has gone is dropped, and an entry loads
// its file.
TEST_F(WindowFixture, RecentProgramsAreKeptNewestFirstAndGoneFilesDropped) {
    QTemporaryDir files;
    QStringList paths;
    for (int i = 0; i < 10; ++i) {
        paths << files.filePath(QStringLiteral("p%1.kvu").arg(i));
        put(paths.last(), QByteArray(2, char(i)));
        form->LoadProgramFile(paths.last());
    }
    ASSERT_TRUE(boxes.empty());
    // Loaded again, a file moves to the top instead of standing twice.
    form->LoadProgramFile(paths[5]);
    QAction* recent = GridAction(*form, "Zuletzt geöffnet");
    ASSERT_NE(recent, nullptr);
    const QStringList expected{paths[5], paths[9], paths[8], paths[7],
                               paths[6], paths[4], paths[3], paths[2]};
    QStringList shown;
    for (const QString& p : expected)
        shown << QDir::toNativeSeparators(p);
    EXPECT_EQ(entriesOf(recent), shown);
    EXPECT_EQ(CommanderSettings::RecentFiles(form->UserSettingsFile()), expected);

    // The next window has them; a deleted file is gone from the menu and from the file.
    ASSERT_TRUE(QFile::remove(paths[9]));
    makeForm();
    recent = GridAction(*form, "Zuletzt geöffnet");
    shown.removeAt(1);
    EXPECT_EQ(entriesOf(recent), shown);
    EXPECT_FALSE(CommanderSettings::RecentFiles(form->UserSettingsFile()).contains(paths[9]));

    // An entry loads its file.
    recent->menu()->actions().at(2)->trigger();
    EXPECT_EQ(form->Values.ProgramImage, QByteArray(2, char(7)));
}
