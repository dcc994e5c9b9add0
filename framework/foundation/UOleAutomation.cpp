// The protocol handler's identity and the URLs it accepts (twin: UOleAutomation(W).cpp, with the server in UOleAutomationServer(W).cpp).
#include "UOleAutomation.h"
#include "UOleAutomation(W).h"
#include "UExternalApp.h"
#include "UText.h"

const char* gClsid_Protocol_Handler = "{FC283B31-E082-40C6-AB6E-6D0653A224D3}";
const char* gProgID_Protocol_Handler = "Quorvel.Protocol.1";

bool _IsAcceptableOpenURL(const char* inURL, Uint32 inSize)
{
    static const char kScheme[] = "quorvel:";
    const Uint32 schemeSize = sizeof(kScheme) - 1;
    // What the command-line reader takes as one URL: the scheme, then at least two
    // characters not starting with a backslash, and no blank that would split it.
    if (inSize < schemeSize + 2 || UText::CompareInsensitive(inURL, kScheme, schemeSize) != 0 ||
        inURL[schemeSize] == '\\')
        return false;
    for (Uint32 i = 0; i < inSize; i++) {
        if (!_IsValidURLChar(Uint8(inURL[i])))
            return false;
    }
    return true;
}
