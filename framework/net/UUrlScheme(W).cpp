// Windows half of UUrlScheme.h: the scheme's registry entries, the browser's handler list, the shell's "open" (twin: UUrlScheme.cpp).
#include "Win32(W).h"
#include <ole2.h>
#include <shellapi.h>

#include "UUrlScheme.h"
#include "UUrlScheme(W).h"
#include "UExternalApp.h"
#include "UOleAutomation.h"
#include "UText.h"
#include "URegistry(W).h"

#include <cstring>

namespace {

// The shell appends the URL, unquoted: the program's reader takes it as one item.
const char kOpenCommandTail[] = " %1";
const Uint32 kMaxCommandValue = 2048;

// A browser that keeps its own list of protocol handlers, and its automation object.
const char kBrowserProtocolsKey[] = "Software\\Netscape\\Netscape Navigator\\Automation Protocols";
const wchar_t kBrowserRegistryProgID[] = L"Netscape.Registry.1";
const Uint32 kMaxBrowserValue = 256;
const int kMaxWideArg = 128;

// Turns the length-prefixed scheme into a zero-terminated one. The length byte allows 255
// characters, so outText needs 256 bytes.
void SchemeText(const Uint8* inScheme, char* outText)
{
    std::memcpy(outText, inScheme + 1, inScheme[0]);
    outText[inScheme[0]] = 0;
}

// Builds the same command that WriteShellEntries would write and compares the stored one with it,
// so an entry that starts another program counts as not registered.
bool IsShellCommandRegistered(const Uint8* inScheme)
{
    char expected[MAX_PATH + 8];
    if (!_MakeProgramCommand(kOpenCommandTail, expected, sizeof(expected)))
        return false;
    char key[300];
    // Format gives the length written, which places the ending zero. The longest scheme needs 255
    // + 19 = 274 characters, within the 299 allowed.
    key[UText::Format(key, sizeof(key) - 1, "%#s\\shell\\open\\command", inScheme)] = 0;
    return _RegTextMatches(HKEY_CLASSES_ROOT, key, nullptr, expected, kMaxCommandValue);
}

bool WriteShellEntries(const Uint8* inScheme)
{
    char command[MAX_PATH + 8];
    if (!_MakeProgramCommand(kOpenCommandTail, command, sizeof(command)))
        return false;
    char scheme[256];
    char key[300];
    char value[300];
    SchemeText(inScheme, scheme);
    value[UText::Format(value, sizeof(value) - 1, "URL:%#s Protocol", inScheme)] = 0;
    key[UText::Format(key, sizeof(key) - 1, "%#s\\shell\\open\\command", inScheme)] = 0;
    // The value named "URL Protocol" marks the key as a URL scheme for the shell. The command goes
    // last: if an earlier write fails, IsShellCommandRegistered still says no and the next
    // registration tries again.
    return _RegSetText(HKEY_CLASSES_ROOT, scheme, nullptr, value) &&
           _RegSetText(HKEY_CLASSES_ROOT, scheme, "URL Protocol", "") &&
           _RegSetText(HKEY_CLASSES_ROOT, key, nullptr, command);
}

// The existence of the key is taken as the sign that such a browser is there; its content is left
// to BrowserNamesProgID.
bool BrowserKeyExists()
{
    HKEY key;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, kBrowserProtocolsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

bool BrowserNamesProgID(const Uint8* inScheme)
{
    char scheme[256];
    SchemeText(inScheme, scheme);
    return _RegTextMatches(HKEY_CURRENT_USER, kBrowserProtocolsKey, scheme, gProgID_Protocol_Handler,
                           kMaxBrowserValue);
}

// Asks the running automation object to take the handler instead of writing the browser's list
// directly. A failure at any step gives false.
bool OfferToBrowser(const Uint8* inScheme)
{
    // One character longer than the conversion limit and filled with zeros: the scheme is
    // converted by its length, which adds no ending zero. A text that does not fit in 128
    // characters makes the conversion fail.
    wchar_t scheme[kMaxWideArg + 1] = {};
    wchar_t progID[kMaxWideArg + 1] = {};
    if (::MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(inScheme + 1), inScheme[0], scheme,
                              kMaxWideArg) <= 0 ||
        ::MultiByteToWideChar(CP_ACP, 0, gProgID_Protocol_Handler, -1, progID, kMaxWideArg) <= 0)
        return false;

    IDispatch* browser;
    if (!UOleAutomation::CreateObject(kBrowserRegistryProgID, browser))
        return false;
    VARIANT result;
    ::VariantInit(&result);
    // The answer may come in another variant type, so it is converted in place to a 32-bit
    // integer; 0 means the browser declined.
    bool done = UOleAutomation::Invoke(browser, DISPATCH_METHOD, &result, L"RegisterProtocol", "ss", scheme, progID) &&
                SUCCEEDED(::VariantChangeType(&result, &result, 0, VT_I4)) && V_I4(&result) != 0;
    ::VariantClear(&result);
    browser->Release();
    return done;
}

} // namespace

bool UUrlScheme::IsRegisteredForProtocol(const Uint8* inScheme)
{
    if (!inScheme || inScheme[0] == 0 || !IsShellCommandRegistered(inScheme))
        return false;
    // Without a ProgID or without the browser's key, the shell's entry alone decides.
    return !gProgID_Protocol_Handler || !BrowserKeyExists() || BrowserNamesProgID(inScheme);
}

bool UUrlScheme::RegisterProtocol(const Uint8* inScheme)
{
    if (!inScheme || inScheme[0] == 0)
        return false;
    // The browser is offered the handler even when the shell's part failed; the two results are
    // joined only at the end. Entries already in place are not written again.
    bool shellDone = IsShellCommandRegistered(inScheme) || WriteShellEntries(inScheme);
    bool browserDone = true;
    if (gProgID_Protocol_Handler && BrowserKeyExists() && !BrowserNamesProgID(inScheme))
        browserDone = OfferToBrowser(inScheme);
    return shellDone && browserDone;
}

bool _ShellOpenURL(const char* inURL)
{
    // ShellExecute reports success by a value above 32; smaller values are error codes, not
    // handles.
    HINSTANCE result = ::ShellExecuteA(nullptr, "open", inURL, nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}
