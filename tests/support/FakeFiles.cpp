// The fake file server of FakeFiles.h: requests answered from a scratch tree, transfers on their own threads with the tests' own flattener and unflattener.
#include <winsock2.h>
#include "Win32(W).h"

#include "FakeFiles.h"

#include "FlattenedBytes.h"
#include "QuorvelProtocol.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string BE16(Uint16 inValue)
{
    char b[2];
    WriteBE16(b, inValue);
    // The explicit length keeps zero bytes: BE16(1) is the bytes 00 01, which would end at once if
    // read as a C string.
    return std::string(b, 2);
}

std::string BE32(Uint32 inValue)
{
    char b[4];
    WriteBE32(b, inValue);
    return std::string(b, 4);
}

// A file that cannot be opened gives an empty string, not an error. The upload case in Serve
// relies on this when there is no ".part" file to join.
std::string ReadWhole(const std::string& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Binary mode keeps the bytes as they are, with no line-end translation. The folder that holds the
// file must exist, since opening the stream does not make it.
void WriteWhole(const std::string& inPath, const std::string& inBytes, bool inAppend = false)
{
    std::ofstream out(inPath, std::ios::binary | (inAppend ? std::ios::app : std::ios::trunc));
    out.write(inBytes.data(), std::streamsize(inBytes.size()));
}

// Path data read by the server's own reader: the names, or false when malformed.
bool ParsePath(const std::string& inData, std::vector<std::string>& outNames)
{
    outNames.clear();
    // Empty data is valid and means no names, that is, the root itself. A single byte cannot hold
    // the count and is malformed.
    if (inData.size() < 2)
        return inData.empty();
    const Uint16 count = ReadBE16(inData.data());
    size_t at = 2;
    for (Uint16 i = 0; i < count; i++) {
        // An entry is two skipped bytes, a length byte and the name: "ab" is 00 00 02 61 62. Both
        // the fixed part and the name are checked against the end before they are read; bytes
        // after the last counted entry are ignored.
        if (at + 3 > inData.size())
            return false;
        // The cast to Uint8 matters where char is signed: a length of 200 would otherwise turn
        // negative.
        const Uint8 length = Uint8(inData[at + 2]);
        if (at + 3 + length > inData.size())
            return false;
        outNames.push_back(inData.substr(at + 3, length));
        at += 3 + length;
    }
    return true;
}

// The DATA of a flattened stream, as the tests' own reader takes it; false when the stream is
// not whole.
bool UnflattenData(const std::string& inStream, std::string& outData)
{
    outData.clear();
    if (inStream.size() < kFlatHeadSize || ReadBE32(inStream.data()) != kFlatSignature)
        return false;
    size_t at = kFlatHeadSize;
    // Walks the forks in order, stepping over those that are not DATA by their announced size. The
    // first DATA fork ends the walk, so whatever follows it is not looked at.
    while (at + kFlatForkHeadSize <= inStream.size()) {
        const Uint32 type = ReadBE32(inStream.data() + at);
        const Uint32 size = ReadBE32(inStream.data() + at + kFlatForkDataSize);
        at += kFlatForkHeadSize;
        if (at + size > inStream.size())
            return false;
        if (type == kFlatForkData) {
            outData = inStream.substr(at, size);
            return true;
        }
        at += size;
    }
    return false;
}

std::string ResumeRecord(Uint32 inHave)
{
    return flattened::Resume(inHave);
}

// Reads the count from the record's first entry. A record too short to hold one entry counts as 0,
// so the transfer starts from the beginning.
Uint32 ResumeHave(const std::string& inRecord)
{
    if (inRecord.size() < kFlatResumeEntries + kFlatResumeEntrySize)
        return 0;
    return ReadBE32(inRecord.data() + kFlatResumeEntries + kFlatResumeEntryHave);
}

// A stream's parts before the data: head, INFO fork, DATA fork head for that much data.
std::string StreamHead(const std::string& inName, Uint32 inDataSize)
{
    // Only the head of the DATA fork is built here, with the size it promises; the caller must
    // send exactly that many bytes after it. This lets Serve send a large file in pieces, and lets
    // the download reply work out its total without reading the file.
    std::string dataHead(kFlatForkHeadSize, '\0');
    WriteBE32(&dataHead[kFlatForkType], kFlatForkData);
    WriteBE32(&dataHead[kFlatForkDataSize], inDataSize);
    return flattened::Head() + flattened::Fork(kFlatForkInfo, flattened::Info(inName.substr(0, 63))) + dataHead;
}

std::string StreamOf(const std::string& inName, const std::string& inData, Uint32 inFrom)
{
    // substr throws when the start lies past the end, so an offset at or beyond the data's size
    // gives an empty DATA fork instead. With 10 bytes of data, an offset of 4 leaves 6 and an
    // offset of 12 leaves none.
    const std::string rest = inFrom < inData.size() ? inData.substr(inFrom) : std::string();
    return flattened::Head() + flattened::Fork(kFlatForkInfo, flattened::Info(inName.substr(0, 63))) +
           flattened::Fork(kFlatForkData, rest);
}

}  // namespace

