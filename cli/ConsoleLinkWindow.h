#pragma once

#include "link/LinkCommands.h"
#include "program/HexCodec.h"
#include "program/SharedValues.h"

#include <QList>

#include <utility>

// The link commands' window on a console: notices are kept for the command to judge, the link
// state and the version are remembered, and the step grid has nothing to show.
class ConsoleLinkWindow : public LinkWindow {
public:
    explicit ConsoleLinkWindow(SharedValues& values) : m_values(values) {}

    void ShowNotice(Notice notice) override { m_notices << notice; }
    void SetLinkButtons(bool linked) override { m_linked = linked; }
    void SetVersionLabel(const QString& text) override { m_version = text; }
    void SetStepCountLabel(const QString&) override {}
    void ShowProgram() override {}
    void TakeProgram(const QByteArray& program) override {
        m_values.ProgramImage = program;
        m_values.HexImage = StrToHex(program);
    }

    bool linked() const { return m_linked; }
    QString version() const { return m_version; }
    // The notices since the last call, oldest first.
    QList<Notice> takeNotices() { return std::exchange(m_notices, {}); }

private:
    SharedValues& m_values;
    QList<Notice> m_notices;
    bool m_linked = false;
    QString m_version;
};
