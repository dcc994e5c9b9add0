// Registry texts and the program's own path (twin: URegistry(W).h).
#include "URegistry(W).h"
#include "UExternalApp.h"

#include <cstring>
#include <vector>

// Wraps the ANSI registry and module-path calls so that callers get a length or a bool instead of
// system error codes. Writing stores the terminating zero; reading accepts values with or without
// it, and the comparison builds on that reading. Keys are opened and closed within a single call,
// so no handle stays open between calls.
Uint32 _GetProgramPath(char* outPath, Uint32 inMaxSize)
{
    DWORD length = ::GetModuleFileNameA(nullptr, outPath, inMaxSize);
    // A path that is cut short returns the buffer size itself, so a length equal to inMaxSize
    // counts as failure.
    if (length == 0 || length >= inMaxSize)
        return 0;
    return length;
}

bool _MakeProgramCommand(const char* inTail, char* outText, Uint32 inMaxSize)
{
    char path[MAX_PATH];
    return _GetProgramPath(path, sizeof(path)) && _MakeQuotedCommand(path, inTail, outText, inMaxSize);
}

bool _RegSetText(HKEY inRoot, const char* inKey, const char* inValueName, const char* inText)
{
    HKEY key;
    if (::RegCreateKeyExA(inRoot, inKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                          &key, nullptr) != ERROR_SUCCESS)
        return false;
    // REG_SZ data carries its terminating zero, so that every reader gets a terminated text.
    LONG result = ::RegSetValueExA(key, inValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(inText),
                                   DWORD(std::strlen(inText) + 1));
    ::RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

Int32 _RegGetText(HKEY inRoot, const char* inKey, const char* inValueName, char* outText, Uint32 inMaxSize)
{
    HKEY key;
    if (::RegOpenKeyExA(inRoot, inKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return -1;
    DWORD type = 0;
    DWORD size = inMaxSize;
    LONG result = ::RegQueryValueExA(key, inValueName, nullptr, &type, reinterpret_cast<BYTE*>(outText), &size);
    ::RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ)
        return -1;
    // "abc" stored with its zero gives size 4, counted as 3; stored without it, the size is 3
    // already.
    if (size > 0 && outText[size - 1] == 0)
        size--;
    if (size >= inMaxSize)
        return -1;
    outText[size] = 0;
    return Int32(size);
}

bool _RegTextMatches(HKEY inRoot, const char* inKey, const char* inValueName, const char* inText,
                     Uint32 inMaxSize)
{
    // The extra byte holds the terminating zero, so a stored text of exactly inMaxSize characters
    // can still match.
    std::vector<char> stored(inMaxSize + 1);
    Int32 length = _RegGetText(inRoot, inKey, inValueName, stored.data(), inMaxSize + 1);
    return length >= 0 && Uint32(length) == std::strlen(inText) &&
           std::memcmp(stored.data(), inText, length) == 0;
}
