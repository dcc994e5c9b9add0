// The threaded news tasks (twin: QuorvelNewsTasks.h).
#include "QuorvelNewsTasks.h"

#include "CMyItemsWin.h"
#include "CMyNewsArticTextWin.h"
#include "Quorvel.h"
#include "QuorvelCommands.h"
#include "UErrorCodes.h"
#include "UFileSys.h"
#include "UMemory.h"
#include "UText.h"
#include "UTransact.h"

#include <cstring>

namespace {

// Turns each threaded-news action into a server transaction that runs as a task. A constructor
// gathers its arguments into mFieldData, sends the request and sets the progress text; Process is
// then called repeatedly and returns early until ReceiveReply reports the reply. Listing and
// reading tasks keep their own copy of the path, so that the reply can be handed to the
// application together with the place it belongs to. The making, posting and deleting tasks keep
// just a name for display, and tell the application which list has changed as soon as the request
// is out.
const Uint8 kNoDesc[] = {0};

// A null or zero-sized path adds no field at all, which is how a request for the top bundle goes
// out.
void AddPath(TFieldDataObj* ioFields, const void* inPath, Uint32 inPathSize)
{
    if (inPath && inPathSize)
        UFieldData::AddField(ioFields, kFieldNewsPath, inPath, inPathSize);
}

// An empty text adds no field.
void AddText(TFieldDataObj* ioFields, Uint16 inID, const Uint8* inText)
{
    if (inText && inText[0])
        UFieldData::AddPString(ioFields, inID, inText);
}

// Copies the length byte and the text, up to 256 bytes together, so outText must have the room of
// a Str255. The length is cleared first, so a null inText gives an empty text.
void CopyPString(Uint8* outText, const Uint8* inText)
{
    outText[0] = 0;
    if (inText)
        std::memcpy(outText, inText, inText[0] + 1);
}

// The last level's name of a path, empty for none.
void LastLevelName(const void* inPath, Uint32 inPathSize, Uint8* outName)
{
    outName[0] = 0;
    // The name goes in after the length byte, and the limit of 255 keeps the returned length
    // within that one byte.
    if (inPath && inPathSize)
        outName[0] = Uint8(UFileSys::GetPathTargetName(inPath, inPathSize, outName + 1, 255));
}

// The task lives on after its constructor returns, when the caller's buffer may be gone, so the
// path is copied. Null or size zero both become the empty vector, the stored form of "no path".
std::vector<Uint8> CopyPath(const void* inPath, Uint32 inPathSize)
{
    if (!inPath || !inPathSize)
        return {};
    const Uint8* bytes = static_cast<const Uint8*>(inPath);
    return std::vector<Uint8>(bytes, bytes + inPathSize);
}

// data() of an empty vector need not be null, so the empty case is turned back into the null
// pointer that callers use for "no path". Pair it with SizeOf, which then gives 0.
const void* PathOf(const std::vector<Uint8>& inPath)
{
    return inPath.empty() ? nullptr : inPath.data();
}

Uint32 SizeOf(const std::vector<Uint8>& inPath)
{
    return Uint32(inPath.size());
}

// The curly quotes of the descriptions, as Macintosh Roman has them.
#define LQ "\xD2"
// Kept as literals of their own: a hex escape takes in as many hex digits as follow it, and the
// compiler joins neighbouring literals only after the escapes are read.
#define RQ "\xD3"

} // namespace

// --- listing a bundle

CMyGetNewsCatListTask::CMyGetNewsCatListTask(const void* inPath, Uint32 inPathSize)
    : CMyTransactTask(kNoDesc), mPathData(CopyPath(inPath, inPathSize))
{
    // The name is used in the texts and nowhere in the request, which carries the whole path.
    LastLevelName(inPath, inPathSize, mName);
    AddPath(mFieldData, inPath, inPathSize);
    // The request goes out with what mFieldData holds now, so each field has to be added before
    // this call.
    SendRequest(kTranGetNewsCatList);
    Str255 text;
    if (mName[0])
        text[0] = Uint8(UText::Format(text + 1, 255, "Listing news bundle " LQ "%#s" RQ, mName));
    else
        text[0] = Uint8(UText::Format(text + 1, 255, "Listing root news bundle..."));
    // Nothing has arrived yet, so 0 of 1 holds the place until Process puts in the reply's byte
    // counts.
    SetProgress(0, 1, text);
}

