// Shell services of UFileSys: shortcut files, the recycle bin, deleting whole folders and the open and save dialogs.
#include "Win32(W).h"
#include <objbase.h>
#include <shlobj.h>
#include <shellapi.h>
#include <commdlg.h>

#include "UFileSysObj.h"
#include "UError.h"
#include "UText.h"

#include <cstring>

namespace {

// Balances the COM initialisation this thread may or may not have had already.
class StComUser {
public:
    // CoInitialize also succeeds, with S_FALSE, when the thread was initialised before, and that
    // success must be paired with a CoUninitialize too. A failure, such as another threading mode
    // already in force, must not be paired, so the flag records which case it was.
    StComUser() : mInitialised(SUCCEEDED(::CoInitialize(nullptr))) {}
    ~StComUser()
    {
        if (mInitialised)
            ::CoUninitialize();
    }

private:
    bool mInitialised;
};

// The null check lets ReadAlias release both pointers even when its chain of calls stopped before
// filling them.
template <class T>
void Release(T*& ioObject)
{
    if (ioObject) {
        ioObject->Release();
        ioObject = nullptr;
    }
}

// The target path stored in one shortcut file, or empty.
std::string ReadAlias(const std::string& inPath)
{
    // IPersistFile::Load takes a wide path. One that does not fit in MAX_PATH characters with its
    // zero makes the conversion fail, and the result is empty.
    WCHAR wide[MAX_PATH];
    if (!::MultiByteToWideChar(CP_ACP, 0, inPath.c_str(), -1, wide, MAX_PATH))
        return std::string();
    // The destructor runs on return, after both interfaces have been released below; releasing
    // them after CoUninitialize would be too late.
    StComUser com;
    IShellLinkA* link = nullptr;
    IPersistFile* file = nullptr;
    char target[MAX_PATH + 1] = {};
    WIN32_FIND_DATAA find;
    // Each call relies on what the one before it obtained, so the order of the chain matters.
    // GetPath is compared with S_OK because S_FALSE, though a success code, means that there is no
    // path.
    const bool read =
        SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                     reinterpret_cast<void**>(&link)))
        && SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))
        && SUCCEEDED(file->Load(wide, STGM_READ))
        && SUCCEEDED(link->Resolve(nullptr, SLR_ANY_MATCH | (_FSAliasUI ? 0 : SLR_NO_UI)))
        && link->GetPath(target, MAX_PATH, &find, SLGP_UNCPRIORITY) == S_OK;
    if (!read)
        target[0] = 0;
    Release(file);
    Release(link);
    return std::string(target);
}

