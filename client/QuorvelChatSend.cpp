// Sending chat lines, public and private, the keyed scrambler of public lines, and the colour sets of the text windows.
#include "Quorvel.h"
#include "CMyViewTextImageWin.h"
#include "CMyChatWin.h"
#include "CTextView.h"
#include "MsgBox.h"
#include "UEditText.h"
#include "UFieldData.h"
#include "UMath.h"
#include "UMemory.h"
#include "UText.h"
#include "UTransact.h"

#include <cstring>
#include <string>

// The marker is a control byte: typed text never holds one (controls become spaces before
// sending), so no plain line ends in it.
static_assert(kChatScramMarker < 0x20 || kChatScramMarker == 0x7F);

namespace {

constexpr Uint32 kMaxChatLine = 2048;
constexpr Int16 kBoxChatTooLong = 132;
constexpr Int16 kIconCaution = 1002;
constexpr Int16 kSoundBeep = 1;
constexpr Uint8 kBullet = 0xA5;         // in place of the colon after a scrambled line's sender
const Uint8 kServerMessageTitle[] = "\x0E" "Server Message";
const Uint8 kNoChatText[] = "\x2B" "You are not allowed to participate in chat.";

const char* const kPorkLines[] = {"doze frogz are gunna pay", "pork pork", "pork pork pork",
                                  "pork pork pork pork", "pork"};

// The scrambler's classes: a key permutes the characters within each; every other byte stays.
const char* const kScramClasses[] = {"bcdfghjklmnpqrstvwxyz", "BCDFGHJKLMNPQRSTVWXYZ", "aeiouAEIOU", "0123456789"};

// Every byte outside double-quoted stretches goes through the table; an unclosed quote
// keeps the rest of the text.
void ApplyOutsideQuotes(const Uint8* inTable, Uint8* ioText, Uint32 inLength)
{
    for (Uint32 i = 0; i < inLength; i++) {
        if (ioText[i] != '"') {
            ioText[i] = inTable[ioText[i]];
            continue;
        }
        const void* closing = std::memchr(ioText + i + 1, '"', inLength - i - 1);
        if (!closing)
            return;
        i = Uint32(static_cast<const Uint8*>(closing) - ioText);
    }
}

// The send box's text, taken out of it: the box is left empty.
std::string TakeText(CTextView* inBox)
{
    std::string text(UEditText::GetTextSize(inBox->mText), '\0');
    UEditText::GetText(inBox->mText, text.data(), Uint32(text.size()));
    UMemory::Dispose(inBox->DetachTextHandle());
    return text;
}

SMyColorInfo Clamped(const SMyColorInfo& inColors)
{
    SMyColorInfo colors = inColors;
    if (colors.textSize < kMinTextSize)
        colors.textSize = kMinTextSize;
    if (colors.textSize > kMaxTextSize)
        colors.textSize = kMaxTextSize;
    return colors;
}

} // namespace

// --- sending

bool CMyApplication::MaySendChat(CTextView* inBox)
{
    if (!mIsConnected || !mIsAgreed || !mTpt || !inBox)
        return false;
    if (!HasGeneralPriv(kPrivSendChat)) {
        DisplayStandardMessage(kServerMessageTitle, kNoChatText, kIconCaution, kSoundBeep);
        return false;
    }
    return UEditText::GetTextSize(inBox->mText) != 0;
}

void CMyApplication::DoChatSend(bool inAction)
{
    CTextView* box = mChatWin ? mChatWin->mViews.sendText : nullptr;
    if (!MaySendChat(box))
        return;
    if (mPorkMode) {
        UMemory::Dispose(box->DetachTextHandle());
        const char* line = kPorkLines[UMath::GetRandom(1, 5) - 1];
        StFieldData fields;
        UFieldData::AddField(fields, kFieldText, line, Uint32(std::strlen(line)));
        UTransact::SendTransaction(mTpt, kTranChatSend, fields);
        return;
    }
    SendChatLine(TakeText(box), inAction, 0, mScramChat);
}

void CMyApplication::DoPrivChatSend(CMyChatWin* inWin, bool inAction)
{
    CTextView* box = inWin ? inWin->mViews.sendText : nullptr;
    if (!MaySendChat(box))
        return;
    SendChatLine(TakeText(box), inAction, inWin->mChatID, false);
}

