#pragma once

#include "app/ProgramOrigin.h"

#include <QByteArray>
#include <QList>
#include <QUndoStack>
#include <functional>

// The program's changes as steps that undo and redo walk through. Each step knows where its
// program came from and whether it has since been kept in a file or in the calculator, so that
// a close can tell whether the program in view exists nowhere else. RxCount is the line's
// counter, not part of the program: no step touches it.
class ProgramHistory {
public:
    struct Images {
        QByteArray program; // ProgramImage
        QByteArray hex;     // HexImage
        bool operator==(const Images&) const = default;
    };
    // Puts the images into the window's shared values and shows them in the grid and by "PC:".
    using Show = std::function<void(const Images&)>;

    // Steps back that undo can take; older ones are let go.
    static constexpr int StepsKept = 1000;

    explicit ProgramHistory(Show show);
    ~ProgramHistory();
    ProgramHistory(const ProgramHistory&) = delete;
    ProgramHistory& operator=(const ProgramHistory&) = delete;

    // One step from before to after, shown at once. The same program again is no step: it is
    // shown, and where it came from now is noted.
    void Replace(const Images& before, const Images& after, ProgramOrigin origin);
    // The program in view now also stands in a file or in the calculator.
    void MarkKept();
    // The program in view came from text and has not been saved or written since.
    bool ExistsNowhereElse() const;

    // For undo and redo and their enabled state.
    QUndoStack& Stack() { return m_stack; }

private:
    // How a program came to be in view.
    struct Status {
        ProgramOrigin origin = ProgramOrigin::File;
        bool kept = true;
    };
    Status& current();
    const Status& current() const;

    Show m_show;
    QUndoStack m_stack;
    // Beside the stack's steps, one for each: the status of the program that step brought.
    QList<Status> m_statuses;
    // The status of the program before the oldest step still held: at start the empty program,
    // which is nobody's work.
    Status m_base;
};
