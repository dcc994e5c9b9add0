// RaisedBy: the framework error a call raises, for every test that expects one (or none).
#pragma once

#include "UError.h"
#include "UErrorCodes.h"

#include <ostream>

// What RaisedBy gives for a call that returns normally.
inline constexpr SErrorCode kNothingRaised{0, 0};

// The code of the framework error the call raises, kNothingRaised when it returns normally:
// EXPECT_EQ(RaisedBy([&] { ... }), kErrBadArgument), or a table row's expected code.
template <class F>
SErrorCode RaisedBy(F&& inCall)
{
    try {
        inCall();
    } catch (const SError& err) {
        return {err.type, err.id};
    }
    return kNothingRaised;
}

// A failed comparison prints the codes as "(type, id)".
inline void PrintTo(SErrorCode inCode, std::ostream* ioOut)
{
    if (inCode == kNothingRaised)
        *ioOut << "nothing raised";
    else
        *ioOut << '(' << inCode.type << ", " << inCode.id << ')';
}
