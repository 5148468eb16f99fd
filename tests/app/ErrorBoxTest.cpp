#include "Application.h"
#include "Exception.h"
#include "MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct SeenBox {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

SeenBox describe(QMessageBox& box)
{
    return {box.windowTitle(), box.text(), box.icon(), box.standardButtons()};
}

} // namespace

TEST(DefaultErrorBox, ShowsTheMessageWithTheFullStopRule)
{
    struct Case {
        QString message, shown;
    };
    const Case cases[] = {
        {"bad hex data", "bad hex data."},
        {"Unable to open com port (Error: 2)", "Unable to open com port (Error: 2)"},
        {"Datei nicht gefunden", "Datei nicht gefunden."},
        {"Datensatz zu groß", "Datensatz zu groß."},
        {"ends with a dot.", "ends with a dot."},
        {"ends with a dash-", "ends with a dash-"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::vector<SeenBox> seen;
        SetBoxHook([&](QMessageBox& box) { seen.push_back(describe(box)); });
        bool after = false;
        TApplication::Guard([&] {
            throw Exception(c.message);
            after = true;
        });
        SetBoxHook({});
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].caption, "Trelvan");
        EXPECT_EQ(seen[0].text, c.shown);
        EXPECT_EQ(seen[0].icon, QMessageBox::Critical);
        EXPECT_EQ(seen[0].buttons, QMessageBox::Ok);
        EXPECT_FALSE(after);
    }
}

TEST(DefaultErrorBox, ShowsForeignExceptionsToo)
{
    std::vector<SeenBox> seen;
    SetBoxHook([&](QMessageBox& box) { seen.push_back(describe(box)); });
    TApplication::Guard([] { throw std::runtime_error("disk on fire"); });
    SetBoxHook({});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "disk on fire.");
}

// One real modal box of each kind, closed the way a person would: by its OK button.
TEST(RealBoxes, AreModalWithTheirCaptionIconAndOneButton)
{
    struct Case {
        BoxKind kind;
        QString caption;
        QMessageBox::Icon icon;
    };
    for (const Case& c : {Case{BoxKind::Notice, "Error", QMessageBox::NoIcon},
                          Case{BoxKind::DefaultError, "Trelvan", QMessageBox::Critical}}) {
        SeenBox seen;
        int buttonCount = 0;
        bool wasModal = false;
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            wasModal = box->isModal();
            seen = describe(*box);
            buttonCount = int(box->buttons().size());
            box->button(QMessageBox::Ok)->click();
        });
        ShowBox(c.kind, c.caption, "<b>Korvu antwortet nicht!</b>");
        EXPECT_TRUE(wasModal);
        EXPECT_EQ(seen.caption, c.caption);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(buttonCount, 1);
        EXPECT_EQ(seen.text, "<b>Korvu antwortet nicht!</b>");
    }
}