// Writes the form ParsePath reads: {"a", "bc"} gives 00 02, then 00 00 01 61, then 00 00 02 62 63.
// The length has one byte, so a name must not be longer than 255 bytes.
std::string FakePathData(const std::vector<std::string>& inNames)
{
    std::string data = BE16(Uint16(inNames.size()));
    for (const std::string& name : inNames)
        data += BE16(0) + std::string(1, char(name.size())) + name;
    return data;
}

// The leading length counts the type word and the path data but not itself. For the single name
// "ab" the path data is 7 bytes, so the length word is 9 and the whole header 11 bytes.
std::string FakeItemHeader(bool inIsFolder, const std::string& inPathData)
{
    return BE16(Uint16(2 + inPathData.size())) + BE16(inIsFolder ? 1 : 0) + inPathData;
}

// Endings are compared without regard to case, and a name that matches none is BINA. Each code
// must be exactly four characters, hence the space in "BMP ", because a list entry has no
// separator after it.
std::string CFakeFileServer::TypeCodeOf(const std::string& inName)
{
    auto ends = [&](const char* inEnd) {
        const size_t n = std::strlen(inEnd);
        return inName.size() >= n && _strnicmp(inName.c_str() + inName.size() - n, inEnd, n) == 0;
    };
    if (ends(".txt"))
        return "TEXT";
    if (ends(".jpg") || ends(".jpeg"))
        return "JPEG";
    if (ends(".gif"))
        return "GIFf";
    if (ends(".bmp"))
        return "BMP ";
    if (ends(".qpf"))
        return "QRft";
    return "BINA";
}

// --- what a transfer reference stands for

struct CFakeFileServer::SPending {
    // The kind has no default, so whoever makes an SPending must set it before Register copies it;
    // Serve chooses the whole exchange by it.
    enum EKind { download, view, folderDownload, upload, folderUpload } kind;
    std::string name;
    std::string path;                   // the file, or the folder
    // Used by a plain download only; a view starts at 0 whatever stands here, and a folder
    // download gets its offsets item by item from the client.
    Uint32 resumeFrom = 0;
    std::vector<SFakeFolderItem> items; // a folder download's
    Uint32 itemCount = 0;               // a folder upload's
};

// The accept thread starts in the body, when the members it uses, such as mLock and mSockets,
// already exist. Without a transfer port the requests are still installed and answered. The
// installed handlers hold this object's pointer, so no request may reach them once it is
// destroyed.
CFakeFileServer::CFakeFileServer(CFakeServer& ioServer, const std::string& inRoot)
    : mServer(ioServer), mRoot(inRoot)
{
    mListener = ioServer.TakeTransferListener();
    if (mListener != ~std::uintptr_t(0)) {
        ::listen(SOCKET(mListener), 16);
        mAcceptThread = std::thread([this] { AcceptLoop(); });
    }
    Install(ioServer);
}

// The order matters. mStopping is set before the listener is closed, so that the failing accept
// ends AcceptLoop instead of being retried. Joining that thread next means no socket or thread can
// be added while the rest is taken down.
CFakeFileServer::~CFakeFileServer()
{
    mStopping = true;
    if (mListener != ~std::uintptr_t(0))
        ::closesocket(SOCKET(mListener));
    if (mAcceptThread.joinable())
        mAcceptThread.join();
    {
        // Shutting the sockets down wakes transfer threads that are blocked in a read. The lock is
        // let go before the joins below, because a thread on its way out may still need it to
        // record an action or a completion.
        std::lock_guard<std::mutex> hold(mLock);
        for (std::uintptr_t s : mSockets)
            ::shutdown(SOCKET(s), SD_BOTH);
    }
    // No lock is needed here: only the accept thread adds to mThreads, and it has ended.
    for (std::thread& t : mThreads)
        if (t.joinable())
            t.join();
}

// Serve copies the script when a connection's header has arrived, so a change does not touch a
// transfer already past that point. The download reply reads totalDelta earlier, at the request.
void CFakeFileServer::SetSendScript(const SFakeSendScript& inScript)
{
    std::lock_guard<std::mutex> hold(mLock);
    mScript = inScript;
}

void CFakeFileServer::SetQueuePosition(Uint32 inPosition)
{
    std::lock_guard<std::mutex> hold(mLock);
    mQueuePosition = inPosition;
}

