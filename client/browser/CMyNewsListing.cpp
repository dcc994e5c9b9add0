// The news replies read into rows (twin: CMyNewsListing.h).
#include "CMyNewsListing.h"
#include "CMyNewsReadHistory.h"
#include "QuorvelProtocol.h"
#include "UFieldData.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

// --- bundle listings

constexpr Uint32 kMinLongRecord = 5;
// The largest long category record is the 28-byte head, a length byte and 255 characters, 284
// bytes, so this limit takes any whole name.
constexpr Uint32 kMaxLongRecord = 300;
constexpr Uint32 kLongCategoryHead = 28;        // type, count, GUID, add and delete serials
constexpr Uint32 kMaxShortRecord = 256;

constexpr Int32 kBundleIcon = 231;
constexpr Int32 kCategoryIcon = 413;
constexpr Int32 kOtherIcon = 422;

// The two listing forms use different numbers for the same kinds (2 and 3 against 1 and 10), so
// one switch serves rows of both.
Int32 NewsCatIconID(Uint8 inType)
{
    switch (inType) {
        case newsType_Bundle:
        case newsType_ShortBundle:
            return kBundleIcon;
        case newsType_Category:
        case newsType_ShortCategory:
            return kCategoryIcon;
        default:
            return kOtherIcon;
    }
}

// The name bounded by what the field holds, whatever its length byte claims.
static void CopyName(const Uint8* inAt, Uint32 inRoom, Uint8* outName)
{
    // inRoom counts the length byte too: a field claiming 40 characters in a room of 10 yields 9.
    // The caller keeps inRoom within the size of outName.
    const Uint32 length = inRoom ? std::min<Uint32>(inAt[0], inRoom - 1) : 0;
    outName[0] = Uint8(length);
    std::memcpy(outName + 1, inAt + 1, length);
}

bool ReadNewsCatListing(TFieldDataObj* inFields, CMyNewsReadHistory* inHist, std::vector<SNewsCatItm>& ioRows)
{
    const Uint32 n = UFieldData::GetFieldCount(inFields);
    Uint8 record[kMaxLongRecord];
    // The first field alone decides the form of the whole reply; fields with another ID are then
    // passed over.
    if (n >= 1 && UFieldData::GetFieldID(inFields, 1) == kFieldNewsCatInfoItem) {
        for (Uint32 i = 1; i <= n; i++) {
            if (UFieldData::GetFieldID(inFields, i) != kFieldNewsCatInfoItem)
                continue;
            const Uint32 size = UFieldData::GetFieldSizeByIndex(inFields, i);
            // The lower bound is type, count and a name's length byte; the upper one is the size
            // of record, which the next call fills.
            if (size < kMinLongRecord || size > kMaxLongRecord)
                continue;
            UFieldData::GetFieldByIndex(inFields, i, record, size);
            SNewsCatItm row{};
            row.type = Uint8(ReadBE16(record));
            row.count = ReadBE16(record + 2);
            // The full 16-bit type is compared, not row.type: 0x0102 would be cut to 2 there and
            // pass for a bundle.
            if (ReadBE16(record) == newsType_Bundle) {
                CopyName(record + 4, size - 4, row.name);
            } else if (ReadBE16(record) == newsType_Category && size > kLongCategoryHead) {
                std::memcpy(&row.guid, record + 4, sizeof(SGUID));
                row.addSN = ReadBE32(record + 20);
                row.delSN = ReadBE32(record + 24);
                CopyName(record + kLongCategoryHead, size - kLongCategoryHead, row.name);
                // The count is tested first, so an empty category does not reach IsNewAddSN. That
                // call also notes the server's serial in the history entry, so it is more than a
                // query.
                row.unread = row.count != 0 && inHist && inHist->IsNewAddSN(row.guid, row.addSN);
            } else {
                continue;
            }
            ioRows.push_back(row);
        }
        return true;
    }
    for (Uint32 i = 1; i <= n; i++) {
        if (UFieldData::GetFieldID(inFields, i) != kFieldNewsCatNameItem)
            continue;
        // A longer field is cut to 256 bytes: one for the type and 255 for the name, the most its
        // length byte can express.
        const Uint32 size = std::min(UFieldData::GetFieldSizeByIndex(inFields, i), kMaxShortRecord);
        if (size < 2)
            return false;
        UFieldData::ReadFieldByIndex(inFields, i, 0, record, size);
        SNewsCatItm row{};
        row.type = record[0];
        row.name[0] = Uint8(size - 1);
        std::memcpy(row.name + 1, record + 1, size - 1);
        ioRows.push_back(row);
    }
    return true;
}

// --- article lists

constexpr Uint32 kArticleFixedPart = 24;     // id, date, parent, flags, flavour count, two length bytes

