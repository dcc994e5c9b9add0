// The client's files beside the program: the folder "Data" and what it holds, the download folder, partial downloads, whole-file writes.
#include "Quorvel.h"
#include "CTextView.h"
#include "UEditText.h"
#include "UError.h"
#include "UFileSys.h"
#include "URez.h"
#include "UText.h"

#include <cstring>
#include <string>

TFileSysRefObj* gLocalFilesFolder = nullptr;

static const Uint8 kDataFolderName[] = "\x04" "Data";
static const Uint8 kRezFileName[] = "\x0B" "quorvel.dat";
// one name to the file system: it reaches into "Data"
static const Uint8 kRezFilePath[] = "\x11" "Data//quorvel.dat";
static const Uint8 kNewsHistName[] = "\x0C" "News History";
static const Uint8 kLeechFolderName[] = "\x0D" "Leeched Goods";
static const Uint8 kDownloadFolderName[] = "\x09" "Downloads";
static const char kPartialSuffix[] = ".qpf";
static const char kFreshSuffix[] = ".new";
static const char kFormerSuffix[] = ".old";
constexpr Uint32 kTextFileType = 'TEXT';
constexpr Uint32 kTextFileCreator = 'ttxt';

static TFileSysRefObj* LocalFolder()
{
    return gLocalFilesFolder ? gLocalFilesFolder : fsParent_ProgramFolder;
}

// A file of the folder "Data", which is made when missing; a file of that name that an
// older installation kept beside the program is moved in first.
static TFileSysRefObj* NewDataFileRef(TFileSysRefObj* inFolder, const Uint8* inName)
{
    StFileSysRef data(UFileSys::New(inFolder, nullptr, kDataFolderName));
    if (!UFileSys::Exists(data))
        UFileSys::CreateFolder(data);
    StFileSysRef inData(UFileSys::New(data, nullptr, inName));
    if (!UFileSys::Exists(inData)) {
        StFileSysRef beside(UFileSys::New(inFolder, nullptr, inName));
        if (UFileSys::Exists(beside))
            UFileSys::Move(beside, data);
    }
    return inData.Release();
}

// The name with a suffix, the name cut so that the whole stays a name.
static void AppendSuffix(const Uint8* inName, const char* inSuffix, Uint8* outName)
{
    const Uint32 suffixLength = Uint32(std::strlen(inSuffix));
    const Uint32 nameLength = inName[0] + suffixLength > 255 ? 255 - suffixLength : inName[0];
    std::memcpy(outName + 1, inName + 1, nameLength);
    std::memcpy(outName + 1 + nameLength, inSuffix, suffixLength);
    outName[0] = Uint8(nameLength + suffixLength);
}

// A reference beside the given one, under its name with a suffix.
static TFileSysRefObj* NewSiblingRef(TFileSysRefObj* inRef, const char* inSuffix)
{
    Str255 name, sibling;
    UFileSys::GetName(inRef, name);
    AppendSuffix(name, inSuffix, sibling);
    StFileSysRef ref(UFileSys::Clone(inRef));
    UFileSys::SetRefName(ref, sibling);
    return ref.Release();
}

// Clean-up after a failure: its own errors would hide the one that matters.
static void DiscardQuietly(TFileSysRefObj* inFile)
{
    try {
        UFileSys::Close(inFile);
        UFileSys::DeleteFile(inFile);
    } catch (const SError&) {
    }
}

static void WriteAll(TFileSysRefObj* inFile, Uint32 inOffset, const void* inData, Uint32 inSize)
{
    if (UFileSys::Write(inFile, inOffset, inData, inSize) != inSize)
        __Fail(kErrDiskFull);
}

void CMyApplication::LoadRezFile()
{
    // the resource unit finds it by its path from the program's own folder
    UFileSys::Dispose(NewDataFileRef(fsParent_ProgramFolder, kRezFileName));
    URez::AddProgramFileToSearchChain(kRezFilePath);
}

TFileSysRefObj* CMyApplication::NewLocalDataFileRef(const Uint8* inName)
{
    return NewDataFileRef(LocalFolder(), inName);
}

