#pragma once

#include <QString>

class QFont;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

// The controls of the window's design, made as the design places and captions them.

// The design's face, "MS Sans Serif" at 8 points, or its closest relative.
QFont DesignFont();
// A 75 x 25 button that is never a default button.
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, int left,
                        int top);
QGroupBox* MakeGroupBox(QWidget* parent, const QString& name, const QString& caption, int left,
                        int top, int width, int height);
// A plain-text label at its place, as wide as its caption.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption, int left, int top);
