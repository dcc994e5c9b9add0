// File references, folder listings, type and creator codes, the flattened-file stream and folder path data.
#pragma once

#include "Types.h"
#include "UDateTime.h"
#include "UMemory.h"

// A file or folder named by one full system path; holds the open file and any stream state.
struct TFileSysRefObj;

// Special parents: where a parent reference is expected, these name a base folder.
inline TFileSysRefObj* const fsParent_Root = reinterpret_cast<TFileSysRefObj*>(-1);
inline TFileSysRefObj* const fsParent_ProgramFolder = reinterpret_cast<TFileSysRefObj*>(-2);
inline TFileSysRefObj* const fsParent_TempFolder = reinterpret_cast<TFileSysRefObj*>(-3);
inline TFileSysRefObj* const fsParent_AppFolder = reinterpret_cast<TFileSysRefObj*>(-4);

// Options of UFileSys::New; 0 checks nothing.
enum {
    fsOption_NilIfNoParent   = 0x001,
    fsOption_NilIfNotExists  = 0x002,
    fsOption_NilIfExists     = 0x004,
    fsOption_NilIfNotFile    = 0x008,
    fsOption_NilIfNotFolder  = 0x010,
    fsOption_FailIfNotExists = 0x020,
    fsOption_FailIfExists    = 0x040,
    fsOption_FailIfNotFile   = 0x080,
    fsOption_FailIfNotFolder = 0x100,
    fsOption_ResolveAliases  = 0x200
};

// What UFileSys::New found at the path.
enum {
    fsKind_NoParent    = 0,
    fsKind_Missing     = 1,
    fsKind_File        = 2,
    fsKind_Folder      = 3,
    fsKind_FileAlias   = 4,
    fsKind_FolderAlias = 5,
    fsKind_BrokenAlias = 6
};

// Permissions of Open and CreateFileAndOpen: access in the low four bits, sharing above.
enum {
    fsPerm_Read      = 0x01,
    fsPerm_Write     = 0x02,
    fsPerm_ReadWrite = 0x03,
    fsPerm_DenyRead  = 0x10,
    fsPerm_DenyWrite = 0x20
};

// Create modes of CreateFileAndOpen (any other value creates a new file only).
enum {
    fsCreate_New          = 0,
    fsCreate_Truncate     = 2,
    fsCreate_OpenExisting = 3,
    fsCreate_OpenOrCreate = 4
};

// One record of a folder listing (machine order; codes as their four characters in
// order). The name follows the fixed part; records are padded to a multiple of 4 bytes.
struct SFSListItem {
    Uint32 typeCode;
    Uint32 creatorCode;
    Uint32 size;            // a folder's number of items
    Uint32 flags;
    Uint32 rsvd;
    SDateTimeStamp createdDate;
    SDateTimeStamp modifiedDate;
    Uint8 name[1];          // length byte, then the name
};

// A code literal ('TEXT') in the form codes take in memory: its four characters in order.
inline Uint32 _FSCodeBytes(Uint32 inCode)
{
    Uint32 bytes;
    WriteBE32(&bytes, inCode);
    return bytes;
}

// While true, following a shortcut may let the system search for a moved target with its own window.
extern bool _FSAliasUI;

