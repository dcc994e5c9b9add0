// Windows side of SystemTestUtil.h.
#include "Win32(W).h"

#include "SystemTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Gives tests the paths of the running program and its helper, an output file per test for that
// helper, and short registry calls. RecorderOutput puts the file's path and the mode into this
// process's environment, where child processes inherit them, and its reading methods then look
// into the file until enough lines have arrived. Registry roots are passed as text: exactly "HKCU"
// picks the current user's keys, and other text picks HKEY_CLASSES_ROOT.
HKEY RootOf(const char* inRoot)
{
    return std::strcmp(inRoot, "HKCU") == 0 ? HKEY_CURRENT_USER : HKEY_CLASSES_ROOT;
}

} // namespace

std::string ProgramPath()
{
    char path[MAX_PATH];
    DWORD size = ::GetModuleFileNameA(nullptr, path, sizeof(path));
    return std::string(path, size);
}

std::string ProgramFolder()
{
    std::string path = ProgramPath();
    // Without a backslash the search gives npos, and npos + 1 is 0, so the result is an empty
    // text.
    return path.substr(0, path.find_last_of('\\') + 1);
}

std::string RecorderPath()
{
    return ProgramFolder() + "urlrecorder.exe";
}

RecorderOutput::RecorderOutput(const char* inMode)
{
    char folder[MAX_PATH];
    ::GetTempPathA(sizeof(folder), folder);
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterized tests have slashes in their names, which a Windows file name can't hold.
    for (char& c : name) {
        if (!isalnum(Uint8(c)) && c != '.')
            c = '_';
    }
    mPath = std::string(folder) + "recorder-" + std::to_string(::GetCurrentProcessId()) + "-" + name + ".txt";
    ::DeleteFileA(mPath.c_str());
    ::SetEnvironmentVariableA("QUORVEL_RECORDER_OUT", mPath.c_str());
    ::SetEnvironmentVariableA("QUORVEL_RECORDER_MODE", inMode);
}

RecorderOutput::~RecorderOutput()
{
    ::DeleteFileA(mPath.c_str());
}

std::string RecorderOutput::Lines() const
{
    std::ifstream file(mPath, std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

std::string RecorderOutput::WaitForLines(int inCount) const
{
    std::string text;
    // The unsigned difference stays right when the tick count wraps to 0. After 15 seconds the
    // text read last is returned, however short, so callers must check it.
    for (DWORD start = ::GetTickCount(); ::GetTickCount() - start < 15000; ::Sleep(20)) {
        text = Lines();
        int lines = 0;
        for (char c : text)
            lines += c == '\n';
        if (lines >= inCount)
            break;
    }
    return text;
}

std::string RecorderOutput::FirstRecord() const
{
    std::string text = WaitForLines(1);
    std::string prefix = RecorderPath() + "\t";
    // A timeout leaves the text empty, which also fails this comparison and gives "unexpected: "
    // instead of a record.
    if (text.compare(0, prefix.size(), prefix) != 0)
        return "unexpected: " + text;
    return text.substr(prefix.size(), text.find('\n') - prefix.size());
}

PString::PString(const char* inText)
{
    size_t size = std::strlen(inText);
    // The length must fit one byte, so 255 is the longest text. "OK" becomes 2, 'O', 'K', with no
    // zero behind it.
    mText[0] = Uint8(size);
    std::memcpy(mText + 1, inText, size);
}

std::string Uppercase(std::string inText)
{
    for (char& c : inText)
        c = char(toupper(Uint8(c)));
    return inText;
}

bool ReadRegText(const char* inRoot, const std::string& inKey, const char* inValueName, std::string& outText)
{
    char value[4096];
    DWORD size = sizeof(value);
    DWORD type = 0;
    // RegGetValueA adds a terminating zero if the stored text lacks one, so value can be read as a
    // C text. On failure outText keeps what it held.
    if (::RegGetValueA(RootOf(inRoot), inKey.c_str(), inValueName, RRF_RT_REG_SZ, &type, value, &size) !=
        ERROR_SUCCESS)
        return false;
    outText = value;
    return true;
}

void WriteRegText(const char* inRoot, const std::string& inKey, const char* inValueName, const std::string& inText,
                  bool inWithZero)
{
    HKEY key;
    // A failed assertion leaves this function but not the calling test.
    ASSERT_EQ(::RegCreateKeyExA(RootOf(inRoot), inKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExA(key, inValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(inText.c_str()),
                     DWORD(inText.size() + (inWithZero ? 1 : 0)));
    ::RegCloseKey(key);
}

void DeleteRegTree(const char* inRoot, const std::string& inKey)
{
    ::RegDeleteTreeA(RootOf(inRoot), inKey.c_str());
    ::RegDeleteKeyA(RootOf(inRoot), inKey.c_str());
}

std::string UniqueName(const char* inPrefix)
{
    return std::string(inPrefix) + std::to_string(::GetCurrentProcessId());
}
