// "quorvel:" URLs and the start-up path they carry, the web addresses' settings, and the new-version announcement.
#include "Quorvel.h"

#include "CMyArchiveDecoder.h"
#include "MsgBox.h"
#include "QuorvelFileTasks.h"
#include "QuorvelMessages.h"
#include "QuorvelNewsTasks.h"
#include "QuorvelWebAddresses.h"

#include "UApplication.h"
#include "UEditText.h"
#include "UError.h"
#include "UExternalApp.h"
#include "UFileSys.h"
#include "UMemory.h"
#include "URez.h"
#include "UText.h"
#include "UTransport.h"
#include "UUrlText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Turns a quorvel: URL into a connection and a place to open, loads the web address settings, and
// runs the new-version offer. A URL's path is kept in mStartupPath: it is used at once if that
// server and login are already in session, otherwise a connection is begun and the path waits for
// a later ProcessStartupPath. The offer unpacks an archive from the program's resources and
// launches its program, or falls back to the update page kept by UMyWebAddresses.
const Int16 kIconInformation = 1001;
const Int16 kSoundBeep = 1;
const Int32 kUpdateArchiveID = 128;
const Uint32 kMaxStartupPathData = 4096;
// The largest settings file read.
const Uint32 kMaxWebAddressesSize = 16 * 1024;

// Pascal strings: the first byte is the length and must change with the wording, here 0x15 for 21
// characters. It is a literal of its own because a hex escape takes in all hex digits after it; in
// kCancel it would swallow the "Ca".
const Uint8 kNewVersionTitle[] = "\x15" "New Version Available";
const Uint8 kNewVersionText[] =
    "\x4C" "There is a new version of Quorvel Client.\r\rClick \"Ok\" to begin the download.";
const Uint8 kOk[] = "\x02" "Ok";
const Uint8 kCancel[] = "\x06" "Cancel";
const Uint8 kGo[] = "\x03" "Go!";
const Uint8 kWebAddressesName[] = "\x0D" "Web Addresses";

// Makes a Pascal string, cutting what does not fit: 40 bytes with inMax 31 keep their first 31.
// outText needs inMax + 1 bytes, and inMax may not pass 255.
void SetText(Uint8* outText, const void* inData, Uint32 inSize, Uint32 inMax)
{
    if (inSize > inMax)
        inSize = inMax;
    outText[0] = Uint8(inSize);
    if (inSize)
        std::memcpy(outText + 1, inData, inSize);
}

bool StartsWithNoCase(const Uint8* inText, Uint32 inSize, const char* inPrefix)
{
    const Uint32 n = Uint32(std::strlen(inPrefix));
    return inSize >= n && UText::CompareInsensitive(inText, inPrefix, n) == 0;
}

}  // namespace

// --- the web addresses

void CMyApplication::LoadWebAddresses()
{
    // Done first, so each early return below leaves the built-in set in force.
    UMyWebAddresses::Reset();
    std::string text;
    // a run may name a settings file of its own (the demo and the tests point at fakes)
    if (const char* path = std::getenv("QUORVEL_WEB_ADDRESSES")) {
        if (FILE* f = std::fopen(path, "rb")) {
            char buf[1024];
            size_t n;
            while (text.size() < kMaxWebAddressesSize && (n = std::fread(buf, 1, sizeof(buf), f)) > 0)
                text.append(buf, n);
            std::fclose(f);
        }
    } else {
        try {
            StFileSysRef ref(NewLocalDataFileRef(kWebAddressesName));
            bool isFolder = false;
            if (!UFileSys::Exists(ref, &isFolder) || isFolder)
                return;
            Uint32 size = UFileSys::GetSize(ref);
            if (size > kMaxWebAddressesSize)
                size = kMaxWebAddressesSize;
            text.resize(size);
            UFileSys::Open(ref, fsPerm_Read);
            text.resize(UFileSys::Read(ref, 0, text.data(), size));
            UFileSys::Close(ref);
        } catch (const SError&) {
            return;     // the built-in addresses stay
        }
    }
    // A file named by the variable that could not be opened gives empty text here, which means the
    // built-in set; the local settings file is not tried in its place.
    UMyWebAddresses::Read(text.data(), Uint32(text.size()));
}

// --- quorvel: URLs

void CMyApplication::ClearStartupInfo()
{
    UMemory::Dispose(mStartupPath);
    mStartupPath = nullptr;
    mStartupPathSize = 0;
}

void CMyApplication::DoGoQuorvelURL(const void* inText, Uint32 inSize)
{
    const Uint8* text = static_cast<const Uint8*>(inText);
    if (!text || inSize <= 8 || !StartsWithNoCase(text, inSize, "quorvel:"))
        return;
    Uint32 loginStart, loginSize, passStart, passSize, addrStart, addrSize, pathStart, pathSize;
    if (!_GetLoginPassURLAddress(text, inSize, loginStart, loginSize, passStart, passSize, addrStart, addrSize,
                                 pathStart, pathSize) ||
        !addrSize)
        return;
    Str31 login, password;
    Str255 address;
    SetText(login, text + loginStart, loginSize, 31);
    SetText(password, text + passStart, passSize, 31);
    SetText(address, text + addrStart, addrSize, 255);

    // Drops the path of an earlier URL, so that a URL without a path cannot open the last one's.
    ClearStartupInfo();
    if (pathSize) {
        mStartupPath = UMemory::New(text + pathStart, pathSize);
        mStartupPathSize = pathSize;
    }

    // The login must match byte for byte, but the password is not compared. On a match the session
    // stays up and just the path is opened.
    if (mIsConnected && mIsAgreed && IsCurrentServer(address) && login[0] == mUserLogin[0] &&
        std::memcmp(login + 1, mUserLogin + 1, login[0]) == 0) {
        ProcessStartupPath();
        return;
    }
    // A password of exactly three exclamation marks is a signal and is not passed on:
    // DoShowConnect is given just the address and login.
    if (!(password[0] == 3 && std::memcmp(password + 1, "!!!", 3) == 0))
        DoConnect(address, nullptr, login, password, true);
    else
        DoShowConnect(address, login, nullptr, true);
}

