// Plain text through the real system clipboard, with line ends converted both ways.
#include "Win32(W).h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ClipboardLock.h"
#include "UClipboard.h"
#include "UClipboard(W).h"
#include "UMemory.h"

namespace {

// Reads the clipboard past UClipboard, so a test sees what other programs would. The stored
// terminator is part of the result, and expected strings therefore spell out a \0 and their
// length; without CF_TEXT the result is empty.
std::string SystemText()
{
    std::string s;
    if (!::OpenClipboard(nullptr))
        return "<clipboard busy>";
    if (HANDLE h = ::GetClipboardData(CF_TEXT)) {
        const char* p = static_cast<const char*>(::GlobalLock(h));
        s.assign(p, strnlen(p, ::GlobalSize(h)) + 1);   // with its terminator
        ::GlobalUnlock(h);
    }
    ::CloseClipboard();
    return s;
}

void SetSystemText(const char* inText)
{
    size_t n = strlen(inText) + 1;
    HGLOBAL g = ::GlobalAlloc(GMEM_MOVEABLE, n);
    memcpy(::GlobalLock(g), inText, n);
    ::GlobalUnlock(g);
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    // On success the system owns the block, so it is not freed here.
    ASSERT_TRUE(::SetClipboardData(CF_TEXT, g));
    ::CloseClipboard();
}

// Consumes the handle: copies the bytes, then unlocks and disposes it. Null gets a text of its
// own, so missing data can't pass for empty text.
std::string Take(THdlObj* h)
{
    if (!h)
        return "<null>";
    std::string s(static_cast<const char*>(UMemory::Lock(h)), UMemory::GetSize(h));
    UMemory::Unlock(h);
    UMemory::Dispose(h);
    return s;
}

} // namespace

// One test: the clipboard is shared by every process, so its steps must not interleave.
TEST(Clipboard, TextRoundTripsWithLineEndsConverted)
{
    StClipboardTestLock lock;
    UClipboard::SetData("text/plain", "a\rb", 3);
    EXPECT_EQ(SystemText(), std::string("a\r\nb\0", 5));
    EXPECT_EQ(Take(UClipboard::GetData("text/plain")), "a\rb");

    // Each CR grows to a pair, also at the start and end and when doubled: four bytes become seven
    // plus the terminator.
    UClipboard::SetData("text/plain", "\r\rx\r", 4);
    EXPECT_EQ(SystemText(), std::string("\r\n\r\nx\r\n\0", 8));

    // Reading keeps the CR and drops every LF, so the lone LF at the end leaves nothing and five
    // bytes come back as three.
    SetSystemText("a\r\nb\n");
    EXPECT_EQ(Take(UClipboard::GetData("text/plain")), "a\rb");

    // other types neither read nor write
    EXPECT_EQ(UClipboard::GetData("text/html"), nullptr);
    EXPECT_EQ(UClipboard::GetData("text/plai"), nullptr);
    EXPECT_EQ(UClipboard::GetData(nullptr), nullptr);
    UClipboard::SetData("text/html", "<p>", 3);
    EXPECT_EQ(SystemText(), std::string("a\r\nb\n\0", 6));

    // Macintosh Roman inside, Windows-1252 on the clipboard; infinity has no Windows byte
    UClipboard::SetData("text/plain", "Caf\x8E \xD2x\xD3 \xB0", 10);
    EXPECT_EQ(SystemText(), std::string("Caf\xE9 \x93x\x94 ?\0", 11));
    SetSystemText("\xC5ngstr\xF6m \x80 \xBD");
    // The one-half sign has no Macintosh Roman byte and comes back as a question mark; the euro
    // sign has one.
    EXPECT_EQ(Take(UClipboard::GetData("text/plain")), "\x81ngstr\x9Am \xDB ?");

    UClipboard::SetData("text/plain", "", 0);
    // Empty text still counts as text: the result is an empty handle, not null.
    EXPECT_EQ(Take(UClipboard::GetData("text/plain")), "");

    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    ::CloseClipboard();
    EXPECT_EQ(UClipboard::GetData("text/plain"), nullptr) << "no text on the clipboard";
}

TEST(Clipboard, FormatOfMediaTypes)
{
    EXPECT_EQ(_MIMEToWinClipFormat("text/plain", 10), Uint32(CF_TEXT));
    EXPECT_EQ(_MIMEToWinClipFormat("text/plain; charset=x", 21), 0u);
    // The same characters with a length of 9 don't match, so the length passed in decides and not
    // the terminator.
    EXPECT_EQ(_MIMEToWinClipFormat("text/plain", 9), 0u);
    EXPECT_EQ(_MIMEToWinClipFormat("image/gif", 9), 0u);
}