// Runs many times for one reply: each pass refreshes the progress from the bytes received so far,
// and the part after ReceiveReply is reached once the reply is in.
void CMyGetNewsCatListTask::Process()
{
    SetProgress(UTransact::GetSessionReceiveTransferedSize(mTranSession),
                UTransact::GetSessionReceiveSize(mTranSession));
    Uint32 error;
    if (!ReceiveReply(error))
        return;
    gApp->CheckServerError(error, mFieldData);
    // The stored path goes along because the user may have opened other bundles since the request;
    // mFieldData, which carried the request out, now supplies the reply's fields.
    gApp->SetBundleWinContent(PathOf(mPathData), SizeOf(mPathData), mFieldData);
    Finish();
}

Uint32 CMyGetNewsCatListTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    if (mName[0])
        return UText::Format(outText, inMaxSize, "Listing news category: %#s...", mName);
    return UText::Format(outText, inMaxSize, "Listing news category...");
}

// --- the start-up listing

CMyStartupGetNewsCatListTask::CMyStartupGetNewsCatListTask(const void* inPath, Uint32 inPathSize,
                                                           const Uint8* inCategoryName)
    : CMyGetNewsCatListTask(inPath, inPathSize)
{
    // The base constructor has already sent the listing request by now. The category name is never
    // sent; it is kept for Process, and a null one becomes empty, which is what permits the second
    // attempt there.
    CopyPString(mCategoryName, inCategoryName);
}

// Replaces the base version so that an error can lead to a second listing instead of going to
// CheckServerError. A good reply goes to ShowStartupNews with the category to select, which is
// empty when the path itself was a bundle.
void CMyStartupGetNewsCatListTask::Process()
{
    SetProgress(UTransact::GetSessionReceiveTransferedSize(mTranSession),
                UTransact::GetSessionReceiveSize(mTranSession));
    Uint32 error;
    if (!ReceiveReply(error))
        return;
    // The task is finished first on both outcomes, yet mPathData, mFieldData and mCategoryName are
    // still read below, so Finish must leave this object alive.
    Finish();
    if (error) {
        // A second attempt needs a path to shorten and no category name yet. The new task carries
        // the last level as its category, so if that listing fails too, its own Process shows the
        // message instead of trying again.
        if (!mPathData.empty() && !mCategoryName[0]) {
            // the path may name a category: list its bundle and select it there
            Str255 name;
            LastLevelName(PathOf(mPathData), SizeOf(mPathData), name);
            // A path begins with a big-endian count of its levels, and a path shorter than those
            // two bytes counts as having none.
            const Uint16 levels = mPathData.size() >= 2 ? ReadBE16(mPathData.data()) : 0;
            // With a path of one level there is no parent to measure: levels is 1, parentSize
            // becomes 0, and the new task lists the top bundle and looks for the name there. With
            // three levels the size of the first two is taken.
            const Uint32 parentSize =
                levels > 1 ? UFileSys::GetPathSize(PathOf(mPathData), SizeOf(mPathData), levels - 1) : 0;
            // Two bytes are just the level count, so a parent has to be larger than that to name a
            // bundle; otherwise null and 0 ask for the top. The new task copies the path in its
            // constructor, so it does not depend on this one's mPathData.
            new CMyStartupGetNewsCatListTask(parentSize > 2 ? PathOf(mPathData) : nullptr,
                                             parentSize > 2 ? parentSize : 0, name);
            return;
        }
        // Both texts are length-prefixed: 0x0E is the 14 characters of the title and 0x28 the 40
        // of the message. Change the length byte together with the wording.
        gApp->DisplayStandardMessage(reinterpret_cast<const Uint8*>("\x0E" "Server Message"),
                                     reinterpret_cast<const Uint8*>("\x28" "The specified bundle could not be found."),
                                     1002, 1);
        return;
    }
    gApp->ShowStartupNews(PathOf(mPathData), SizeOf(mPathData), mFieldData, mCategoryName);
}

// --- making bundles and categories

CMyNewNewsFldrTask::CMyNewNewsFldrTask(const void* inPath, Uint32 inPathSize, const Uint8* inName)
    : CMyTransactTask(kNoDesc)
{
    // mName is filled before the field is added, because the field is made from the member and not
    // from inName, which may be null.
    CopyPString(mName, inName);
    AddText(mFieldData, kFieldFileName, mName);
    AddPath(mFieldData, inPath, inPathSize);
    SendRequest(kTranNewNewsFldr);
    Str255 text;
    text[0] = Uint8(UText::Format(text + 1, 255, "Create news bundle " LQ "%#s" RQ, mName));
    // These short requests do not count bytes: sending is step 1 of 2, and the reply in Process is
    // step 2.
    SetProgress(1, 2, text);
    // The path given is that of the bundle receiving the new item, since its listing is the one
    // that changes. This happens on sending, without waiting to learn whether the server agreed.
    gApp->ChangedCacheBundleList(inPath, inPathSize);
}

