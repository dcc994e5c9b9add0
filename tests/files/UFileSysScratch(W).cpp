// Windows half of the file-system tests' scratch folder: real files and shortcuts made with the system's own calls.
#include "Win32(W).h"
#include <objbase.h>
#include <shlobj.h>

#include "UFileSysScratch.h"

#include <cstring>

void ScratchFolder::SetUp()
{
    _FSAliasUI = false;   // a broken shortcut must never bring up a search window in a test
    char temp[MAX_PATH];
    ::GetTempPathA(sizeof(temp), temp);
    // A folder left by an earlier program of the same process number is passed over.
    static unsigned counter = 0;
    const std::string prefix = std::string(temp) + "fstest-" + std::to_string(::GetCurrentProcessId()) + "-";
    // Only a name already in use leads to another try; any other failure leaves the loop, and the
    // check below stops the test. The counter is static, so each test of one program moves on to a
    // new number.
    do
        mRoot = prefix + std::to_string(++counter);
    while (!::CreateDirectoryA(mRoot.c_str(), nullptr) && ::GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(Exists("")) << mRoot;
}

void ScratchFolder::TearDown()
{
    // The reference names the scratch folder itself, and the check below expects it to be gone
    // along with its contents; a file that a test still holds open can make that fail.
    StFileSysRef root(UFileSys::_FSNewRefFromWinPath(mRoot.data(), Uint32(mRoot.size())));
    UFileSys::DeleteFolderContents(root);
    EXPECT_FALSE(Exists("")) << "scratch folder left behind";
    _FSAliasUI = true;
}

TFileSysRefObj* ScratchFolder::Ref(const std::string& inRelative) const
{
    const std::string path = Path(inRelative);
    return UFileSys::_FSNewRefFromWinPath(path.data(), Uint32(path.size()));
}

std::string ScratchFolder::RefPath(TFileSysRefObj* inRef) const
{
    char path[4200];
    // _GetWinPath fills path before the constructor runs, and its returned length, not a
    // terminator, sets where the string ends.
    return std::string(path, UFileSys::_GetWinPath(inRef, path, sizeof(path)));
}

void ScratchFolder::MakeFile(const std::string& inRelative, const std::string& inContents) const
{
    HANDLE h = ::CreateFileA(Path(inRelative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << inRelative;
    DWORD n = 0;
    if (!inContents.empty())
        ::WriteFile(h, inContents.data(), DWORD(inContents.size()), &n, nullptr);
    ::CloseHandle(h);
}

void ScratchFolder::MakeFolder(const std::string& inRelative) const
{
    // Creates the last level only, so "a" must be made before "a\\b".
    ASSERT_TRUE(::CreateDirectoryA(Path(inRelative).c_str(), nullptr)) << inRelative;
}

void ScratchFolder::Remove(const std::string& inRelative) const
{
    ::DeleteFileA(Path(inRelative).c_str());
}

std::string ScratchFolder::Contents(const std::string& inRelative) const
{
    // Sharing both reading and writing lets a test look at a file that is still open for writing,
    // as long as that opener shares reading.
    HANDLE h = ::CreateFileA(Path(inRelative).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Any failed open gives this marker, which keeps a missing file apart from an empty one.
    if (h == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string data(::GetFileSize(h, nullptr), '\0');
    DWORD n = 0;
    if (!data.empty())
        ::ReadFile(h, &data[0], DWORD(data.size()), &n, nullptr);
    ::CloseHandle(h);
    return data;
}

bool ScratchFolder::Exists(const std::string& inRelative) const
{
    const std::string path = inRelative.empty() ? mRoot : Path(inRelative);
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void ScratchFolder::MakeShortcut(const std::string& inRelative, const std::string& inTargetPath) const
{
    ::CoInitialize(nullptr);
    IShellLinkA* link = nullptr;
    IPersistFile* file = nullptr;
    ASSERT_EQ(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&link)), S_OK);
    link->SetPath(inTargetPath.c_str());
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    // Save takes a wide path; the -1 below makes the conversion include the terminating zero.
    WCHAR wide[MAX_PATH];
    ::MultiByteToWideChar(CP_ACP, 0, Path(inRelative).c_str(), -1, wide, MAX_PATH);
    EXPECT_EQ(file->Save(wide, TRUE), S_OK) << inRelative;
    // Both interfaces have to be released before CoUninitialize ends the use of COM.
    file->Release();
    link->Release();
    ::CoUninitialize();
}

PStr::PStr(const std::string& inText)
{
    // One length byte can count to 255, so longer text is cut: 300 characters keep their first
    // 255. No terminator is added.
    const size_t n = inText.size() < 255 ? inText.size() : 255;
    mData[0] = Uint8(n);
    std::memcpy(mData + 1, inText.data(), n);
}

std::string Printable(const std::string& inText)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : inText) {
        // Space and backslash are escaped too, so a backslash in the result always starts an
        // escape: "a b" becomes "a\x20b".
        if (c > 32 && c < 127 && c != '\\') {
            out += char(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}