// The server connected to, by its host, byte for byte, and its port (5500 when none is written).
bool CMyApplication::IsCurrentServer(const Uint8* inAddress) const
{
    Str255 host;
    Uint16 port;
    ReadServerAddress(inAddress, host, port);
    if (!port)
        port = kDefaultBasePort;
    return host[0] && host[0] == mAddress.name[0] && std::memcmp(host + 1, mAddress.name + 1, host[0]) == 0 &&
           port == mBasePortNum;
}

// Keeps the path and does nothing until the user is connected and agreed. Once it goes ahead the
// path is used up, so a second call opens nothing.
void CMyApplication::ProcessStartupPath()
{
    if (!mIsConnected || !mIsAgreed || !mStartupPath || !mStartupPathSize)
        return;
    const std::string path(static_cast<const char*>(mStartupPath), mStartupPathSize);
    bool news = false;
    Uint32 skip = 0;
    const Uint8* p = reinterpret_cast<const Uint8*>(path.data());
    // The prefix picks the list and is cut off: "News/Local" opens news with "/Local". A path with
    // neither prefix goes whole to files.
    if (StartsWithNoCase(p, Uint32(path.size()), "Files")) {
        skip = 5;
    } else if (StartsWithNoCase(p, Uint32(path.size()), "News")) {
        news = true;
        skip = 4;
    }
    std::string pathData(kMaxStartupPathData, '\0');
    Uint32 size = 0;
    try {
        size = UFileSys::ConvertUrlToPathData(path.data() + skip, Uint32(path.size() - skip), pathData.data(),
                                              kMaxStartupPathData);
    } catch (const SError&) {
        size = 0;   // the top level
    }
    // A result under three bytes counts as no path, and the task then gets null and 0.
    if (size < 3)
        size = 0;
    // The path was copied to a local string above, so the member can be freed before the task is
    // made.
    ClearStartupInfo();
    if (news)
        OpenStartupNews(size ? pathData.data() : nullptr, size);
    else
        OpenStartupFiles(size ? pathData.data() : nullptr, size);
}

void CMyApplication::OpenStartupFiles(const void* inPathData, Uint32 inPathSize)
{
    new CMyStartupGetFileListTask(inPathData, inPathSize, nullptr);
}

void CMyApplication::OpenStartupNews(const void* inPathData, Uint32 inPathSize)
{
    new CMyStartupGetNewsCatListTask(inPathData, inPathSize, nullptr);
}

// --- the new version

void CMyApplication::OfferUpdate()
{
    // once a run at most, whatever pages say
    if (mUpdateOffered)
        return;
    // Set before the message box opens, so a second request made while it is up is turned away.
    mUpdateOffered = true;
    DoUpdateVersion();
}

void CMyApplication::DoUpdateVersion()
{
    TRezObj* rez = URez::SearchChain('qarc', kUpdateArchiveID);
    if (!rez)
        return;
    THdlObj* archive = URez::LoadItem(rez, 'qarc', kUpdateArchiveID, true);
    if (!archive)
        return;

    SMsgBox box;
    std::memset(&box, 0, sizeof(box));
    box.icon = kIconInformation;
    box.sound = kSoundBeep;
    box.title = kNewVersionTitle;
    box.message = kNewVersionText;
    box.button1 = kOk;
    box.button2 = kCancel;
    if (MsgBox(box) != 1) {
        URez::ReleaseItem(rez, 'qarc', kUpdateArchiveID);
        return;
    }

    // the program's own archive, unpacked whole inside its folder before anything starts
    bool started = false;
    try {
        CMyArchiveDecoder decoder(fsParent_ProgramFolder);
        Uint32 result;
        {
            // The lock keeps the data in place while the decoder reads it, and the inner block
            // ends it before ReleaseItem.
            StHdlLock lock(archive);
            result = decoder.ProcessData(lock.Data(), UMemory::GetSize(archive));
        }
        // Both are needed: a complete unpack and something to launch. Anything else, a failed
        // launch included, leaves started false and leads to the update page.
        if (result == CMyArchiveDecoder::result_Done && decoder.mArchive.autoLaunchRef) {
            if (TExternalAppObj* app = UExternalApp::LaunchApplication(decoder.mArchive.autoLaunchRef, nullptr, 0)) {
                UExternalApp::TryToActivate(app);
                UExternalApp::Dispose(app);
                started = true;
            }
        }
    } catch (const SError&) {
        started = false;
    }
    URez::ReleaseItem(rez, 'qarc', kUpdateArchiveID);
    if (started) {
        UApplication::PostMessage(msg_UserQuit, nullptr, 0, 0);
        return;
    }

    const SMyWebAddresses& web = UMyWebAddresses::Get();
    std::string text = "There is a new version of Quorvel Client.  See " +
                       std::string(reinterpret_cast<const char*>(web.updatePage + 1), web.updatePage[0]) +
                       " to download.";
    Str255 message;
    // The page address alone may take 255 bytes, so the whole text can be longer than a Pascal
    // string holds and is then cut.
    SetText(message, text.data(), Uint32(text.size()), 255);
    box.message = message;
    box.button1 = kGo;
    box.button2 = kCancel;
    if (MsgBox(box) == 1 && gLaunchURLProc)
        gLaunchURLProc(web.updatePage + 1, web.updatePage[0], nullptr, nullptr);
}