class UFileSys {
public:
    // --- making and freeing references
    // Folder path: CR-separated names (length-prefixed, may be null); name length-prefixed or null.
    static TFileSysRefObj* New(TFileSysRefObj* inParent, const Uint8* inFolderPath, const Uint8* inName,
                               Uint32 inOptions = 0, Uint16* outKind = nullptr);
    // Folders as path data. Meant for names from peers: every name is made valid, nothing
    // may climb out of the parent and no shortcut is followed.
    static TFileSysRefObj* New(TFileSysRefObj* inParent, const void* inPathData, Uint32 inPathSize,
                               const Uint8* inName, Uint32 inOptions = 0, Uint16* outKind = nullptr);
    static TFileSysRefObj* NewTemp(TFileSysRefObj* inParent);
    static TFileSysRefObj* Clone(TFileSysRefObj* inRef);
    static void Dispose(TFileSysRefObj* inRef);
    static void SetRef(TFileSysRefObj* inRef, TFileSysRefObj* inSource);
    static bool Equals(TFileSysRefObj* inA, TFileSysRefObj* inB);
    static TFileSysRefObj* _FSNewRefFromWinPath(const void* inPath, Uint32 inLength);
    static TFileSysRefObj* _FSGetModuleRef();
    static Uint32 _GetWinPath(TFileSysRefObj* inRef, void* outPath, Uint32 inMaxSize);
    static Uint32 GetTempPathA(void* outPath, Uint32 inMaxSize);

    // --- names (length-prefixed)
    static void GetName(TFileSysRefObj* inRef, Uint8* outName, Uint32* outScript = nullptr);
    static void SetName(TFileSysRefObj* inRef, const Uint8* inName, Uint32 inScript = 0);
    static void SetRefName(TFileSysRefObj* inRef, const Uint8* inName, Uint32 inScript = 0);
    static Uint32 ValidateFileName(void* ioName, Uint32 inSize, Uint32 inScript = 0);

    // --- items on disk
    static bool Exists(TFileSysRefObj* inRef, bool* outIsFolder = nullptr);
    static void CreateFile(TFileSysRefObj* inRef, Uint32 inType, Uint32 inCreator);
    static void CreateFolder(TFileSysRefObj* inRef);
    static void DeleteFile(TFileSysRefObj* inRef);
    static void DeleteFolder(TFileSysRefObj* inRef);
    static void DeleteFolderContents(TFileSysRefObj* inRef);
    static void MoveToTrash(TFileSysRefObj* inRef);
    static void Move(TFileSysRefObj* inRef, TFileSysRefObj* inDestFolder);
    static void MoveAndRename(TFileSysRefObj* inRef, TFileSysRefObj* inDestFolder, const Uint8* inNewName);
    static void SwapData(TFileSysRefObj* inA, TFileSysRefObj* inB);
    static bool Copy(TFileSysRefObj* inSource, TFileSysRefObj* inDest, Uint32 inType, Uint32 inCreator);
    static void GetTypeAndCreatorCode(TFileSysRefObj* inRef, Uint32* outType, Uint32* outCreator);
    static void GetDateStamp(TFileSysRefObj* inRef, SDateTimeStamp* outModified, SDateTimeStamp* outCreated);
    static void SetComment(TFileSysRefObj* inRef, const void* inComment, Uint32 inSize, Uint32 inScript = 0);

    // --- the open file (one per reference)
    static void Open(TFileSysRefObj* inRef, Uint32 inPerm);
    static void CreateFileAndOpen(TFileSysRefObj* inRef, Uint32 inType, Uint32 inCreator,
                                  Uint32 inCreateMode, Uint32 inPerm);
    static void Close(TFileSysRefObj* inRef);
    static Uint32 Read(TFileSysRefObj* inRef, Uint32 inOffset, void* outData, Uint32 inSize, Uint32 inOptions = 0);
    static Uint32 Write(TFileSysRefObj* inRef, Uint32 inOffset, const void* inData, Uint32 inSize,
                        Uint32 inOptions = 0);
    static Uint32 GetSize(TFileSysRefObj* inRef, Uint32 inOptions = 0);
    static void SetSize(TFileSysRefObj* inRef, Uint32 inSize);
    static THdlObj* ReadToHdl(TFileSysRefObj* inRef, Uint32 inOffset, Uint32& ioSize, Uint32 inOptions = 0);

