#pragma once

#include <QtGlobal>

// Waits ms milliseconds while this thread's events keep running (korvu's waits beside the link
// commands; the window never waits this way): port events and timers are dispatched throughout,
// at least once even for 0 or less, and once more after the moment that ends the wait. Between
// events the thread sleeps. The wait lasts its full length even when the application is asked to
// quit meanwhile.
void Delay(qint32 ms);

// How many waits are running on this thread (nested waits count each).
int DelayDepth();
