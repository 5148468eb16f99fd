#include "tests/app/FileDialogAnswer.h"
#include "tests/app/WindowFixture.h"

#include "app/Application.h"
#include "app/LineJournalWindow.h"
#include "app/NoticeTexts.h"
#include "app/ProgramEditor.h"
#include "app/ProgramQuestions.h"
#include "app/TSetupDialog.h"
#include "link/LineJournal.h"
#include "tests/support/TestFiles.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QTranslator>

namespace {

// Words an English window shows where a German one shows its own.
const QStringList EnglishWords{"Save",   "Cancel", "Discard", "Open",    "Close",  "Copy", "Paste",
                               "Print",  "Edit",   "Undo",    "Redo",    "Yes",    "No",   "Apply",
                               "Help",   "File",   "Files",   "Look",    "of",     "type", "as",
                               "with",   "labels", "Back",    "Forward", "Create", "New",  "Folder",
                               "Detail", "Delete", "Show",    "hidden",  "Recent", "Read", "Write",
                               "from",   "to",     "the",     "Clear",   "Rename"};

// The words of a caption that are English; "&" marks a key and is not part of a word.
QStringList englishIn(QString text) {
    text.remove(u'&');
    QStringList found;
    for (const QString& word :
         text.split(QRegularExpression(QStringLiteral("[^\\p{L}]+")), Qt::SkipEmptyParts)) {
        if (EnglishWords.contains(word, Qt::CaseInsensitive))
            found << word;
    }
    return found;
}

QStringList buttonTexts(const QWidget& dialog) {
    QStringList texts;
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (!button->text().isEmpty())
            texts << button->text().remove(u'&');
    }
    // In the order the style lays them out.
    texts.sort();
    return texts;
}

} // namespace

// Every word the window shows is German, Qt's own included: each entry of the grid's menu and
// each key action, each tooltip of a button, and the buttons and labels of every box and dialog
// it opens. The main window's captions are its design's and stay.
class GermanFixture : public WindowFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(TApplication::InstallGermanTranslations())
            << "Qt's German translations (qtbase_de.qm) are not installed";
        WindowFixture::SetUp();
    }
    void expectGerman(const QString& what, const QString& text) {
        EXPECT_TRUE(englishIn(text).isEmpty())
            << what.toStdString() << ": \"" << text.toStdString() << "\"";
    }
};

TEST_F(GermanFixture, EveryActionMenuEntryAndTooltipIsGerman) {
    QList<QAction*> actions = form->StringGrid1->actions() + form->actions();
    int named = 0;
    for (const QAction* action : actions) {
        if (action->isSeparator())
            continue;
        ++named;
        expectGerman(QStringLiteral("action"), action->text());
        expectGerman(QStringLiteral("its tooltip"), action->toolTip());
    }
    EXPECT_GE(named, 11);
    for (const QPushButton* button : form->findChildren<QPushButton*>())
        expectGerman(button->objectName() + QStringLiteral(" tooltip"), button->toolTip());
}

TEST_F(GermanFixture, TheBoxesAndDialogsShowGermanButtons) {
    QList<QStringList> boxButtons;
    SetBoxHook(EveryBox{[&](QMessageBox& box) { boxButtons << buttonTexts(box); }});
    AskSaveBeforeClose();
    AskWriteEmptyProgram();
    ShowNoticeBox(Notice::NoAnswer);
    ASSERT_EQ(boxButtons.size(), 3);
    EXPECT_EQ(boxButtons[0], (QStringList{"Abbrechen", "Speichern", "Verwerfen"}));
    EXPECT_EQ(boxButtons[1], (QStringList{"Ja", "Nein"}));
    EXPECT_EQ(boxButtons[2], (QStringList{"OK"}));
    ClearEveryBox();

    // The file dialogs: their buttons, labels and filter.
    QStringList shown;
    const auto look = [&](QFileDialog& dialog) {
        shown << buttonTexts(dialog) << dialog.nameFilters();
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            shown << label->text();
        dialog.reject();
    };
    TFileDialog::SetHook(look);
    form->Button5->click();
    TFileDialog::SetHook(look);
    form->Button6->click();
    for (const QString& text : shown)
        expectGerman(QStringLiteral("file dialog"), text);
    EXPECT_TRUE(shown.contains("Speichern")) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.contains("Abbrechen")) << shown.join(" | ").toStdString();
    TFileDialog::SetHook({});

    // The editor and the setup dialog take with OK and leave with "Abbrechen".
    ProgramEditor editor(QStringLiteral("0 NOP\n"), QString(), form.get());
    EXPECT_TRUE(buttonTexts(editor).contains("Abbrechen"))
        << buttonTexts(editor).join(" | ").toStdString();
    for (const QString& text : buttonTexts(editor))
        expectGerman(QStringLiteral("editor"), text);
    TSetupDialog setup(form->ComPort->CurrentSettings(), form.get());
    EXPECT_TRUE(buttonTexts(setup).contains("Abbrechen"));
    for (const QString& text : buttonTexts(setup))
        expectGerman(QStringLiteral("setup"), text);
    LineJournal journal(*form->ComPort);
    LineJournalWindow journalWindow(
        journal, [](const std::function<void()>& r) { r(); }, nullptr);
    QStringList journalTexts = buttonTexts(journalWindow);
    journalTexts << journalWindow.windowTitle();
    EXPECT_TRUE(journalTexts.contains("Kopieren"));
    for (const QString& text : journalTexts)
        expectGerman(QStringLiteral("journal"), text);
}
