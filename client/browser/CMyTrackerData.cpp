// The tracker protocol's records, the search rule and the tracker block (twin: CMyTrackerData.h).
#include "CMyTrackerData.h"

#include "UError.h"
#include "UText.h"

#include <algorithm>
#include <cstring>

namespace {

// Must match the size of the term array in STerms: this limit alone keeps MakeTerms inside that
// array. Words after the 25th term are ignored.
constexpr Uint32 kMaxTerms = 25;

bool Contains(const Uint8* inText, const Uint8* inTerm, Uint32 inTermLength)
{
    // An empty term counts as not found, although std::search would match it at once. Passes
    // depends on this: an empty plain term rejects the row, while a lone "-" lets it through.
    if (!inText || inTermLength == 0 || inTermLength > inText[0])
        return false;
    const Uint8* end = inText + 1 + inText[0];
    return std::search(inText + 1, end, inTerm, inTerm + inTermLength) != end;
}

// A length-prefixed text at ioOffset, cut to what is kept; false when its length byte or its
// characters reach past the end.
bool ReadText(const Uint8* inData, Uint32 inSize, Uint32& ioOffset, Uint8* outText)
{
    if (ioOffset >= inSize)
        return false;
    const Uint32 length = inData[ioOffset];
    // The check above leaves ioOffset below inSize, so this subtraction cannot wrap.
    if (length > inSize - ioOffset - 1)
        return false;
    const Uint32 kept = std::min(length, kTrackerTextMaxKept);
    outText[0] = Uint8(kept);
    std::memcpy(outText + 1, inData + ioOffset + 1, kept);
    // Moves by the stored length, not the kept one, so the next text is found even after a cut: a
    // length of 255 keeps 254 characters and moves the offset by 256.
    ioOffset += 1 + length;
    return true;
}

void AppendText(const Uint8* inText, std::string& ioBlock)
{
    ioBlock.append(reinterpret_cast<const char*>(inText), inText[0] + 1);
}

} // namespace

// --- server records

bool UMyTrackerData::ReadServerRecord(const void* inData, Uint32 inSize, Uint32& ioOffset, SMyServerRecord& outRecord)
{
    const Uint8* p = static_cast<const Uint8*>(inData);
    // The minimum is a record with two empty texts: ten fixed bytes and two length bytes.
    // Comparing ioOffset first keeps the subtraction from wrapping, and r[10] is readable
    // afterwards.
    if (ioOffset > inSize || inSize - ioOffset < kTrackerRecordMinSize)
        return false;
    const Uint8* r = p + ioOffset;
    const Uint32 left = inSize - ioOffset;
    // A name of 5 characters fills bytes 11 to 15, which puts the description's length byte at 16.
    const Uint32 descAt = 11 + r[10];
    if (descAt >= left)                 // the description's length byte at or past the end
        return false;
    if (descAt + 1 + r[descAt] > left)  // the description ends past the end
        return false;
    std::memcpy(outRecord.address, r, 4);
    outRecord.port = ReadBE16(r + 4);
    outRecord.users = ReadBE16(r + 6);
    // Neither text is copied, so the record is usable only while inData stays in place.
    outRecord.name = r + 10;
    outRecord.desc = r + descAt;
    ioOffset += descAt + 1 + r[descAt];
    return true;
}

// --- the search rule

void UMyTrackerData::MakeTerms(const Uint8* inText, STerms& outTerms)
{
    outTerms.count = 0;
    outTerms.all = !inText || inText[0] == 0;
    if (outTerms.all)
        return;
    const Uint32 n = inText[0];
    std::memcpy(outTerms.text, inText + 1, n);
    UText::MakeLowercase(outTerms.text, n);
    // spaces before the first term are not skipped: the first term is then empty
    Uint32 i = 0;
    // For "red -blue" the first term starts at 0 with length 3; the dash at 4 marks the second as
    // negated, which then starts at 5 with length 4.
    while (i < n && outTerms.count < kMaxTerms) {
        auto& term = outTerms.term[outTerms.count++];
        term.negated = outTerms.text[i] == '-';
        if (term.negated)
            i++;
        term.start = Uint8(i);
        while (i < n && outTerms.text[i] != ' ')
            i++;
        term.length = Uint8(i - term.start);
        while (i < n && outTerms.text[i] == ' ')
            i++;
    }
}

bool UMyTrackerData::Passes(const STerms& inTerms, const Uint8* inSearchName, const Uint8* inSearchDesc)
{
    if (inTerms.all)
        return true;
    for (Uint32 t = 0; t < inTerms.count; t++) {
        const auto& term = inTerms.term[t];
        const Uint8* bytes = inTerms.text + term.start;
        const bool found = Contains(inSearchName, bytes, term.length) || Contains(inSearchDesc, bytes, term.length);
        // Rejects the row for a plain term that is missing and for a negated one that occurs. A
        // plain term may be in either text; a negated one must be absent from both.
        if (found == term.negated)
            return false;
    }
    return true;
}

bool UMyTrackerData::FilterPasses(const Uint8* inText, const Uint8* inSearchName, const Uint8* inSearchDesc)
{
    STerms terms;
    MakeTerms(inText, terms);
    return Passes(terms, inSearchName, inSearchDesc);
}

// --- the tracker block

