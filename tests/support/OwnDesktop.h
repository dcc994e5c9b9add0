// A desktop of its own for a test that depends on the foreground, the pointer or what lies
// under it: test programs running side by side share the default desktop and take them.
#pragma once

#include <gtest/gtest.h>

// The display's pointer, keyboard focus and foreground belong to one test program at a time,
// whatever its desktop: held for as long as a test gives real input or depends on where the
// pointer is. Waits for the test program that holds it; across processes.
class StRealInput {
public:
    StRealInput();
    ~StRealInput();
    StRealInput(const StRealInput&) = delete;
    StRealInput& operator=(const StRealInput&) = delete;

private:
    void* mMutex;
};

// True in the child process that runs the test on its own desktop.
bool InOwnDesktop();
// Runs the current test again in a child process on a new desktop, holding the real input
// meanwhile; its exit code.
unsigned long RunInOwnDesktop();

#define RUN_IN_OWN_DESKTOP()                                                     \
    if (!InOwnDesktop()) {                                                       \
        EXPECT_EQ(RunInOwnDesktop(), 0u) << "the run on its own desktop failed"; \
        return;                                                                  \
    }