void CFakeFileServer::SetFolderItems(const std::vector<SFakeFolderItem>& inItems)
{
    std::lock_guard<std::mutex> hold(mLock);
    mFolderItems = inItems;
}

std::vector<SFakeXferHeader> CFakeFileServer::GetHeaders()
{
    std::lock_guard<std::mutex> hold(mLock);
    return mHeaders;
}

// Before anything has been registered this is 0x4FFF, a number no transfer was given.
Uint32 CFakeFileServer::GetLastRefNum()
{
    std::lock_guard<std::mutex> hold(mLock);
    return mNextRef - 1;
}

std::vector<Uint16> CFakeFileServer::GetActions()
{
    std::lock_guard<std::mutex> hold(mLock);
    return mActions;
}

std::vector<Uint32> CFakeFileServer::GetResumeOffsets()
{
    std::lock_guard<std::mutex> hold(mLock);
    return mResumeOffsets;
}

Uint32 CFakeFileServer::GetCompletedCount()
{
    std::lock_guard<std::mutex> hold(mLock);
    return mCompleted;
}

// mBusy goes up in AcceptLoop and down when Serve returns. A connection the client has opened but
// AcceptLoop has not yet taken is therefore not counted, and the server looks idle.
bool CFakeFileServer::AwaitIdle(Uint32 inMillisecs)
{
    return RunLoopUntil([this] { return mBusy == 0; }, inMillisecs);
}

// Turns a request's path data and name into a path below mRoot; an empty result means refused, and
// callers must test for it. With root C:\t, the path {"docs"} and the name "a.txt" give
// C:\t\docs\a.txt. An empty inName gives the folder itself.
std::string CFakeFileServer::LocalPath(const std::string& inPathData, const std::string& inName)
{
    std::vector<std::string> names;
    if (!ParsePath(inPathData, names))
        return std::string();
    std::string path = mRoot;
    for (const std::string& n : names) {
        // A name must be one plain component. A separator, a colon or ".." would let it point
        // somewhere other than directly below the folder before it.
        if (n.empty() || n == "." || n == ".." || n.find_first_of("\\/:") != std::string::npos)
            return std::string();
        path += "\\" + n;
    }
    if (!inName.empty()) {
        if (inName == "." || inName == ".." || inName.find_first_of("\\/:") != std::string::npos)
            return std::string();
        path += "\\" + inName;
    }
    return path;
}

// Takes mLock itself, and std::mutex cannot be locked twice by one thread, so callers must not
// hold it. The entry stays in mPending after use, so the same reference can be connected to again.
Uint32 CFakeFileServer::Register(const SPending& inPending)
{
    std::lock_guard<std::mutex> hold(mLock);
    const Uint32 ref = mNextRef++;
    mPending[ref] = std::make_shared<SPending>(inPending);
    return ref;
}

// The name is joined to the root directly, without the checks of LocalPath or a test that the file
// is there; the caller must name an existing file.
Uint32 CFakeFileServer::OfferDownload(const std::string& inName)
{
    SPending p;
    p.kind = SPending::download;
    p.name = inName;
    p.path = mRoot + "\\" + inName;
    return Register(p);
}

// --- the requests