TFileSysRefObj* CMyApplication::GetNewsHistRef()
{
    return NewLocalDataFileRef(kNewsHistName);
}

TFileSysRefObj* CMyApplication::GetDownloadFolder()
{
    Uint16 kind = fsKind_Missing;
    StFileSysRef leech(UFileSys::New(LocalFolder(), nullptr, kLeechFolderName, fsOption_ResolveAliases, &kind));
    mIsLeechMode = kind == fsKind_Folder;
    if (mIsLeechMode)
        return leech.Release();
    StFileSysRef downloads(UFileSys::New(LocalFolder(), nullptr, kDownloadFolderName,
                                         fsOption_ResolveAliases | fsOption_FailIfNotFolder, &kind));
    if (kind != fsKind_Folder)
        UFileSys::CreateFolder(downloads);
    return downloads.Release();
}

bool CMyApplication::FindResumableFile(TFileSysRefObj* ioRef, bool inIsFolder)
{
    if (inIsFolder)
        return UFileSys::Exists(ioRef);
    StFileSysRef partial(NewSiblingRef(ioRef, kPartialSuffix));
    bool isFolder = false;
    if (!UFileSys::Exists(partial, &isFolder) || isFolder)
        return false;
    UFileSys::SetRef(ioRef, partial);
    return true;
}

// --- writing whole files

// The new file is complete before the old one goes; the old one is set aside under a name
// of its own until the new one has taken its place, and comes back when that fails.
void CMyApplication::WriteWholeFile(TFileSysRefObj* inTarget, Uint32 inType, Uint32 inCreator,
                                    const std::function<void(TFileSysRefObj*)>& inWrite)
{
    StFileSysRef fresh(NewSiblingRef(inTarget, kFreshSuffix));
    UFileSys::DeleteFile(fresh);    // left by a write that failed before
    try {
        UFileSys::CreateFileAndOpen(fresh, inType, inCreator, fsCreate_New, fsPerm_Write);
        inWrite(fresh);
        UFileSys::Close(fresh);
    } catch (const SError&) {
        DiscardQuietly(fresh);
        throw;
    }

    Str255 name;
    UFileSys::GetName(inTarget, name);
    if (!UFileSys::Exists(inTarget)) {
        UFileSys::SetName(fresh, name);
        return;
    }
    StFileSysRef former(UFileSys::Clone(inTarget));
    StFileSysRef formerName(NewSiblingRef(inTarget, kFormerSuffix));
    UFileSys::DeleteFile(formerName);
    Str255 aside;
    UFileSys::GetName(formerName, aside);
    UFileSys::SetName(former, aside);
    try {
        UFileSys::SetName(fresh, name);
    } catch (const SError&) {
        UFileSys::SetName(former, name);
        DiscardQuietly(fresh);
        throw;
    }
    UFileSys::DeleteFile(former);
}

void CMyApplication::WriteWholeFile(TFileSysRefObj* inTarget, Uint32 inType, Uint32 inCreator, const void* inData,
                                    Uint32 inSize)
{
    WriteWholeFile(inTarget, inType, inCreator, [&](TFileSysRefObj* inFile) {
        UFileSys::SetSize(inFile, inSize);
        WriteAll(inFile, 0, inData, inSize);
    });
}

// --- saving a text

bool CMyApplication::SaveTextAs(CTextView* inView)
{
    if (!inView || !UEditText::GetTextSize(inView->mText))
        return false;
    StFileSysRef file(UFileSys::UserSaveFile(nullptr));
    if (!file)
        return false;

    const Uint32 size = UEditText::GetTextSize(inView->mText);
    std::string text(size, '\0');
    UEditText::GetText(inView->mText, text.data(), size);
    std::string lines;
    lines.reserve(size + size / 16);
    for (char c : text) {
        lines += c;
        if (c == '\r')
            lines += '\n';
    }
    WriteWholeFile(file, kTextFileType, kTextFileCreator, lines.data(), Uint32(lines.size()));
    return true;
}
