#include "app/ProgramHistory.h"

#include <QUndoCommand>

namespace {

// One change of the program: shows after on redo (and when pushed), before on undo.
class ProgramChange : public QUndoCommand {
public:
    ProgramChange(const ProgramHistory::Show& show, ProgramHistory::Images before,
                  ProgramHistory::Images after)
        : m_show(show), m_before(std::move(before)), m_after(std::move(after)) {}

    void undo() override { m_show(m_before); }
    void redo() override { m_show(m_after); }

private:
    const ProgramHistory::Show& m_show;
    ProgramHistory::Images m_before;
    ProgramHistory::Images m_after;
};

} // namespace

ProgramHistory::ProgramHistory(Show show) : m_show(std::move(show)) {
    m_stack.setUndoLimit(StepsKept);
}

ProgramHistory::~ProgramHistory() {
    // The steps go before the show they refer to.
    m_stack.clear();
}

void ProgramHistory::Replace(const Images& before, const Images& after, ProgramOrigin origin) {
    if (after == before) {
        if (origin != ProgramOrigin::Text)
            MarkKept();
        m_show(after);
        return;
    }
    // As the stack does with its steps: the undone ones go, the new one comes, and beyond the
    // limit the oldest goes; the program before the oldest left then takes that one's status.
    m_statuses.resize(m_stack.index());
    m_statuses.append({origin, origin != ProgramOrigin::Text});
    while (m_statuses.size() > StepsKept)
        m_base = m_statuses.takeFirst();
    m_stack.push(new ProgramChange(m_show, before, after));
}

ProgramHistory::Status& ProgramHistory::current() {
    const int index = m_stack.index();
    return index == 0 ? m_base : m_statuses[index - 1];
}

const ProgramHistory::Status& ProgramHistory::current() const {
    const int index = m_stack.index();
    return index == 0 ? m_base : m_statuses[index - 1];
}

void ProgramHistory::MarkKept() {
    current().kept = true;
}

bool ProgramHistory::ExistsNowhereElse() const {
    const Status& status = current();
    return status.origin == ProgramOrigin::Text && !status.kept;
}
