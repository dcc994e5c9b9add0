// A small HTTP GET client over a socket transport, and the cookies servers set, kept for the run.
#pragma once

#include "CPtrList.h"
#include "Types.h"
#include "UMessageSys.h"

struct THttpTransactObj;

// Versions of StartConnect.
enum {
    kHttpVersion10 = 1,
    kHttpVersion11 = 2
};

// The largest response kept; a larger one abandons the request.
const Uint32 kHttpMaxResponseSize = 8 * 1024 * 1024;

struct SHttpCookie {
    Uint8* text;            // "name=value" as the server sent it; a block of its own
    Uint32 textSize;
    Uint8 expires[64];      // length-prefixed, stored only
    Str255 domain;          // length-prefixed; the setting host's name for a host-only cookie
    Str255 path;            // length-prefixed
    bool secure;
    bool hostOnly;          // set without a Domain: sent to that host alone
};

// The cookies of the run: nothing goes to disk.
class CCookieList : public CPtrList<SHttpCookie> {
public:
    CCookieList() = default;
    ~CCookieList();

    // Takes ownership: an equal cookie (text, domain and path) takes the new expiry and
    // secure mark and the new one is freed; otherwise it is appended.
    void AddCookie(SHttpCookie* inCookie);
    // The cookie at the index (from 0), advancing it; expired cookies are dropped on the way.
    bool GetNextCookie(SHttpCookie*& outCookie, Uint32& ioIndex);
    // Expiry texts are kept but never evaluated: cookies last until the program ends.
    static bool IsExpired(const Uint8* inExpires);

    static void DisposeCookie(SHttpCookie* inCookie);
};

extern CCookieList _gCookieList;

class UHttpTransact {
public:
    // A null request fails (1,2) everywhere except Dispose.
    static THttpTransactObj* New();
    static void Dispose(THttpTransactObj* inReq);

    // Required before StartConnect. The owner receives every transport message (100 to 106)
    // with the request as object, after the request has handled it.
    static void SetMessageHandler(THttpTransactObj* inReq, TMessageProc inProc, void* inContext);
    static bool IsConnected(THttpTransactObj* inReq);

    // Starts a GET of the URL (length-prefixed; absolute "http://", or relative to the last
    // one). False without a handler or with a URL that cannot be used.
    static bool StartConnect(THttpTransactObj* inReq, const Uint8* inURL, Uint16 inVersion, bool inKeepAlive,
                             Uint32 inMaxSecs);

    static bool IsComplete(THttpTransactObj* inReq);
    static bool IsNotModified(THttpTransactObj* inReq);
    // True once the response grew beyond kHttpMaxResponseSize or could not be read; the
    // connection is gone and the owner was sent msg_ConnectionRefused.
    static bool IsFailed(THttpTransactObj* inReq);

    // Length-prefixed into outText, cut to inMaxSize - 1 characters; false when absent.
    static bool GetLocation(THttpTransactObj* inReq, Uint8* outText, Uint32 inMaxSize);
    static bool GetLastModified(THttpTransactObj* inReq, Uint8* outText, Uint32 inMaxSize);
    // For the next request only; a null or empty text clears both.
    static void SetLastModified(THttpTransactObj* inReq, const Uint8* inDate, Uint32 inNumber);
    // Length-prefixed texts, cut to 63; null or empty clears.
    static void SetReferer(THttpTransactObj* inReq, const Uint8* inText);
    static void SetUserAgent(THttpTransactObj* inReq, const Uint8* inText);

    // Once the headers are read: the body so far (owned by the request), its size and the
    // content type code; before, null and 0.
    static const void* ReceiveHttpData(THttpTransactObj* inReq, Uint32& outSize, Uint32& outType);
};
