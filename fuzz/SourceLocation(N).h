// Native half for clang 14, whose libstdc++ leaves std::source_location out: the same record
// from clang's place built-ins, forced into every file of the fuzz build.
#pragma once

#include <version>

#ifndef __cpp_lib_source_location
namespace std {

struct source_location {
    static constexpr source_location current(const char* inFile = __builtin_FILE(),
                                             const char* inFunction = __builtin_FUNCTION(),
                                             unsigned inLine = __builtin_LINE()) noexcept
    {
        source_location where;
        where.mFile = inFile;
        where.mFunction = inFunction;
        where.mLine = inLine;
        return where;
    }

    constexpr const char* file_name() const noexcept { return mFile; }
    constexpr const char* function_name() const noexcept { return mFunction; }
    constexpr unsigned line() const noexcept { return mLine; }
    constexpr unsigned column() const noexcept { return 0; }

    const char* mFile = "";
    const char* mFunction = "";
    unsigned mLine = 0;
};

} // namespace std
#endif
