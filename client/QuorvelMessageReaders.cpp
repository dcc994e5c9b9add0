// The readers of the message, user, account and private chat replies (twin: QuorvelMessageReaders.h).
#include "QuorvelMessageReaders.h"

#include "UFieldData.h"
#include "UMemory.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns the fields of a server reply or push into plain structs and handles, and works out two
// small results from rights and transfer totals. The readers fetch values by field id from the
// object the caller passes, narrow the integers to the struct's width and bound the text copies by
// the target's size. The account name is instead searched out of free text, between the two
// markers below. No state is kept between calls, so they may come in any order.
const char kAccountMarker[] = "Account:    ";
const char kAddressMarker[] = "\rAddress:    ";

const Uint8* Find(const Uint8* inFrom, const Uint8* inEnd, const char* inWhat)
{
    // The closing zero is left out of the pattern; the searched text needs no terminator because
    // inEnd bounds it.
    const Uint32 n = Uint32(std::strlen(inWhat));
    const Uint8* at = std::search(inFrom, inEnd, inWhat, inWhat + n);
    return at == inEnd ? nullptr : at;
}

} // namespace

Uint32 UMyMessages::FindAccountName(const void* inText, Uint32 inSize, void* outName, Uint32 inMaxSize)
{
    if (!inText || !inSize)
        return 0;
    const Uint8* text = static_cast<const Uint8*>(inText);
    const Uint8* end = text + inSize;
    const Uint8* account = Find(text, end, kAccountMarker);
    if (!account)
        return 0;
    const Uint8* start = account + std::strlen(kAccountMarker);
    // The search starts behind the first marker, so an address marker earlier in the text cannot
    // give a negative length.
    const Uint8* address = Find(start, end, kAddressMarker);
    if (!address)
        return 0;
    // For "Account:    bob", a CR and "Address:    ", the distance is 3 and "bob" is copied; with
    // inMaxSize 2 only "bo" is. An empty name also returns 0, the same as a missing marker.
    const Uint32 n = std::min(Uint32(address - start), inMaxSize);
    if (n)
        std::memcpy(outName, start, n);
    return n;
}

void UMyMessages::ReadAccountReply(TFieldDataObj* inFields, SMyAccountReply& outAccount)
{
    UFieldData::GetPString(inFields, kFieldUserName, outAccount.name, sizeof(outAccount.name));
    UMyProtocol::GetComplementedPString(inFields, kFieldUserLogin, outAccount.login, sizeof(outAccount.login));
    // Only the field's size is looked at; the password bytes are never copied out.
    outAccount.hasPassword = UFieldData::GetFieldSize(inFields, kFieldUserPassword) != 0;
    UMyProtocol::GetAccess(inFields, kFieldUserAccess, outAccount.access);
}

void UMyMessages::ReadPrivMsgHead(TFieldDataObj* inFields, SMyPrivMsgHead& outHead)
{
    outHead.userID = Uint16(UFieldData::GetInteger(inFields, kFieldUserID));
    UFieldData::GetPString(inFields, kFieldUserName, outHead.userName, sizeof(outHead.userName));
    outHead.options = Uint16(UFieldData::GetInteger(inFields, kFieldOptions));
}

void UMyMessages::ReadInviteReply(TFieldDataObj* inFields, SMyInviteReply& outReply)
{
    outReply.chatID = Uint32(UFieldData::GetInteger(inFields, kFieldChatID));
    outReply.userID = Uint16(UFieldData::GetInteger(inFields, kFieldUserID));
    outReply.iconID = Int16(UFieldData::GetInteger(inFields, kFieldIconID));
    outReply.flags = Uint16(UFieldData::GetInteger(inFields, kFieldUserFlags));
    UFieldData::GetPString(inFields, kFieldUserName, outReply.userName, sizeof(outReply.userName));
}

void UMyMessages::ReadChatInvite(TFieldDataObj* inFields, SMyChatInvite& outInvite)
{
    outInvite.chatID = Uint32(UFieldData::GetInteger(inFields, kFieldChatID));
    outInvite.userID = Uint16(UFieldData::GetInteger(inFields, kFieldUserID));
    UFieldData::GetPString(inFields, kFieldUserName, outInvite.userName, sizeof(outInvite.userName));
}

THdlObj* UMyMessages::NewFieldHandle(TFieldDataObj* inFields, Uint16 inID)
{
    const Uint32 size = UFieldData::GetFieldSize(inFields, inID);
    // The caller owns the returned handle, even an empty one, and must dispose of it.
    THdlObj* hdl = UMemory::NewHandle(size);
    if (!size)
        return hdl;
    try {
        void* data = UMemory::Lock(hdl);
        const Uint32 got = UFieldData::GetField(inFields, inID, data, size);
        UMemory::Unlock(hdl);
        // Trims the handle when fewer bytes arrived than were announced, so its size matches what
        // was written.
        if (got != size)
            UMemory::SetSize(hdl, got);
    } catch (...) {
        UMemory::Dispose(hdl);
        throw;
    }
    return hdl;
}

void UMyMessages::DefaultNewAccess(const SMyUserAccess& inCreator, SMyUserAccess& outAccess)
{
    static const Uint32 kDefaults[] = {kPrivUploadFiles, kPrivDownloadFiles, kPrivReadChat, kPrivSendChat,
                                       kPrivReadArticles, kPrivPostArticles, kPrivUseAnyName};
    // Cleared before the loop, so rights outside the list stay off; the two arguments must
    // therefore be different objects.
    std::memset(&outAccess, 0, sizeof(outAccess));
    for (Uint32 priv : kDefaults)
        if (UMyProtocol::HasPriv(inCreator, priv))
            UMyProtocol::SetPriv(outAccess, priv, true);
}

Int32 UMyMessages::LeechRating(Uint32 inDownloaded, Uint32 inUploaded)
{
    // Integer division drops the remainder: 10 down and 3 up give 3, 3 down and 10 up give -3.
    // Equal totals take the second branch and give -1.
    if (inUploaded < inDownloaded)
        return Int32(inDownloaded / inUploaded);
    return -Int32(inUploaded / inDownloaded);
}
