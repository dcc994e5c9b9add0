// The listing task and the file administration tasks of QuorvelFileTasks.h: one request each, the reply routed or only judged.
#include "QuorvelFileTasks.h"

#include "Quorvel.h"
#include "UFieldData.h"
#include "UMemory.h"
#include "UText.h"
#include "UTransact.h"

#include <cstdarg>
#include <cstring>

namespace {

// A row in the tasks window whose text comes with its first progress.
const Uint8 kNoText[] = {0};

// A length-prefixed text made by the formatter.
void PFormat(Uint8* outText, const char* inFormat, ...)
{
    // The caller's buffer must hold 256 bytes: one length byte and up to 255 of text. The text is
    // written from the second byte on and the returned count becomes the first, so a 3-character
    // result gives a 3 followed by those characters.
    va_list args;
    va_start(args, inFormat);
    outText[0] = Uint8(UText::FormatArg(outText + 1, 255, inFormat, args));
    va_end(args);
}

void CopyPString(Uint8* outText, const Uint8* inText)
{
    // A null source leaves an empty text. Otherwise the length byte is copied along with the
    // characters, so a 5-character name moves 6 bytes and the target needs room for up to 256.
    outText[0] = 0;
    if (inText)
        std::memcpy(outText, inText, inText[0] + 1);
}

// A path without an element is the top folder: no field.
void AddPath(TFieldDataObj* ioFields, Uint16 inID, const void* inPath, Uint32 inPathSize)
{
    UMyProtocol::AddPathData(ioFields, inID, inPath, inPathSize);
}

void AddName(TFieldDataObj* ioFields, const Uint8* inName)
{
    // The field gets the bare characters; the length byte is skipped and passed as the field's
    // size instead.
    UFieldData::AddField(ioFields, kFieldFileName, inName + 1, inName[0]);
}

Uint32 ShortDesc(void* outText, Uint32 inMaxSize, const Uint8* inName, const char* inWithName,
                 const char* inWithout)
{
    if (inName[0])
        return UText::Format(outText, inMaxSize, inWithName, inName);
    // The fallback goes in as an argument, not as the format, so a percent sign in it would stay
    // plain text.
    return UText::Format(outText, inMaxSize, "%s", inWithout);
}

}  // namespace

// --- CMyGetFileListTask

CMyGetFileListTask::CMyGetFileListTask(const void* inPath, Uint32 inPathSize) : CMyTransactTask(kNoText)
{
    // The root listing skips the branch below, yet the progress text here and GetShortDesc both
    // test this length byte.
    mName[0] = 0;
    if (inPath && inPathSize) {
        // The task needs its own copy because ListsPath and Process use the path after the
        // constructor has returned.
        mPathData = UMemory::New(inPath, inPathSize);
        mPathSize = inPathSize;
        mName[0] = Uint8(UFileSys::GetPathTargetName(mPathData, mPathSize, mName + 1, 255));
    }
    // A throwing constructor never reaches this class's destructor, so the path copy has to be
    // released here before the exception travels on.
    try {
        AddPath(mFieldData, kFieldFilePath, mPathData, mPathSize);
        SendRequest(kTranGetFileList);
    } catch (...) {
        UMemory::Dispose(mPathData);
        mPathData = nullptr;
        throw;
    }
    // A root listing has no name and therefore passes an empty text.
    Str255 text;
    text[0] = 0;
    if (mName[0])
        PFormat(text, "Listing folder \xD2%#s\xD3", mName);
    SetProgress(0, 1, text);
}

CMyGetFileListTask::~CMyGetFileListTask()
{
    UMemory::Dispose(mPathData);
}

// Compares paths byte for byte, with a null or zero-size path standing for the root. The root
// matches only a task that holds no path; a 12-byte path against a stored 10-byte one fails on
// size before memcmp could read past the shorter block.
bool CMyGetFileListTask::ListsPath(const void* inPath, Uint32 inPathSize) const
{
    if (!inPath || !inPathSize)
        return !mPathData;
    return mPathData && mPathSize == inPathSize && std::memcmp(mPathData, inPath, inPathSize) == 0;
}

void CMyGetFileListTask::Process()
{
    // Runs on each call, also while the reply is still incomplete, so the bar follows the bytes
    // received. The session pointer may be null, hence the test.
    if (mTranSession)
        SetProgress(UTransact::GetSessionReceiveTransferedSize(mTranSession),
                    UTransact::GetSessionReceiveSize(mTranSession));
    Uint32 error;
    // While this returns false the task stays unfinished, and a later call tries again.
    if (!ReceiveReply(error))
        return;
    // The server's verdict comes before the fields reach the folder window; should this call
    // throw, neither the window nor Finish is touched.
    gApp->CheckServerError(error, mFieldData);
    gApp->SetFolderWinContent(mPathData, mPathSize, mFieldData);
    Finish();
}

Uint32 CMyGetFileListTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    return ShortDesc(outText, inMaxSize, mName, "Listing folder: %#s...", "Listing root folder...");
}

// --- the administration tasks: start text at 1 of 2, the verdict at 2 of 2

#define MY_ADMIN_PROCESS(Class)                         \
    void Class::Process()                               \
    {                                                   \
        Uint32 error;                                   \
        if (!ReceiveReply(error))                       \
            return;                                     \
        gApp->CheckServerError(error, mFieldData);      \
        SetProgress(2, 2);                              \
        Finish();                                       \
    }

