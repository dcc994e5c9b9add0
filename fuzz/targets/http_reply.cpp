// A web server's reply to the HTTP client, fed in pieces: status line, headers, cookies,
// plain and chunked bodies; a redirection it names is followed with the cookies it set.
#include "FuzzNet.h"
#include "UHttpTransact.h"

namespace {

void Owner(void*, void*, Uint32, const void*, Uint32)
{
}

void ForgetCookies()
{
    while (SHttpCookie* cookie = _gCookieList.RemoveItem(Uint32(1)))
        CCookieList::DisposeCookie(cookie);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    StartNetwork();
    ForgetCookies();
    THttpTransactObj* request = UHttpTransact::New();
    UHttpTransact::SetMessageHandler(request, Owner, nullptr);
    static const Uint8 kURL[] = "\x23http://www.example.test/news/a.html";
    UHttpTransact::StartConnect(request, kURL, kHttpVersion11, true, 10);
    RunQueue();

    CPieces pieces(inData, inSize);
    const uint8_t* piece;
    Uint32 size;
    while (!UHttpTransact::IsComplete(request) && !UHttpTransact::IsFailed(request) && pieces.Next(piece, size)) {
        _NativeSocketArrive(0, piece, size);
        RunQueue();
    }
    _NativeSocketClose(0);
    RunQueue();

    Uint32 bodySize, type;
    const Uint8* body = static_cast<const Uint8*>(UHttpTransact::ReceiveHttpData(request, bodySize, type));
    Uint8 sum = 0;
    for (Uint32 i = 0; i < bodySize; i++)
        sum += body[i];
    Uint8 text[256];
    UHttpTransact::GetLastModified(request, text, sizeof(text));
    if (UHttpTransact::GetLocation(request, text, sizeof(text)) && sum != 1) {
        UHttpTransact::StartConnect(request, text, kHttpVersion10, false, 10);
        RunQueue();
    }
    UHttpTransact::Dispose(request);
    RunQueue();
    return 0;
}
