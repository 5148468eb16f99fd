/*
 * Keeps one process-wide list of named hooks and, when asked, empties them and returns the names
 * of those that still held an answer.
 */
#include "app/TestHook.h"

#include <QList>

#include <utility>

namespace {

struct Registered {
    const char* name;
    std::function<bool()> takeAnswer;
};

QList<Registered>& registered() {
    static QList<Registered> hooks;
    return hooks;
}

} // namespace

namespace TestHooks {

QStringList TakeLeftOver() {
    QStringList names;
    for (const Registered& hook : std::as_const(registered())) {
        if (hook.takeAnswer())
            names << QString::fromLatin1(hook.name);
    }
    return names;
}

// Only the pointer to the name is stored, so the text must live as long as the list; a string
// literal does.
void Register(const char* name, std::function<bool()> takeAnswer) {
    registered().append({name, std::move(takeAnswer)});
}

} // namespace TestHooks
