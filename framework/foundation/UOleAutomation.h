// Automation: calling methods of other programs' automation objects, and the protocol handler through which they hand URLs to this program.
#pragma once

#include "Types.h"

// The system's own automation types, kept opaque here.
struct IDispatch;
struct _GUID;
struct tagVARIANT;

class UOleAutomation {
public:
    // --- client: false (and a null dispatch) on any failure; the caller releases the dispatch
    static bool CreateObject(const wchar_t* inProgID, IDispatch*& outDisp);
    static bool CreateObject(const _GUID& inClassID, IDispatch*& outDisp);

    // Invokes the member by name. The type text gives one letter per argument that follows,
    // each optionally after "&" (then the argument is a pointer to such a value):
    //   i 16-bit integer (passed as int)   I 32-bit integer   r 32-bit float (passed as double)
    //   R 64-bit float   c currency (Int64)   d date (double)   s wide text   b boolean (int)
    //   v a whole VARIANT   D IDispatch*   U IUnknown*   e error code (32 bits)
    // Counting stops at the first other character. The result variant may be null.
    static bool Invoke(IDispatch* inDisp, Uint16 inFlags, tagVARIANT* outResult, const wchar_t* inName,
                       const char* inTypes, ...);

    // --- the server's registry entries under the classes root
    static bool RegisterServer(const char* inClassID, const char* inProgID, bool inLocalServer);
    static bool IsRegisteredServer(const char* inClassID, const char* inProgID, bool inLocalServer);
};

// The protocol handler's identity: its class id as registry text, and its ProgID. Without
// a ProgID the server is not started and only the shell knows the URL scheme.
extern const char* gClsid_Protocol_Handler;
extern const char* gProgID_Protocol_Handler;
