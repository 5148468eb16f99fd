#pragma once

#include <QString>
#include <functional>

class QFileDialog;
class QWidget;

// The window's save and open dialogs: a filter in the form "Description | *.ext", a default
// extension for typed names without one, and the chosen name once the user said OK.
class TFileDialog {
public:
    enum Kind { OpenKind, SaveKind };
    explicit TFileDialog(Kind kind, QString defaultExt = QString())
        : DefaultExt(std::move(defaultExt)), m_kind(kind) {}

    QString DefaultExt;
    QString Filter;
    QString FileName;

    // Modal; true when the user chose a file, false when the dialog was cancelled.
    bool Execute(QWidget* parent);

    // Lets tests answer the dialog like a person: the hook runs once the dialog is shown and
    // selects a file and accepts, or rejects.
    using Hook = std::function<void(QFileDialog&)>;
    static void SetHook(Hook hook);

private:
    Kind m_kind;
};