// The path is used only during construction, so just the name is kept, for GetShortDesc.
// inIsFolder picks the progress wording and is not sent to the server.
CMyDeleteFileTask::CMyDeleteFileTask(const void* inPath, Uint32 inPathSize, const Uint8* inName, bool inIsFolder)
    : CMyTransactTask(kNoText)
{
    CopyPString(mName, inName);
    Str255 text;
    PFormat(text, inIsFolder ? "Delete folder \xD2%#s\xD3" : "Delete file \xD2%#s\xD3", mName);
    SetProgress(1, 2, text);
    AddName(mFieldData, mName);
    AddPath(mFieldData, kFieldFilePath, inPath, inPathSize);
    // The cached listing is reported as changed before the request goes out, whatever the reply
    // will be.
    gApp->ChangedCacheFileList(inPath, inPathSize);
    SendRequest(kTranDeleteFile);
}
// Progress reaches 2 of 2 only once the reply is in and CheckServerError has returned.
MY_ADMIN_PROCESS(CMyDeleteFileTask)

Uint32 CMyDeleteFileTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    return ShortDesc(outText, inMaxSize, mName, "Deleting file: %#s...", "Deleting file...");
}

CMyNewFolderTask::CMyNewFolderTask(const void* inPath, Uint32 inPathSize, const Uint8* inName)
    : CMyTransactTask(kNoText)
{
    CopyPString(mName, inName);
    Str255 text;
    PFormat(text, "Create folder \xD2%#s\xD3", mName);
    SetProgress(1, 2, text);
    AddName(mFieldData, mName);
    // This is the folder that will contain the new one; the new folder's own name travels in the
    // name field.
    AddPath(mFieldData, kFieldFilePath, inPath, inPathSize);
    gApp->ChangedCacheFileList(inPath, inPathSize);
    SendRequest(kTranNewFolder);
}
MY_ADMIN_PROCESS(CMyNewFolderTask)

Uint32 CMyNewFolderTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    return ShortDesc(outText, inMaxSize, mName, "Creating folder: %#s...", "Creating folder...");
}

CMySetFileInfoTask::CMySetFileInfoTask(const void* inPath, Uint32 inPathSize, const Uint8* inName,
                                       const Uint8* inNewName, const Uint8* inComment)
    : CMyTransactTask(kNoText)
{
    CopyPString(mName, inName);
    Str255 text;
    PFormat(text, "Set info for file/folder \xD2%#s\xD3", mName);
    SetProgress(1, 2, text);
    AddName(mFieldData, mName);
    AddPath(mFieldData, kFieldFilePath, inPath, inPathSize);
    // Null and empty both mean no rename and send no field. Only a rename alters what the folder's
    // list shows by name, so a call with just a comment leaves the cache alone.
    if (inNewName && inNewName[0]) {
        UFieldData::AddField(mFieldData, kFieldFileNewName, inNewName + 1, inNewName[0]);
        gApp->ChangedCacheFileList(inPath, inPathSize);
    }
    if (inComment && inComment[0])
        UFieldData::AddField(mFieldData, kFieldFileComment, inComment + 1, inComment[0]);
    SendRequest(kTranSetFileInfo);
}
MY_ADMIN_PROCESS(CMySetFileInfoTask)

Uint32 CMySetFileInfoTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    return ShortDesc(outText, inMaxSize, mName, "Set info for: %#s...", "Setting file info...");
}

// The name comes first here, unlike in the delete, new folder and info tasks. It stays the same in
// both places, since only the folder paths differ.
CMyMoveFileTask::CMyMoveFileTask(const Uint8* inName, const void* inPath, Uint32 inPathSize,
                                 const void* inDestPath, Uint32 inDestPathSize)
    : CMyTransactTask(kNoText)
{
    CopyPString(mName, inName);
    Str255 text;
    PFormat(text, "Move file/folder \xD2%#s\xD3", mName);
    SetProgress(1, 2, text);
    AddName(mFieldData, mName);
    AddPath(mFieldData, kFieldFilePath, inPath, inPathSize);
    AddPath(mFieldData, kFieldFileNewPath, inDestPath, inDestPathSize);
    // The source folder loses an entry and the destination gains one, so both cached lists are out
    // of date.
    gApp->ChangedCacheFileList(inPath, inPathSize);
    gApp->ChangedCacheFileList(inDestPath, inDestPathSize);
    SendRequest(kTranMoveFile);
}
MY_ADMIN_PROCESS(CMyMoveFileTask)

Uint32 CMyMoveFileTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    return ShortDesc(outText, inMaxSize, mName, "Moving: %#s...", "Moving file/folder...");
}

CMyMakeFileAliasTask::CMyMakeFileAliasTask(const Uint8* inName, const void* inPath, Uint32 inPathSize,
                                           const void* inDestPath, Uint32 inDestPathSize)
    : CMyTransactTask(kNoText)
{
    CopyPString(mName, inName);
    Str255 text;
    PFormat(text, "Make alias of \xD2%#s\xD3", mName);
    SetProgress(1, 2, text);
    AddName(mFieldData, mName);
    AddPath(mFieldData, kFieldFilePath, inPath, inPathSize);
    AddPath(mFieldData, kFieldFileNewPath, inDestPath, inDestPathSize);
    // Making an alias leaves the source folder as it was; only the destination's list gains an
    // entry.
    gApp->ChangedCacheFileList(inDestPath, inDestPathSize);
    SendRequest(kTranMakeFileAlias);
}
MY_ADMIN_PROCESS(CMyMakeFileAliasTask)

Uint32 CMyMakeFileAliasTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    return ShortDesc(outText, inMaxSize, mName, "Making link to: %#s...", "Making link...");
}
