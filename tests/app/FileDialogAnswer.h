#pragma once

#include "app/TFileDialog.h"

#include <QFileDialog>
#include <QStringList>

// Answers the window's next file dialog like a person would: a typed name and OK, or Cancel when
// the name is empty. The dialog's filters are added to filters when given.
inline void AnswerNextFileDialog(const QString& name, QStringList* filters = nullptr) {
    TFileDialog::SetHook([name, filters](QFileDialog& dialog) {
        if (filters)
            *filters << dialog.nameFilters();
        if (name.isEmpty()) {
            dialog.reject();
            return;
        }
        dialog.selectFile(name);
        // As the dialog's own OK button would.
        QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
    });
}