void CFakeFileServer::Install(CFakeServer& ioServer)
{
    ioServer.On(kTranGetFileList, [this](CFakeConnection& c, const SFakeTransaction& t) {
        const std::string path = LocalPath(FakeFieldData(t.fields, kFieldFilePath), "");
        std::error_code ec;
        // The error_code overloads are used so that a file system error becomes an error reply and
        // not an exception thrown through the server's handler.
        if (path.empty() || !fs::is_directory(path, ec)) {
            c.ReplyError(t, 1, "That folder does not exist.");
            return;
        }
        std::vector<fs::directory_entry> entries(fs::directory_iterator(path, ec), fs::directory_iterator());
        // Directory iteration has no promised order; sorting makes the reply the same on each run.
        std::sort(entries.begin(), entries.end());
        SFakeFields fields;
        for (const fs::directory_entry& e : entries) {
            const std::string name = e.path().filename().string();
            const bool isFolder = e.is_directory(ec);
            // An entry is type, creator, size and a zero field of four bytes each, a zero word,
            // the name's length in two bytes, then the name. "a.txt" takes 20 + 5 = 25 bytes.
            std::string entry = isFolder ? "fldr" : TypeCodeOf(name);
            entry += isFolder ? std::string(4, '\0') : std::string("QRLC");
            // For a folder this field carries the number of items directly inside it, not a size
            // in bytes.
            Uint32 size = 0;
            if (isFolder)
                size = Uint32(std::distance(fs::directory_iterator(e.path(), ec), fs::directory_iterator()));
            else
                size = Uint32(e.file_size(ec));
            entry += BE32(size) + BE32(0) + BE16(0) + BE16(Uint16(name.size())) + name;
            fields.push_back({kFieldFileListEntry, entry});
        }
        c.Reply(t, fields);
    });

    ioServer.On(kTranDownloadFile, [this](CFakeConnection& c, const SFakeTransaction& t) {
        const std::string name = FakeFieldData(t.fields, kFieldFileName);
        const std::string path = LocalPath(FakeFieldData(t.fields, kFieldFilePath), name);
        std::error_code ec;
        if (path.empty() || !fs::is_regular_file(path, ec)) {
            c.ReplyError(t, 1, "That file does not exist.");
            return;
        }
        SPending p;
        // View is chosen only when the option is exactly the two-byte value; an absent field or
        // any other content makes a plain download.
        p.kind = FakeFieldData(t.fields, kFieldTransferOptions) == BE16(kMyTransferView) ? SPending::view
                                                                                        : SPending::download;
        p.name = name;
        p.path = path;
        const std::string record = FakeFieldData(t.fields, kFieldResumeData);
        if (!record.empty()) {
            // The offset is noted whenever a record came, even if it reads as 0, so a test can
            // tell a resume from the start from no resume at all.
            p.resumeFrom = ResumeHave(record);
            std::lock_guard<std::mutex> hold(mLock);
            mResumeOffsets.push_back(p.resumeFrom);
        }
        const Uint32 fileSize = Uint32(fs::file_size(path, ec));
        // A client that claims as much as the file holds, or more, is owed nothing. Serve clamps
        // the offset the same way, so both agree on the DATA size.
        const Uint32 rest = p.resumeFrom < fileSize ? fileSize - p.resumeFrom : 0;
        // A view is the bare file, while a download is a flattened stream whose head counts too.
        // For a 1000-byte file resumed at 400, rest is 600 and the total is the head's size plus
        // 600.
        const Uint32 size = p.kind == SPending::view ? fileSize
                                                     : Uint32(StreamHead(name, rest).size()) + rest;
        Int64 delta;
        Uint32 position;
        {
            std::lock_guard<std::mutex> hold(mLock);
            delta = mScript.totalDelta;
            position = mQueuePosition;
        }
        const Uint32 ref = Register(p);
        // The sum is done in Int64 because the delta may be negative: a size of 1000 with a delta
        // of -10 is announced as 990, while the bytes sent stay the same.
        SFakeFields fields = {FakeInteger(kFieldRefNum, ref), FakeInteger(kFieldTotalSize, Uint32(Int64(size) + delta))};
        // Position 0 means no queue, and the field is then left out altogether.
        if (position)
            fields.push_back(FakeInteger(kFieldWaitingCount, position));
        c.Reply(t, fields);
    });

    ioServer.On(kTranDownloadFldr, [this](CFakeConnection& c, const SFakeTransaction& t) {
        const std::string name = FakeFieldData(t.fields, kFieldFileName);
        const std::string path = LocalPath(FakeFieldData(t.fields, kFieldFilePath), name);
        SPending p;
        p.kind = SPending::folderDownload;
        p.name = name;
        p.path = path;
        {
            std::lock_guard<std::mutex> hold(mLock);
            p.items = mFolderItems;
        }
        std::error_code ec;
        // Scripted items take the place of the tree, and the requested folder then need not exist.
        if (p.items.empty()) {
            if (path.empty() || !fs::is_directory(path, ec)) {
                c.ReplyError(t, 1, "That folder does not exist.");
                return;
            }
            // each folder before its contents, in name order
            std::function<void(const std::string&, std::vector<std::string>)> walk =
                [&](const std::string& inFolder, std::vector<std::string> inNames) {
                    std::vector<fs::directory_entry> entries(fs::directory_iterator(inFolder, ec),
                                                             fs::directory_iterator());
                    std::sort(entries.begin(), entries.end());
                    for (const fs::directory_entry& e : entries) {
                        // Copied for each entry, so that siblings do not pile up in one another's
                        // paths. Names are relative to the requested folder: a.jpg in its
                        // subfolder pics gets {"pics", "a.jpg"}.
                        std::vector<std::string> names = inNames;
                        names.push_back(e.path().filename().string());
                        SFakeFolderItem item;
                        item.isFolder = e.is_directory(ec);
                        item.header = FakeItemHeader(item.isFolder, FakePathData(names));
                        // For an item of the tree, stream holds the local path and not the bytes.
                        // Serve tells the two apart by asking whether the string names a regular
                        // file.
                        if (!item.isFolder)
                            item.stream = e.path().string();     // read when asked
                        p.items.push_back(item);
                        if (item.isFolder)
                            walk(e.path().string(), names);
                    }
                };
            walk(path, {});
        }
        // Adds up the plain sizes of files on disk. Stream heads are not counted, nor are scripted
        // streams that hold bytes instead of a path.
        Uint32 total = 0;
        for (const SFakeFolderItem& item : p.items)
            if (!item.isFolder && fs::is_regular_file(item.stream, ec))
                total += Uint32(fs::file_size(item.stream, ec));
        const Uint32 count = Uint32(p.items.size());
        Uint32 position;
        {
            std::lock_guard<std::mutex> hold(mLock);
            position = mQueuePosition;
        }
        const Uint32 ref = Register(p);
        SFakeFields fields = {FakeInteger(kFieldFolderItemCount, count), FakeInteger(kFieldRefNum, ref),
                              FakeInteger(kFieldTotalSize, total)};
        if (position)
            fields.push_back(FakeInteger(kFieldWaitingCount, position));
        c.Reply(t, fields);
    });

    ioServer.On(kTranUploadFile, [this](CFakeConnection& c, const SFakeTransaction& t) {
        const std::string name = FakeFieldData(t.fields, kFieldFileName);
        const std::string path = LocalPath(FakeFieldData(t.fields, kFieldFilePath), name);
        if (path.empty()) {
            c.ReplyError(t, 1, "Bad path.");
            return;
        }
        SPending p;
        p.kind = SPending::upload;
        p.name = name;
        p.path = path;
        // Any content in the options field asks for a resume. Without it an older partial file is
        // deleted, so that Serve does not join stale bytes to the front of the new upload.
        const bool resume = !FakeFieldData(t.fields, kFieldTransferOptions).empty();
        std::error_code ec;
        if (!resume)
            fs::remove(path + ".part", ec);
        const Uint32 ref = Register(p);
        SFakeFields fields = {FakeInteger(kFieldRefNum, ref)};
        if (resume) {
            // The partial file's size tells the client where to go on. With 300 bytes kept the
            // record says 300, and Serve later puts those 300 in front of what arrives.
            const Uint32 have = fs::exists(path + ".part", ec) ? Uint32(fs::file_size(path + ".part", ec)) : 0;
            fields.push_back({kFieldResumeData, ResumeRecord(have)});
        }
        c.Reply(t, fields);
    });

    ioServer.On(kTranUploadFldr, [this](CFakeConnection& c, const SFakeTransaction& t) {
        const std::string name = FakeFieldData(t.fields, kFieldFileName);
        const std::string path = LocalPath(FakeFieldData(t.fields, kFieldFilePath), name);
        if (path.empty()) {
            c.ReplyError(t, 1, "Bad path.");
            return;
        }
        std::error_code ec;
        // The top folder is made at the request, so an upload with no items still leaves an empty
        // folder.
        fs::create_directories(path, ec);
        SPending p;
        p.kind = SPending::folderUpload;
        p.name = name;
        p.path = path;
        const std::string count = FakeFieldData(t.fields, kFieldFolderItemCount);
        // The count may come in two or four bytes: 00 05 and 00 00 00 05 are both 5. Any other
        // length gives 0, and the transfer then completes without asking for an item.
        p.itemCount = count.size() == 2 ? ReadBE16(count.data()) : count.size() == 4 ? ReadBE32(count.data()) : 0;
        const Uint32 ref = Register(p);
        c.Reply(t, {FakeInteger(kFieldRefNum, ref)});
    });

    // administration: the tree changes as asked
    ioServer.On(kTranDeleteFile, [this](CFakeConnection& c, const SFakeTransaction& t) {
        const std::string path = LocalPath(FakeFieldData(t.fields, kFieldFilePath), FakeFieldData(t.fields, kFieldFileName));
        std::error_code ec;
        if (path.empty() || !fs::remove_all(path, ec))
            c.ReplyError(t, 1, "Cannot delete that.");
        else
            c.Reply(t, {});
    });
    ioServer.On(kTranNewFolder, [this](CFakeConnection& c, const SFakeTransaction& t) {
        const std::string path = LocalPath(FakeFieldData(t.fields, kFieldFilePath), FakeFieldData(t.fields, kFieldFileName));
        std::error_code ec;
        // create_directory makes one level only and returns false when the folder is already
        // there, so both a missing parent and a duplicate are answered with an error.
        if (path.empty() || !fs::create_directory(path, ec))
            c.ReplyError(t, 1, "Cannot create that folder.");
        else
            c.Reply(t, {});
    });
    ioServer.On(kTranGetFileInfo, [this](CFakeConnection& c, const SFakeTransaction& t) {
        const std::string name = FakeFieldData(t.fields, kFieldFileName);
        const std::string path = LocalPath(FakeFieldData(t.fields, kFieldFilePath), name);
        std::error_code ec;
        if (path.empty() || !fs::exists(path, ec)) {
            c.ReplyError(t, 1, "No such item.");
            return;
        }
        const bool isFolder = fs::is_directory(path, ec);
        const std::string code = isFolder ? "fldr" : TypeCodeOf(name);
        c.Reply(t, {FakeText(kFieldFileName, name), FakeText(kFieldFileTypeText, isFolder ? "Folder" : "File"),
                    FakeText(kFieldFileCreatorText, "n/a"), {kFieldFileTypeCode, code},
                    FakeInteger(kFieldFileSize, isFolder ? 0 : Uint32(fs::file_size(path, ec))),
                    FakeText(kFieldFileComment, "a comment")});
    });
    ioServer.On(kTranSetFileInfo, [this](CFakeConnection& c, const SFakeTransaction& t) {
        const std::string folder = FakeFieldData(t.fields, kFieldFilePath);
        const std::string path = LocalPath(folder, FakeFieldData(t.fields, kFieldFileName));
        const std::string newName = FakeFieldData(t.fields, kFieldFileNewName);
        std::error_code ec;
        // Without a new name nothing is changed and the request still succeeds.
        if (!newName.empty()) {
            const std::string target = LocalPath(folder, newName);
            // This form of rename returns nothing, so the comma expression yields ec as the
            // condition. The tests before it keep rename from running on a refused path.
            if (path.empty() || target.empty() || (fs::rename(path, target, ec), ec)) {
                c.ReplyError(t, 1, "Cannot rename that.");
                return;
            }
        }
        c.Reply(t, {});
    });
    ioServer.On(kTranMoveFile, [this](CFakeConnection& c, const SFakeTransaction& t) {
        const std::string name = FakeFieldData(t.fields, kFieldFileName);
        const std::string from = LocalPath(FakeFieldData(t.fields, kFieldFilePath), name);
        // The new path names the destination folder, so the item's own name is added and kept.
        const std::string to = LocalPath(FakeFieldData(t.fields, kFieldFileNewPath), name);
        std::error_code ec;
        if (from.empty() || to.empty() || (fs::rename(from, to, ec), ec))
            c.ReplyError(t, 1, "Cannot move that.");
        else
            c.Reply(t, {});
    });
    ioServer.On(kTranMakeFileAlias, [this](CFakeConnection& c, const SFakeTransaction& t) {
        const std::string name = FakeFieldData(t.fields, kFieldFileName);
        const std::string from = LocalPath(FakeFieldData(t.fields, kFieldFilePath), name);
        const std::string to = LocalPath(FakeFieldData(t.fields, kFieldFileNewPath), name + " alias");
        std::error_code ec;
        // The alias is a plain copy of the file. copy_file does not overwrite by default, so
        // asking for a second alias in the same place fails.
        if (from.empty() || to.empty() || !fs::copy_file(from, to, ec))
            c.ReplyError(t, 1, "Cannot make that alias.");
        else
            c.Reply(t, {});
    });
}