// True for folders as well as files; a path whose attributes can't be read counts as missing.
bool PathExists(const std::string& inPath)
{
    return ::GetFileAttributesA(inPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Runs one shell file operation on an existing path below the shell's length limit.
void ShellFileOp(TFileSysRefObj* inRef, UINT inFunc, FILEOP_FLAGS inFlags)
{
    CheckObject(inRef);
    const Uint32 kShellPathLimit = 4095;
    if (inRef->pathLength >= kShellPathLimit || !PathExists(inRef->path))
        return;
    // The shell takes a list of paths, each zero-terminated, the list closed by another zero.
    std::string from(inRef->path, inRef->pathLength);
    from.push_back(0);
    from.push_back(0);
    SHFILEOPSTRUCTA op = {};
    op.wFunc = inFunc;
    op.pFrom = from.data();
    op.fFlags = inFlags;
    const int result = ::SHFileOperationA(&op);
    if (result != 0)
        _FailWinError(result);
}

// The system's open or save dialog over all files, starting from the path given (MAX_PATH + 1
// bytes); the chosen file, or null when cancelled.
TFileSysRefObj* FileDialog(bool inSave, char* ioPath, const char* inDefaultExtension, const char* inTitle,
                           DWORD inFlags)
{
    // An installed callback takes the place of the system dialog. Its prompt is a length byte
    // followed by the text, so a title of 300 characters is cut to 255.
    if (gModalDialogProc) {
        Uint8 prompt[256] = {};
        const size_t titleLength = inTitle ? std::strlen(inTitle) : 0;
        prompt[0] = Uint8(titleLength < 255 ? titleLength : 255);
        std::memcpy(prompt + 1, inTitle ? inTitle : "", prompt[0]);
        const Int32 answer = gModalDialogProc(inSave ? modalDialog_SaveFile : modalDialog_OpenFile, prompt, ioPath,
                                              MAX_PATH + 1);
        // Keeps the strlen below inside the buffer, whatever the callback wrote.
        ioPath[MAX_PATH] = 0;
        if (answer != modalAnswer_OK || !ioPath[0])
            return nullptr;
        return UFileSys::_FSNewRefFromWinPath(ioPath, Uint32(std::strlen(ioPath)));
    }
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = ::GetActiveWindow();
    ofn.lpstrFilter = "All Files (*.*)\0*.*\0";
    ofn.lpstrFile = ioPath;
    ofn.nMaxFile = MAX_PATH + 1;
    ofn.lpstrDefExt = inDefaultExtension;
    ofn.lpstrTitle = inTitle;
    ofn.Flags = inFlags | OFN_HIDEREADONLY | OFN_LONGNAMES;
    if (!(inSave ? ::GetSaveFileNameA(&ofn) : ::GetOpenFileNameA(&ofn)))
        return nullptr;
    return UFileSys::_FSNewRefFromWinPath(ioPath, Uint32(std::strlen(ioPath)));
}

} // namespace

// Follows a chain of shortcuts to something that is not a shortcut. Each hop uses up one of
// inDepth, which ends a circle of shortcuts: with depth 1, a shortcut to a second shortcut gives
// false. On failure outTarget is left empty.
bool _FSFollowAlias(const std::string& inPath, std::string& outTarget, Uint32 inDepth)
{
    outTarget.clear();
    if (inDepth == 0)
        return false;
    const std::string target = ReadAlias(inPath);
    if (target.empty() || !PathExists(target))
        return false;
    if (_FSIsAliasName(target.data(), Uint32(target.size())))
        return _FSFollowAlias(target, outTarget, inDepth - 1);
    outTarget = target;
    return true;
}

// Rebuilds the path element by element and replaces a missing element X by the target of X.lnk.
// For "C:\Docs\a.txt" with no Docs but a Docs.lnk to "D:\Work", result goes from "C:\Docs" to
// "D:\Work", and the next round checks "D:\Work\a.txt". outResult is written on success only.
bool _FSFollowPathAliases(const std::string& inPath, std::string& outResult)
{
    std::string result;
    size_t start = 0;
    while (start <= inPath.size()) {
        size_t end = inPath.find('\\', start);
        if (end == std::string::npos)
            end = inPath.size();
        const std::string element = inPath.substr(start, end - start);
        if (start > 0)
            result += '\\';
        result += element;
        start = end + 1;
        // Empty elements (doubled or leading backslashes) and the drive need no check.
        if (element.empty() || (result.size() == 2 && result[1] == ':') || PathExists(result))
            continue;
        if (_FSIsAliasName(element.data(), Uint32(element.size())))
            return false;
        const std::string alias = result + ".lnk";
        const DWORD attr = ::GetFileAttributesA(alias.c_str());
        // A folder may bear a name ending in .lnk too, but it is no shortcut to follow.
        if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY))
            return false;
        if (!_FSFollowAlias(alias, result))
            return false;
    }
    outResult = result;
    return true;
}

// The path of the folder itself goes to the shell, so the folder is deleted along with its
// contents. Without FOF_ALLOWUNDO nothing is kept for undoing.
void UFileSys::DeleteFolderContents(TFileSysRefObj* inRef)
{
    ShellFileOp(inRef, FO_DELETE, FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI);
}

void UFileSys::MoveToTrash(TFileSysRefObj* inRef)
{
    ShellFileOp(inRef, FO_DELETE,
                FOF_ALLOWUNDO | FOF_SILENT | FOF_NOCONFIRMATION | FOF_RENAMEONCOLLISION | FOF_NOCONFIRMMKDIR
                    | FOF_NOERRORUI);
}

// --- dialogs

TFileSysRefObj* UFileSys::UserSelectFile(const Uint32*, Uint32)
{
    char path[MAX_PATH + 1] = {};
    return FileDialog(false, path, nullptr, nullptr, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
}

TFileSysRefObj* UFileSys::UserSaveFile(const Uint8* inDefaultName, const Uint8* inTitle, Uint32, Uint32, Uint32)
{
    const Uint32 kMaxExtension = 15;
    char path[MAX_PATH + 1] = {};
    char extension[kMaxExtension + 1] = {};
    char title[256] = {};
    if (inDefaultName && inDefaultName[0]) {
        // ValidateFileName gets a copy because the caller's name is const. A length byte of 255
        // needs 256 bytes, just what the buffer holds.
        Uint8 name[256];
        std::memcpy(name, inDefaultName, 1 + inDefaultName[0]);
        const Uint32 length = ValidateFileName(name + 1, name[0]);
        std::memcpy(path, name + 1, length < MAX_PATH ? length : MAX_PATH);
        // The last dot counts: "a.tar.gz" gives "gz". The copy stops at 15 characters, so the
        // zeroed last byte still ends the string.
        if (const char* dot = std::strrchr(path, '.'))
            std::strncpy(extension, dot + 1, kMaxExtension);
    }
    if (inTitle) {
        std::memcpy(title, inTitle + 1, inTitle[0]);
        UText::MacToWindows(title, inTitle[0], title);
    }
    // Null rather than an empty string makes the system dialog use its own title and append no
    // extension.
    return FileDialog(true, path, extension[0] ? extension : nullptr, title[0] ? title : nullptr,
                      OFN_OVERWRITEPROMPT);
}
