// Tests that depend on the foreground window, which belongs to a desktop: such a test runs
// again in a child process on a desktop of its own, where the windows of tests running beside
// it cannot take the foreground.
#pragma once

#include <gtest/gtest.h>

// True in the child process.
bool InOwnDesktop();
// Runs the current test in a child process on a new desktop; its exit code.
unsigned long RunInOwnDesktop();

#define RUN_IN_OWN_DESKTOP()                                                  \
    if (!InOwnDesktop()) {                                                    \
        EXPECT_EQ(RunInOwnDesktop(), 0u) << "the run on its own desktop failed"; \
        return;                                                               \
    }
