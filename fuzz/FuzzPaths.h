// What the file fuzz targets share: the check that a path the file unit built lies inside
// its base folder.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>

// Traps unless the path lies below the base (or is the base, when allowed), one name per
// level, and no name is one the system would read as a way out or as another name (empty,
// ".", "..", a slash or colon, a closing dot or space) or is longer than a name's 255 bytes.
inline void CheckInside(std::string inBase, std::string inPath, bool inMayBeBase = false)
{
    for (std::string* path : {&inBase, &inPath})
        while (!path->empty() && path->back() == '\\')
            path->pop_back();
    if (inPath.compare(0, inBase.size(), inBase) != 0)
        __builtin_trap();
    if (inPath.size() == inBase.size()) {
        if (!inMayBeBase)
            __builtin_trap();
        return;
    }
    if (inPath[inBase.size()] != '\\')
        __builtin_trap();
    size_t at = inBase.size();
    while (at < inPath.size()) {
        const size_t end = std::min(inPath.find('\\', at + 1), inPath.size());
        const std::string name = inPath.substr(at + 1, end - at - 1);
        if (name.empty() || name == "." || name == ".." || name.find_first_of("/:") != std::string::npos
            || name.back() == '.' || name.back() == ' ' || name.size() > 255)
            __builtin_trap();
        at = end;
    }
}