Uint16 NewsFlavorCode(const Uint8* inType, Uint32 inLength)
{
    // Equal lengths are required before the bytes are compared, so a prefix such as "text" does
    // not match and memcmp stays inside both texts.
    auto is = [&](const char* inText) {
        return std::strlen(inText) == inLength && std::memcmp(inType, inText, inLength) == 0;
    };
    if (is("text/plain"))
        return newsFlavor_Text;
    if (is("image/jpeg"))
        return newsFlavor_Jpeg;
    if (is("image/gif"))
        return newsFlavor_Gif;
    return 0;
}

bool IsFlavorText(const void* inField, Uint32 inSize, const char* inText)
{
    const Uint8* bytes = static_cast<const Uint8*>(inField);
    // One final zero at most is dropped: 11 bytes holding "text/plain" and its terminator compare
    // as 10.
    if (inSize && bytes[inSize - 1] == 0)
        inSize--;
    return std::strlen(inText) == inSize && std::memcmp(bytes, inText, inSize) == 0;
}

ENewsArticleListRead ReadNewsArticleList(const void* inData, Uint32 inSize, CNZReadList* inReadList,
                                         std::vector<SMyNewsArticleRow>& outRows)
{
    const Uint8* p = static_cast<const Uint8*>(inData);
    outRows.clear();
    if (!p || inSize < 8)
        return articleList_BadHeader;
    // The cap bounds the memory reserved below, whatever count the data claims.
    const Uint32 count = std::min(ReadBE32(p + 4), kMaxNewsArticles);
    Uint32 at = 8;
    // Two length-prefixed texts stand before the articles and are skipped. Each check leaves at no
    // greater than inSize, so the unsigned inSize - at in the loop below cannot wrap.
    for (int text = 0; text < 2; text++) {
        if (at >= inSize || inSize - at < 1u + p[at])
            return articleList_BadHeader;
        at += 1 + p[at];
    }
    if (inReadList)
        inReadList->mTotalCount = count;
    outRows.reserve(count);
    // the first row read of each id: replies find their parent at once
    std::unordered_map<Uint32, Uint32> rowOfID;
    rowOfID.reserve(count);
    for (Uint32 i = 0; i < count; i++) {
        // The 22 fixed bytes and two length bytes are the least an article takes, so the reads up
        // to the title's length byte need no further check.
        if (inSize - at < kArticleFixedPart)
            return articleList_Cut;
        SMyNewsArticleRow row{};
        SMyNewsArticle& art = row.art;
        art.id = ReadBE32(p + at);
        // CheckRead also marks the id as seen, which is what PurgeUnchecked goes by at the end.
        art.read = inReadList && inReadList->CheckRead(art.id);
        art.dts.year = ReadBE16(p + at + 4);
        art.dts.msecs = ReadBE16(p + at + 6);
        art.dts.seconds = ReadBE32(p + at + 8);
        const Uint32 parentID = ReadBE32(p + at + 12);
        art.flags = ReadBE32(p + at + 16);
        art.flavCount = ReadBE16(p + at + 20);
        at += 22;
        if (parentID) {
            auto found = rowOfID.find(parentID);
            if (found != rowOfID.end())
                row.parent = found->second;
        }
        // the title with the poster's length byte after it, then the poster
        const Uint32 titleLength = p[at];
        // The 2 covers the title's own length byte and the poster's, so p[at] is inside the data
        // after the title is skipped.
        if (inSize - at < titleLength + 2u)
            return articleList_Cut;
        // The room passed is at most 32, the size of the title array: a title of 40 gives a room
        // of 32 and 31 characters are copied. The position still moves by the full length.
        CopyName(p + at, std::min<Uint32>(titleLength, 31) + 1, art.title);
        at += 1 + titleLength;
        const Uint32 posterLength = p[at];
        if (inSize - at < posterLength + 1u)
            return articleList_Cut;
        CopyName(p + at, std::min<Uint32>(posterLength, 31) + 1, art.poster);
        at += 1 + posterLength;
        for (Uint32 f = 0; f < art.flavCount; f++) {
            // A flavour is a length byte, the type and a 2-byte size, hence the 3: "text/plain"
            // takes 13 bytes. The position is tested first because p[at] is itself read from the
            // data.
            if (at >= inSize || inSize - at < p[at] + 3u)
                return articleList_Cut;
            art.flavors |= NewsFlavorCode(p + at + 1, p[at]);
            at += 1 + p[at];
            art.size += ReadBE16(p + at);
            at += 2;
        }
        outRows.push_back(row);
        // Taken after push_back, the size is the row's 1-based number, which leaves 0 to mean no
        // parent. emplace keeps the earlier row when an id comes twice.
        rowOfID.emplace(art.id, Uint32(outRows.size()));
    }
    // A cut list has returned before this point: the ids it did not reach would otherwise be
    // dropped as if their articles were gone.
    if (inReadList)
        inReadList->PurgeUnchecked();
    return articleList_Read;
}
