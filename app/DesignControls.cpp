/*
 * Creates the window's controls at fixed pixel places, with an object name by which they can be
 * found. The parent passed in owns each control, so callers do not delete them.
 */
#include "app/DesignControls.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

// Qt tries the families in order; the style hint guides the choice if none is installed.
QFont DesignFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, int left,
                        int top) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(left, top, 75, 25);
    // In a dialog, push buttons are auto-default unless told otherwise, and Return could then
    // press one.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QGroupBox* MakeGroupBox(QWidget* parent, const QString& name, const QString& caption, int left,
                        int top, int width, int height) {
    auto* box = new QGroupBox(caption, parent);
    // The classic style draws the caption on the frame, as desktop users know group boxes;
    // it applies to the box alone, its controls keep the application's style.
    static QStyle* const classic = QStyleFactory::create(QStringLiteral("Windows"));
    // Null if Qt lacks this style. A widget does not own its style, so all boxes can share one.
    if (classic)
        box->setStyle(classic);
    box->setObjectName(name);
    box->setGeometry(left, top, width, height);
    return box;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption, int left, int top) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->move(left, top);
    label->setText(caption);
    // Must follow setText, since the size comes from the caption.
    label->adjustSize();
    return label;
}
