#pragma once

#include "LinkCommands.h"

#include <QList>

#include <utility>

// The link commands' window on a console: notices are kept for the command to judge, the link
// state, the version and the program read are remembered.
class ConsoleLinkWindow : public LinkWindow {
public:
    void ShowNotice(Notice notice) override { m_notices << notice; }
    void SetLinkButtons(bool linked) override { m_linked = linked; }
    void SetVersionLabel(const QString& text) override { m_version = text; }
    void SetStepCountLabel(const QString&) override {}
    void TakeProgram(const QByteArray& program) override { m_program = program; }

    bool linked() const { return m_linked; }
    QString version() const { return m_version; }
    QByteArray program() const { return m_program; }
    // The notices since the last call, oldest first.
    QList<Notice> takeNotices() { return std::exchange(m_notices, {}); }

private:
    QList<Notice> m_notices;
    bool m_linked = false;
    QString m_version;
    QByteArray m_program;
};
