// EXPECT_ERROR: the statement raises the framework error (type, id).
#pragma once

#include <gtest/gtest.h>

#include "UError.h"

// Runs the statement once and records mismatches as non-fatal failures, so the test goes on after
// them. Type and id are checked separately; an exception that is not an SError passes through to
// the caller. A comma outside parentheses in the statement would split it into several macro
// arguments.
#define EXPECT_ERROR(statement, errType, errID)                                         \
    do {                                                                                \
        bool raised_ = false;                                                           \
        try {                                                                           \
            statement;                                                                  \
        } catch (const SError& err_) {                                                  \
            raised_ = true;                                                             \
            EXPECT_EQ(err_.type, errType) << #statement;                                \
            EXPECT_EQ(err_.id, errID) << #statement;                                    \
        }                                                                               \
        EXPECT_TRUE(raised_) << #statement << " raised nothing";                        \
    } while (0)