// --- the transfer port

void CFakeFileServer::AcceptLoop()
{
    for (;;) {
        SOCKET s = ::accept(SOCKET(mListener), nullptr, nullptr);
        if (s == INVALID_SOCKET) {
            if (mStopping)
                return;
            continue;
        }
        // Taken only after accept has returned, so a waiting listener does not block the setters
        // and getters.
        std::lock_guard<std::mutex> hold(mLock);
        mSockets.push_back(std::uintptr_t(s));
        // Raised before the thread exists; if the thread did it, AwaitIdle could see 0 between the
        // accept and the thread's start.
        mBusy++;
        mThreads.emplace_back([this, s] {
            Serve(std::uintptr_t(s));
            mBusy--;
        });
    }
}

namespace {

// The server's writes under the script: dribbles, and the cut after so many bytes.
class CScriptedSender {
public:
    CScriptedSender(CFakeConnection& ioConn, const SFakeSendScript& inScript) : mConn(ioConn), mScript(inScript) {}

    // False once the script has cut the connection.
    bool Send(const std::string& inBytes)
    {
        if (mCut)
            return false;
        std::string bytes = inBytes;
        // Reaching cutAt exactly also cuts. With cutAt 10 and 8 bytes sent, a Send of 5 is trimmed
        // to 2, sent, and the connection closed. As mCut stops later calls, mSent never passes
        // cutAt and the subtraction stays at or above 0.
        if (mScript.cutAt >= 0 && Int64(mSent + bytes.size()) >= mScript.cutAt) {
            bytes.resize(size_t(mScript.cutAt - Int64(mSent)));
            mCut = true;
        }
        mConn.SendRaw(bytes, mScript.bytesPerWrite);
        mSent += bytes.size();
        if (mCut)
            mConn.Close();
        return !mCut;
    }

private:
    CFakeConnection& mConn;
    SFakeSendScript mScript;
    // Counts over the whole connection, not per Send, so a cut can fall in the middle of a later
    // item.
    Uint64 mSent = 0;
    bool mCut = false;
};

}  // namespace