Uint32 UMyTrackerData::ReadBlock(const void* inData, Uint32 inSize, SMyTrackerBlockHead& outHead, bool& outComplete,
                                 const std::function<void(const SMyTrackerText&)>& inEntry)
{
    const Uint8* p = static_cast<const Uint8*>(inData);
    outHead = SMyTrackerBlockHead{};
    outComplete = false;
    if (inSize < kTrackerBlockHeadSize)
        return 0;
    if (ReadBE32(p) != kTrackerBlockVersion)
        __Fail(kErrFailed);
    outHead.left = Int16(ReadBE16(p + 12));
    outHead.top = Int16(ReadBE16(p + 14));
    outHead.right = Int16(ReadBE16(p + 16));
    outHead.bottom = Int16(ReadBE16(p + 18));
    outHead.visible = p[21] != 0;
    outHead.count = ReadBE32(p + 26);

    Uint32 sizeValue = kTrackerBlockSizeBase;
    Uint32 at = kTrackerBlockHeadSize;
    // The announced count needs no limit of its own, as a pass that runs out of data ends the
    // reading. Records already handed to inEntry are not taken back, so the caller has to look at
    // outComplete.
    for (Uint32 i = 0; i < outHead.count; i++) {
        SMyTrackerText rec;
        if (!ReadText(p, inSize, at, rec.login) || !ReadText(p, inSize, at, rec.pass) ||
            !ReadText(p, inSize, at, rec.address) || !ReadText(p, inSize, at, rec.name) ||
            !ReadText(p, inSize, at, rec.comments))
            return 0;
        if (inSize - at < 2)
            return 0;
        rec.hasAccount = ReadBE16(p + at);
        // The last two bytes of the tail are skipped unread. The cap accepts a final record that
        // ends right after hasAccount.
        at = std::min(at + 4, inSize);
        inEntry(rec);
        // The 9 is five length bytes plus the four-byte tail. Text lengths of 1, 0, 9, 4 and 0 add
        // 23, which makes 71 for a block of one record.
        sizeValue += rec.login[0] + rec.pass[0] + rec.address[0] + rec.name[0] + rec.comments[0] + 9;
    }
    outComplete = true;
    return sizeValue;
}

void UMyTrackerData::StartBlock(const SMyTrackerBlockHead& inHead, std::string& outBlock)
{
    // The size value at 22 and the count at 26 start as zero: AddBlockRecord raises the count,
    // FinishBlock fills in the size.
    Uint8 head[kTrackerBlockHeadSize] = {};
    WriteBE32(head, kTrackerBlockVersion);
    WriteBE16(head + 12, Uint16(inHead.left));
    WriteBE16(head + 14, Uint16(inHead.top));
    WriteBE16(head + 16, Uint16(inHead.right));
    WriteBE16(head + 18, Uint16(inHead.bottom));
    head[21] = inHead.visible ? 1 : 0;
    outBlock.assign(reinterpret_cast<const char*>(head), sizeof(head));
}

void UMyTrackerData::AddBlockRecord(const SMyTrackerText& inRecord, std::string& ioBlock)
{
    AppendText(inRecord.login, ioBlock);
    AppendText(inRecord.pass, ioBlock);
    AppendText(inRecord.address, ioBlock);
    AppendText(inRecord.name, ioBlock);
    AppendText(inRecord.comments, ioBlock);
    Uint8 tail[4] = {};
    WriteBE16(tail, inRecord.hasAccount);
    ioBlock.append(reinterpret_cast<const char*>(tail), 4);
    // Taken only after the appends, which may move the string's storage. The block must already
    // hold the head from StartBlock.
    Uint8* head = reinterpret_cast<Uint8*>(ioBlock.data());
    WriteBE32(head + 26, ReadBE32(head + 26) + 1);
}

Uint32 UMyTrackerData::FinishBlock(std::string& ioBlock)
{
    const Uint32 length = Uint32(ioBlock.size());
    // The same value ReadBlock computes for uncut texts: one record of 23 bytes gives a length of
    // 53, and 53 - 30 + 48 is 71.
    WriteBE32(reinterpret_cast<Uint8*>(ioBlock.data()) + 22, length - kTrackerBlockHeadSize + kTrackerBlockSizeBase);
    return length;
}

bool UMyTrackerData::IsProtectedPass(const Uint8* inPass)
{
    // The length is compared first, so a shorter password counts as unmarked. The mark begins with
    // a zero byte, which rules out a string comparison.
    return inPass[0] >= kProtectedPassMarkSize && std::memcmp(inPass + 1, kProtectedPassMark, kProtectedPassMarkSize) == 0;
}

// --- addresses

Uint16 UMyTrackerData::TrackerHostAndPort(const Uint8* inAddress, bool inTunnel, Uint8* outHost)
{
    const Uint32 n = inAddress[0];
    const Uint8* text = inAddress + 1;
    Uint32 colon = n;
    for (Uint32 i = n; i > 0; i--)
        if (text[i - 1] == ':') {
            colon = i - 1;
            break;
        }
    Uint32 port = 0;
    // At most five digits are read, so the sum stays below 100,000. Zero stands for "no usable
    // port" from here on, which covers "host:", "host:0" and a port with letters.
    if (colon < n && colon + 1 < n && n - colon - 1 <= 5) {
        port = 0;
        for (Uint32 i = colon + 1; i < n; i++) {
            if (text[i] < '0' || text[i] > '9') {
                port = 0;
                break;
            }
            port = port * 10 + (text[i] - '0');
        }
        if (port > 65535)
            port = 0;
    }
    // "host:80" gives a host of 4 characters and port 80; "host:70000" keeps all 10 characters as
    // the host and gets the default port.
    const Uint32 hostLength = port ? colon : n;
    outHost[0] = Uint8(hostLength);
    std::memcpy(outHost + 1, text, hostLength);
    if (!port)
        port = kTrackerPort;
    if (inTunnel)
        port = port > kTrackerTunnelOffset ? port - kTrackerTunnelOffset : port;
    return Uint16(port);
}