void CMyNewNewsFldrTask::Process()
{
    Uint32 error;
    if (!ReceiveReply(error))
        return;
    // The reply brings no content to show, so the error check is all that is done with it before
    // the task ends.
    gApp->CheckServerError(error, mFieldData);
    SetProgress(2, 2);
    Finish();
}

Uint32 CMyNewNewsFldrTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    return UText::Format(outText, inMaxSize, "Creating news bundle: %#s...", mName);
}

CMyNewNewsCatTask::CMyNewNewsCatTask(const void* inPath, Uint32 inPathSize, const Uint8* inName)
    : CMyTransactTask(kNoDesc)
{
    CopyPString(mName, inName);
    // Bundles and categories differ in the field that carries the name as well as in the
    // transaction, so the two constructors cannot share one field ID.
    AddText(mFieldData, kFieldNewsCatName, mName);
    AddPath(mFieldData, inPath, inPathSize);
    SendRequest(kTranNewNewsCat);
    Str255 text;
    text[0] = Uint8(UText::Format(text + 1, 255, "Create news category " LQ "%#s" RQ, mName));
    SetProgress(1, 2, text);
    gApp->ChangedCacheBundleList(inPath, inPathSize);
}

void CMyNewNewsCatTask::Process()
{
    Uint32 error;
    if (!ReceiveReply(error))
        return;
    gApp->CheckServerError(error, mFieldData);
    SetProgress(2, 2);
    Finish();
}

Uint32 CMyNewNewsCatTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    return UText::Format(outText, inMaxSize, "Creating news category %#s...", mName);
}

// --- deleting a bundle or category

CMyDeleteNewsFldrItemTask::CMyDeleteNewsFldrItemTask(const Uint8* inItemName, Uint16 inType, const void* inPath,
                                                     Uint32 inPathSize)
    : CMyTransactTask(kNoDesc)
{
    // The size check below reads mName[0], so the name has to be copied first.
    CopyPString(mName, inItemName);
    // the whole item path must fit, the name's level included
    if (Uint64(inPathSize) + 3 + mName[0] > kMaxNewsPathSize || (inPath == nullptr) != (inPathSize == 0))
        __Fail(kErrBadArgument);
    Uint8 path[kMaxNewsPathSize];
    Uint32 size = 2;
    // With no holder path the buffer starts as a path of zero levels, just the two-byte count, so
    // that AppendToPath has a valid path to extend.
    WriteBE16(path, 0);
    if (inPathSize) {
        std::memcpy(path, inPath, inPathSize);
        size = inPathSize;
    }
    size = UFileSys::AppendToPath(path, size, sizeof(path), mName + 1, mName[0]);
    // The window lookups take the checksum beside path and size, so it must be worked out on the
    // finished item path, after the append.
    const Uint32 sum = UMemory::Checksum(path, size);
    // An open window on the item is closed before the request goes out. Type 1 is looked up among
    // the bundle windows and type 10 among the article lists; other types close nothing.
    if (inType == 1) {
        if (CMyItemsWin* win = gApp->GetNewsFolderWinByPath(path, size, sum))
            gApp->CloseNewsWindow(win);
    } else if (inType == 10) {
        if (CMyItemsWin* win = gApp->GetNewsArticleListWinByPath(path, size, sum))
            gApp->CloseNewsWindow(win);
    }
    // Unlike the making tasks, which send holder and name as two fields, a deletion sends one path
    // that ends in the item's name.
    UFieldData::AddField(mFieldData, kFieldNewsPath, path, size);
    SendRequest(kTranDeleteNewsFldrItem);
    const char* word = inType == 1 ? " news bundle" : inType == 10 ? " news category" : "";
    Str255 kind, text;
    kind[0] = Uint8(std::strlen(word));
    // Format's %#s wants a length-prefixed text, so the C string is given a length byte and copied
    // without its terminator.
    std::memcpy(kind + 1, word, kind[0]);
    text[0] = Uint8(UText::Format(text + 1, 255, "Deleting%#s %#s", kind, mName));
    SetProgress(1, 2, text);
    // The holder's path is passed here, not the longer item path built above.
    gApp->ChangedCacheBundleList(inPath, inPathSize);
}