// Runs one transfer connection on its own thread: reads the 16-byte header, looks up what its
// reference stands for, plays that kind's exchange under a copy of the script, then closes. An
// exchange that breaks off leaves the switch without calling completed.
void CFakeFileServer::Serve(std::uintptr_t inSocket)
{
    CFakeConnection conn(mServer, inSocket);
    // The send side is shut first so that the client sees the end of the data and closes. Closing
    // a TCP socket with received bytes still unread can reset the connection and cost the client
    // data it has not read yet.
    auto finish = [&] {
        ::shutdown(SOCKET(inSocket), SD_SEND);
        // the client's close, then the socket goes: nothing it sent is left unread
        conn.DrainUntilClosed();
        ::closesocket(SOCKET(inSocket));
    };
    Uint8 h[16];
    if (!conn.ReadExactly(h, sizeof(h))) {
        ::closesocket(SOCKET(inSocket));
        return;
    }
    SFakeXferHeader header;
    header.magic.assign(reinterpret_cast<char*>(h), 4);
    header.refNum = ReadBE32(h + 4);
    header.dataSize = ReadBE32(h + 8);
    header.kind = ReadBE16(h + 12);
    header.reserved = ReadBE16(h + 14);
    std::shared_ptr<SPending> p;
    SFakeSendScript script;
    {
        std::lock_guard<std::mutex> hold(mLock);
        // Recorded before it is checked, so GetHeaders also shows headers that are turned away
        // below.
        mHeaders.push_back(header);
        auto found = mPending.find(header.refNum);
        // The shared pointer keeps the entry usable after the lock is released; the exchange runs
        // without the lock.
        if (found != mPending.end())
            p = found->second;
        script = mScript;
    }
    if (!p || header.magic != "QRXF") {
        ::closesocket(SOCKET(inSocket));
        return;
    }
    // The header has been recorded by now, so a test can see that the client connected although it
    // gets no byte back.
    if (script.hold) {
        conn.DrainUntilClosed();
        ::closesocket(SOCKET(inSocket));
        return;
    }
    CScriptedSender sender(conn, script);
    // Takes mLock, so it must not be called while the lock is held.
    auto completed = [&] {
        std::lock_guard<std::mutex> hold(mLock);
        mCompleted++;
    };
    // Blocks until the client's two bytes are in, and notes every action read, including the one
    // that opens the exchange.
    auto readAction = [&](Uint16& outAction) {
        Uint8 a[2];
        if (!conn.ReadExactly(a, 2))
            return false;
        outAction = ReadBE16(a);
        std::lock_guard<std::mutex> hold(mLock);
        mActions.push_back(outAction);
        return true;
    };

    switch (p->kind) {
        case SPending::download:
        case SPending::view: {
            // the file's bytes are read and sent a piece at a time, as a server does
            std::error_code ec;
            const Uint32 fileSize = Uint32(fs::file_size(p->path, ec));
            const Uint32 from = p->kind == SPending::view ? 0 : std::min(p->resumeFrom, fileSize);
            // A view has no stream head, so its first bytes are the file's own. For a resumed
            // download the head announces only the remaining bytes.
            bool going = p->kind == SPending::view || sender.Send(StreamHead(p->name, fileSize - from));
            std::ifstream in(p->path, std::ios::binary);
            in.seekg(from);
            // One piece is 1 MiB: a file of 2.5 MiB goes out as 1, 1 and 0.5. An empty file skips
            // the loop and still counts as completed.
            std::string piece(1 << 20, '\0');
            for (Uint32 left = fileSize - from; going && left;) {
                const Uint32 n = std::min<Uint32>(left, Uint32(piece.size()));
                in.read(&piece[0], n);
                going = sender.Send(piece.substr(0, n));
                left -= n;
            }
            if (going)
                completed();
            break;
        }
        // The client speaks first, then each item goes header, action, and for a wanted file size
        // and stream. A folder followed by a last file takes three actions: the opening one and
        // one per header. With the file first it takes four, as another is read after its stream.
        case SPending::folderDownload: {
            Uint16 action;
            if (!readAction(action))
                break;
            bool whole = true;
            for (size_t i = 0; i < p->items.size() && whole; i++) {
                const SFakeFolderItem& item = p->items[i];
                const bool last = i + 1 == p->items.size();
                if (!sender.Send(item.header) || !readAction(action)) {
                    whole = false;
                    break;
                }
                // After a folder or a skipped file the next header goes out at once; the action
                // just read already serves as the request to go on.
                if (item.isFolder || action == 3)
                    continue;
                Uint32 from = 0;
                // Action 2 is followed by a resume record with a two-byte length before it. An
                // empty record is allowed and means offset 0.
                if (action == 2) {
                    Uint8 n[2];
                    if (!conn.ReadExactly(n, 2)) {
                        whole = false;
                        break;
                    }
                    std::string record(ReadBE16(n), '\0');
                    if (!record.empty() && !conn.ReadExactly(&record[0], Uint32(record.size()))) {
                        whole = false;
                        break;
                    }
                    from = ResumeHave(record);
                    std::lock_guard<std::mutex> hold(mLock);
                    mResumeOffsets.push_back(from);
                }
                std::string stream = item.stream;
                std::error_code ec;
                // A path from the tree is read and flattened now, from the requested offset.
                // Scripted bytes are sent as given, whatever the offset.
                if (fs::is_regular_file(stream, ec))
                    stream = StreamOf(fs::path(stream).filename().string(), ReadWhole(stream), from);
                if (!sender.Send(BE32(Uint32(Int64(stream.size()) + script.totalDelta)) + stream)) {
                    whole = false;
                    break;
                }
                // After a file's stream the client asks for the next item; after the last one no
                // further action is awaited, or the thread would wait for one that need not come.
                if (!last && !readAction(action))
                    whole = false;
            }
            if (whole)
                completed();
            break;
        }
        case SPending::upload: {
            std::string stream(header.dataSize, '\0');
            // The header's dataSize is the length of the whole flattened stream, not of the file.
            // The zero test avoids a read for an empty stream, which then fails in UnflattenData.
            const bool all = header.dataSize == 0 || conn.ReadExactly(&stream[0], header.dataSize);
            if (!all) {
                // what came is kept for a resume: the DATA fork's bytes that arrived
                break;
            }
            std::string data;
            if (UnflattenData(stream, data)) {
                std::error_code ec;
                // For a fresh upload the request removed the partial file, so the first part is
                // empty. For a resume the two are joined: 300 bytes kept and 200 received make a
                // file of 500.
                std::string whole = ReadWhole(p->path + ".part") + data;
                fs::remove(p->path + ".part", ec);
                WriteWhole(p->path, whole);
                completed();
            }
            break;
        }
        // Here the server leads: 3 asks for the next item's header, 1 asks for the file just
        // described. A folder needs no second step, so the loop goes straight on to the next 3.
        case SPending::folderUpload: {
            bool whole = true;
            for (Uint32 i = 0; i < p->itemCount && whole; i++) {
                if (!sender.Send(BE16(3))) {
                    whole = false;
                    break;
                }
                Uint8 n[2];
                if (!conn.ReadExactly(n, 2)) {
                    whole = false;
                    break;
                }
                std::string itemHeader(ReadBE16(n), '\0');
                // At least the type word and the path's count must be there. The length read
                // before does not include its own two bytes, as in FakeItemHeader.
                if (itemHeader.size() < 4 || !conn.ReadExactly(&itemHeader[0], Uint32(itemHeader.size()))) {
                    whole = false;
                    break;
                }
                std::vector<std::string> names;
                if (!ParsePath(itemHeader.substr(2), names) || names.empty()) {
                    whole = false;
                    break;
                }
                std::string path = p->path;
                for (const std::string& name : names)
                    path += "\\" + name;
                std::error_code ec;
                // The low bit of the type word marks a folder, matching the 1 that FakeItemHeader
                // writes.
                if (ReadBE16(itemHeader.data()) & 1) {
                    fs::create_directories(path, ec);
                    continue;
                }
                if (!sender.Send(BE16(1))) {
                    whole = false;
                    break;
                }
                Uint8 s[4];
                if (!conn.ReadExactly(s, 4)) {
                    whole = false;
                    break;
                }
                std::string stream(ReadBE32(s), '\0');
                if (!stream.empty() && !conn.ReadExactly(&stream[0], Uint32(stream.size()))) {
                    whole = false;
                    break;
                }
                std::string data;
                if (!UnflattenData(stream, data)) {
                    whole = false;
                    break;
                }
                // Writes in place of any file already there. Its folder must have come as an
                // earlier item, since only folder items create directories.
                WriteWhole(path, data);
            }
            if (whole)
                completed();
            break;
        }
    }
    // Unlike finish, this leaves the send side open, so the client gets no end of stream after the
    // last byte and must decide by its own count that it has everything.
    if (script.keepOpen) {
        conn.DrainUntilClosed();
        ::closesocket(SOCKET(inSocket));
        return;
    }
    finish();
}