void CMyApplication::SendChatLine(std::string inText, bool inAction, Uint32 inChatID, bool inScramble)
{
    if (inText.size() > kMaxChatLine) {
        MsgBox(kBoxChatTooLong);
        return;
    }
    if (inScramble)
        inText += char(kChatScramMarker);
    // with the marker last, a CR before it stays
    if (!inText.empty() && inText.back() == '\r')
        inText.pop_back();
    Uint8* text = reinterpret_cast<Uint8*>(inText.data());
    const Uint32 length = Uint32(inText.size()) - (inScramble ? 1 : 0);
    if (inScramble)
        ChatScram(text, length);
    UText::ReplaceNonPrinting(text, length, 0, ' ', 0);

    StFieldData fields;
    if (inAction)
        UFieldData::AddInteger(fields, kFieldMsgKind, 1);
    UFieldData::AddField(fields, kFieldText, text, Uint32(inText.size()));
    if (inChatID)
        UFieldData::AddInteger(fields, kFieldChatID, Int32(inChatID));
    UTransact::SendTransaction(mTpt, kTranChatSend, fields);
    mTotalChatBytes += Uint32(inText.size());
}

// --- the scrambler

void CMyApplication::ChatScram(Uint8* ioText, Uint32 inLength)
{
    if (mScramTable)
        ApplyOutsideQuotes(mScramTable, ioText, inLength);
}

bool CMyApplication::ChatUnscram(Uint8* ioText, Uint32& ioLength)
{
    if (!mScramChat || !mUnscramTable || !ioLength || ioText[ioLength - 1] != kChatScramMarker)
        return false;
    Uint8* colon = static_cast<Uint8*>(std::memchr(ioText, ':', ioLength - 1));
    if (!colon)
        return false;
    ioLength--;     // the marker is not shown
    *colon = kBullet;
    const Uint32 start = Uint32(colon + 1 - ioText);
    ApplyOutsideQuotes(mUnscramTable, ioText + start, ioLength - start);
    return true;
}

// Each class character in turn takes a free character of the class, found by stepping from
// the last one taken with a stride made of the key's numbers and the character's place.
void CMyApplication::BuildSubsTable(const Uint8* inClass, Uint32 inClassLength, Uint8 inA, Uint8 inB, Uint8 inC,
                                   Uint8* ioTable)
{
    bool taken[256] = {};
    Uint32 at = 0;
    for (Uint32 i = 0; i < inClassLength; i++) {
        const Uint32 stride = 1 + (inA + inB * (i + 1) + inC * (i + 1) * (i + 1)) % inClassLength;
        bool found = false;
        for (Uint32 step = 0; step < inClassLength && !found; step++) {
            at = (at + stride) % inClassLength;
            found = !taken[at];
        }
        if (!found)
            for (at = 0; taken[at]; at++) {
            }
        taken[at] = true;
        ioTable[inClass[i]] = inClass[at];
    }
}

void CMyApplication::SetChatScramKey(const Uint8* inKey)
{
    if (!inKey || inKey[0] != 3) {
        mScramChat = false;
        return;
    }
    if (!mScramTable)
        mScramTable = new Uint8[256];
    if (!mUnscramTable)
        mUnscramTable = new Uint8[256];
    for (Uint32 b = 0; b < 256; b++)
        mScramTable[b] = Uint8(b);
    for (const char* chars : kScramClasses)
        BuildSubsTable(reinterpret_cast<const Uint8*>(chars), Uint32(std::strlen(chars)), Uint8(inKey[1] - '0'),
                       Uint8(inKey[2] - '0'), Uint8(inKey[3] - '0'), mScramTable);
    for (Uint32 b = 0; b < 256; b++)
        mUnscramTable[mScramTable[b]] = Uint8(b);
    mScramChat = true;
}

// --- colour sets

void CMyApplication::SetChatColor(const SMyColorInfo& inPublic, const SMyColorInfo& inPrivate)
{
    mOptions.ColorPublicChat = Clamped(inPublic);
    if (mChatWin)
        mChatWin->SetTextColor(mOptions.ColorPublicChat);
    mOptions.ColorPrivateChat = Clamped(inPrivate);
    for (CLink* link = gList.mHead; link; link = link->mNext)
        static_cast<CMyChatWin*>(link)->SetTextColor(mOptions.ColorPrivateChat);
}

void CMyApplication::SetNewsColor(const SMyColorInfo& inColors)
{
    mOptions.ColorNews = Clamped(inColors);
}

void CMyApplication::SetViewTextColor(const SMyColorInfo& inColors)
{
    mOptions.ColorViewText = Clamped(inColors);
    for (Uint32 i = 1; i <= mViewWinList.mCount; i++)
        if (auto* viewer = dynamic_cast<CMyViewTextImageWin*>(mViewWinList.GetItem(i)))
            viewer->SetTextColor(mOptions.ColorViewText);
}