void CMyDeleteNewsFldrItemTask::Process()
{
    Uint32 error;
    if (!ReceiveReply(error))
        return;
    gApp->CheckServerError(error, mFieldData);
    SetProgress(2, 2);
    Finish();
}

Uint32 CMyDeleteNewsFldrItemTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    return UText::Format(outText, inMaxSize, "Deleting news bundle %#s...", mName);
}

// --- listing a category's articles

CMyGetNewsArtListTask::CMyGetNewsArtListTask(const void* inPath, Uint32 inPathSize)
    : CMyTransactTask(kNoDesc), mPathData(CopyPath(inPath, inPathSize))
{
    LastLevelName(inPath, inPathSize, mName);
    AddPath(mFieldData, inPath, inPathSize);
    SendRequest(kTranGetNewsArtList);
    Str255 text;
    text[0] = Uint8(UText::Format(text + 1, 255, "Listing news category " LQ "%#s" RQ, mName));
    SetProgress(0, 1, text);
}

void CMyGetNewsArtListTask::Process()
{
    SetProgress(UTransact::GetSessionReceiveTransferedSize(mTranSession),
                UTransact::GetSessionReceiveSize(mTranSession));
    Uint32 error;
    if (!ReceiveReply(error))
        return;
    gApp->CheckServerError(error, mFieldData);
    // Goes by the path the request was made with, so a listing that arrives late still reaches its
    // own category.
    gApp->SetCategoryWinContent(PathOf(mPathData), SizeOf(mPathData), mFieldData);
    Finish();
}

Uint32 CMyGetNewsArtListTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    if (mName[0])
        return UText::Format(outText, inMaxSize, "Listing news category %#s...", mName);
    return UText::Format(outText, inMaxSize, "Listing news category...");
}

// --- reading an article

CMyGetNewsArticleDataTask::CMyGetNewsArticleDataTask(const void* inPath, Uint32 inPathSize, Uint32 inID,
                                                     const Uint8* inArticTitle, const char* inFlavor,
                                                     Uint32 inOptions)
    : CMyTransactTask(kNoDesc), mPathData(CopyPath(inPath, inPathSize)), mID(inID), mInfoAction(0)
{
    // The title is for display; the server finds the article by path and ID alone.
    CopyPString(mName, inArticTitle);
    AddPath(mFieldData, inPath, inPathSize);
    UFieldData::AddInteger(mFieldData, kFieldNewsArticleID, Int32(inID));
    if (inFlavor && inFlavor[0])
        UFieldData::AddCString(mFieldData, kFieldNewsArticleFlavor, inFlavor);
    SendRequest(kTranGetNewsArticleData);
    Str255 text;
    // Lets through just the four navigation commands. For other values mInfoAction stays 0, and
    // the texts here and in GetShortDesc name the article instead.
    switch (inOptions) {
        case kCmdPrevArticle:
        case kCmdNextArticle:
        case kCmdParentArticle:
        case kCmdFirstChildArticle:
            mInfoAction = inOptions;
            break;
    }
    switch (mInfoAction) {
        case kCmdPrevArticle: text[0] = Uint8(UText::Format(text + 1, 255, "Getting previous article")); break;
        case kCmdNextArticle: text[0] = Uint8(UText::Format(text + 1, 255, "Getting next article")); break;
        case kCmdParentArticle: text[0] = Uint8(UText::Format(text + 1, 255, "Getting parent article")); break;
        case kCmdFirstChildArticle: text[0] = Uint8(UText::Format(text + 1, 255, "Getting first reply")); break;
        default: text[0] = Uint8(UText::Format(text + 1, 255, "Getting news article " LQ "%#s" RQ, mName)); break;
    }
    SetProgress(0, 1, text);
}

void CMyGetNewsArticleDataTask::Process()
{
    SetProgress(UTransact::GetSessionReceiveTransferedSize(mTranSession),
                UTransact::GetSessionReceiveSize(mTranSession));
    Uint32 error;
    if (!ReceiveReply(error))
        return;
    gApp->CheckServerError(error, mFieldData);
    // Path and ID together name the article, and both are the values asked for, not read back from
    // the reply.
    gApp->SetArticleWinContent(PathOf(mPathData), SizeOf(mPathData), mID, mFieldData);
    Finish();
}

Uint32 CMyGetNewsArticleDataTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    switch (mInfoAction) {
        case kCmdPrevArticle: return UText::Format(outText, inMaxSize, "Getting previous article...");
        case kCmdNextArticle: return UText::Format(outText, inMaxSize, "Getting next article...");
        case kCmdParentArticle: return UText::Format(outText, inMaxSize, "Getting parent article...");
        case kCmdFirstChildArticle: return UText::Format(outText, inMaxSize, "Getting first reply...");
    }
    if (mName[0])
        return UText::Format(outText, inMaxSize, "Getting news article: %#s...", mName);
    return UText::Format(outText, inMaxSize, "Getting news article...");
}

// Tells whether this task is already fetching the given article. IDs and sizes are compared first,
// so the byte comparison runs on equal lengths; two empty paths match without inPath being read.
bool CMyGetNewsArticleDataTask::GetThisNewsArticle(const void* inPath, Uint32 inPathSize, Uint32 inID) const
{
    if (mID != inID || inPathSize != mPathData.size())
        return false;
    return inPathSize == 0 || UMemory::Equal(inPath, mPathData.data(), inPathSize);
}

// --- posting and deleting articles

CMyPostNewsTextArticle::CMyPostNewsTextArticle(const void* inPath, Uint32 inPathSize, Uint32 inParentID,
                                               const Uint8* inTitle, Uint32 inFlags, const void* inData,
                                               Uint32 inDataSize)
    : CMyTransactTask(kNoDesc)
{
    // Checked before a field is added or anything sent, so a text that is too long leaves the
    // server untouched. Exactly 65,535 bytes still pass.
    if (inDataSize > kMaxFieldSize)
        __Fail(kErrValueTooLarge);
    CopyPString(mName, inTitle);
    AddPath(mFieldData, inPath, inPathSize);
    // The article ID field carries the parent here, the article being answered, since the new one
    // has no ID yet.
    UFieldData::AddInteger(mFieldData, kFieldNewsArticleID, Int32(inParentID));
    AddText(mFieldData, kFieldNewsArticleTitle, mName);
    UFieldData::AddInteger(mFieldData, kFieldNewsArticleFlags, Int32(inFlags));
    UFieldData::AddCString(mFieldData, kFieldNewsArticleFlavor, "text/plain");
    // An article without text is still posted, just without a data field.
    if (inData && inDataSize)
        UFieldData::AddField(mFieldData, kFieldNewsArticleData, inData, inDataSize);
    SendRequest(kTranPostNewsTextArticle);
    Str255 text;
    text[0] = Uint8(UText::Format(text + 1, 255, "Posting article %#s", mName));
    SetProgress(1, 2, text);
    gApp->ChangedCacheArticleList(inPath, inPathSize);
}

void CMyPostNewsTextArticle::Process()
{
    Uint32 error;
    if (!ReceiveReply(error))
        return;
    gApp->CheckServerError(error, mFieldData);
    SetProgress(2, 2);
    Finish();
}

Uint32 CMyPostNewsTextArticle::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    return UText::Format(outText, inMaxSize, "Posting news article: %#s...", mName);
}

CMyNewsDeleteArticTask::CMyNewsDeleteArticTask(const void* inPath, Uint32 inPathSize, Uint32 inArticID,
                                               const Uint8* inTitle, bool inDeleteChildren)
    : CMyTransactTask(kNoDesc)
{
    CopyPString(mName, inTitle);
    // A window showing this article is closed before the request goes out, whatever the server
    // answers later. Windows on its replies are not looked for, even when inDeleteChildren is set.
    if (CMyNewsArticTextWin* win = CMyNewsArticTextWin::FindWindowByPathAndID(inArticID, inPath, inPathSize, 0))
        gApp->CloseNewsWindow(win);
    AddPath(mFieldData, inPath, inPathSize);
    UFieldData::AddInteger(mFieldData, kFieldNewsArticleID, Int32(inArticID));
    UFieldData::AddInteger(mFieldData, kFieldNewsDeleteReplies, inDeleteChildren ? 1 : 0);
    SendRequest(kTranNewsDeleteArtic);
    Str255 text;
    text[0] = Uint8(UText::Format(text + 1, 255, "Deleting article %#s", mName));
    SetProgress(1, 2, text);
    gApp->ChangedCacheArticleList(inPath, inPathSize);
}

void CMyNewsDeleteArticTask::Process()
{
    Uint32 error;
    if (!ReceiveReply(error))
        return;
    gApp->CheckServerError(error, mFieldData);
    SetProgress(2, 2);
    Finish();
}

Uint32 CMyNewsDeleteArticTask::GetShortDesc(void* outText, Uint32 inMaxSize)
{
    return UText::Format(outText, inMaxSize, "Deleting news article: %#s...", mName);
}