    // --- listings and dialogs
    static THdlObj* GetListing(TFileSysRefObj* inFolder, Uint32 inOptions = 0);
    // Offset 0 starts at the first record; every output may be null.
    static bool GetListNext(THdlObj* inListing, Uint32& ioOffset, Uint8* outName, Uint32* outType,
                            Uint32* outCreator, Uint32* outSize, SDateTimeStamp* outCreated,
                            SDateTimeStamp* outModified, Uint32* outFlags);
    static TFileSysRefObj* UserSelectFile(const Uint32* inTypeList = nullptr, Uint32 inTypeCount = 0);
    static TFileSysRefObj* UserSaveFile(const Uint8* inDefaultName, const Uint8* inTitle = nullptr,
                                        Uint32 inA = 0, Uint32 inB = 0, Uint32 inC = 0);

    // --- the flattened-file stream
    static void StartFlatten(TFileSysRefObj* inRef);
    static void ResumeFlatten(TFileSysRefObj* inRef, const void* inResumeData, Uint32 inResumeSize);
    static Uint32 GetFlattenSize(TFileSysRefObj* inRef);
    static Uint32 ProcessFlatten(TFileSysRefObj* inRef, void* outData, Uint32 inMaxSize);
    static bool IsFlattening(TFileSysRefObj* inRef);
    static void StartUnflatten(TFileSysRefObj* inRef);
    static THdlObj* ResumeUnflatten(TFileSysRefObj* inRef);
    static bool ProcessUnflatten(TFileSysRefObj* inRef, const void* inData, Uint32 inSize);
    static void StopUnflatten(TFileSysRefObj* inRef);

    // --- folder path data: u16 count, then per element u16 value, length byte, name
    static Uint32 GetPathTargetName(const void* inPathData, Uint32 inPathSize, void* outName,
                                    Uint32 inMaxSize, Uint16* outValue = nullptr,
                                    const Uint8** outNamePtr = nullptr);
    // The size of the data cut after its first inDepth elements; 0 for null data or data
    // too short for the elements it is asked to measure.
    static Uint32 GetPathSize(const void* inPathData, Uint32 inPathSize, Uint32 inDepth);
    // Fails (1,11) above 2,048 bytes and (1,9) for data too short for its elements.
    static Uint32 ValidateFilePath(void* ioPathData, Uint32 inPathSize);
    static Uint32 ConvertUrlToPathData(const void* inText, Uint32 inLength, void* outPathData, Uint32 inRoom);
    // Appends one element within inRoom bytes and returns the new size; fails (1,2) for a
    // name over 255 bytes, (1,8) for current data without a count, (1,9) when it does not fit.
    static Uint32 AppendToPath(void* ioPathData, Uint32 inPathSize, Uint32 inRoom,
                               const void* inName, Uint32 inNameLength, Uint16 inValue = 0);
};

// Disposes the reference it holds when it goes out of scope.
class StFileSysRef {
public:
    explicit StFileSysRef(TFileSysRefObj* inRef = nullptr) : mRef(inRef) {}
    ~StFileSysRef() { UFileSys::Dispose(mRef); }
    StFileSysRef(const StFileSysRef&) = delete;
    StFileSysRef& operator=(const StFileSysRef&) = delete;

    operator TFileSysRefObj*() const { return mRef; }
    TFileSysRefObj* Get() const { return mRef; }
    TFileSysRefObj* Release() { TFileSysRefObj* ref = mRef; mRef = nullptr; return ref; }
    void Reset(TFileSysRefObj* inRef) { UFileSys::Dispose(mRef); mRef = inRef; }

private:
    TFileSysRefObj* mRef;
};

// Closes the reference's file when it goes out of scope.
class StFileOpener {
public:
    explicit StFileOpener(TFileSysRefObj* inRef) : mRef(inRef) {}
    StFileOpener(TFileSysRefObj* inRef, Uint32 inPerm) : mRef(inRef) { UFileSys::Open(inRef, inPerm); }
    ~StFileOpener() { UFileSys::Close(mRef); }
    StFileOpener(const StFileOpener&) = delete;
    StFileOpener& operator=(const StFileOpener&) = delete;

private:
    TFileSysRefObj* mRef;
};
