#pragma once

#include "sim/KorvuSimulator.h"

#include <QString>
#include <gtest/gtest.h>

// A simulated calculator on a pseudo-terminal of its own, for as long as the object lives: what
// a program under test is pointed at with port().
struct Calculator {
    KorvuSimulator sim;
    Calculator() { EXPECT_TRUE(sim.openPty()); }
    QString port() const { return sim.deviceName(); }
};
