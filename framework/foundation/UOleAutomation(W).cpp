// Windows half of UOleAutomation.h: the automation client and the server's registry entries (twin: UOleAutomation.cpp).
#include "Win32(W).h"
#include <ole2.h>
#include <oleauto.h>

#include "UOleAutomation.h"
#include "UExternalApp.h"
#include "UText.h"
#include "URegistry(W).h"

#include <cstdarg>
#include <cstring>
#include <vector>

namespace {

// Calls COM automation objects by member name and writes or checks the registry entries of an
// automation server. Invoke reads a string of type letters, turns the variadic arguments into
// variants through FillArgument, and afterwards clears just the texts it allocated. The letters
// are known to IsTypeLetter, VariantTypeOf and FillArgument, which have to agree. Registering and
// checking both start from ServerEntries, so what one writes is what the other expects.
const Uint32 kMaxValueSize = 1024;

bool IsTypeLetter(char inLetter)
{
    // strchr also finds the terminating zero, so the end of the string has to be excluded first.
    return inLetter && std::strchr("iIrRcdsbvDUe", inLetter) != nullptr;
}

// Stops at the first unknown letter instead of failing: "i&sZ" counts 2. A trailing '&' meets the
// terminator and stops there, so the scan does not run past the string.
UINT CountArguments(const char* inTypes)
{
    UINT count = 0;
    for (const char* p = inTypes; p && *p; p++) {
        if (*p == '&')
            p++;
        if (!IsTypeLetter(*p))
            break;
        count++;
    }
    return count;
}

VARTYPE VariantTypeOf(char inLetter)
{
    switch (inLetter) {
        case 'i': return VT_I2;
        case 'I': return VT_I4;
        case 'r': return VT_R4;
        case 'R': return VT_R8;
        case 'c': return VT_CY;
        case 'd': return VT_DATE;
        case 's': return VT_BSTR;
        case 'b': return VT_BOOL;
        case 'v': return VT_VARIANT;
        case 'D': return VT_DISPATCH;
        case 'U': return VT_UNKNOWN;
        case 'e': return VT_ERROR;
    }
    // VT_EMPTY stands for an unknown letter, and FillArgument turns it into an error.
    return VT_EMPTY;
}

// One argument taken from the call's list into its variant; texts are copied into a BSTR
// the caller clears.
HRESULT FillArgument(VARIANT& outArg, char inLetter, bool inByRef, va_list& ioArgs)
{
    VARTYPE type = VariantTypeOf(inLetter);
    if (type == VT_EMPTY)
        return E_INVALIDARG;
    if (inByRef) {
        // By reference the caller passes a pointer whatever the letter, and it must point at the
        // automation type: for 'b' a 16-bit VARIANT_BOOL, not a C++ bool.
        void* ref = va_arg(ioArgs, void*);
        if (type == VT_BOOL && ref)
            *static_cast<VARIANT_BOOL*>(ref) = VARIANT_FALSE;
        V_VT(&outArg) = VT_BYREF | type;
        V_BYREF(&outArg) = ref;
        return S_OK;
    }
    switch (inLetter) {
        // A short is promoted to int in a variadic call, so it must be read as int and then
        // narrowed.
        case 'i': V_I2(&outArg) = short(va_arg(ioArgs, int)); break;
        case 'I': V_I4(&outArg) = va_arg(ioArgs, Int32); break;
        // a float reaches a variadic function as a double
        case 'r': V_R4(&outArg) = float(va_arg(ioArgs, double)); break;
        case 'R': V_R8(&outArg) = va_arg(ioArgs, double); break;
        // Currency is a 64-bit integer scaled by 10,000: 12.5 is passed as 125000.
        case 'c': V_CY(&outArg).int64 = va_arg(ioArgs, Int64); break;
        case 'd': V_DATE(&outArg) = va_arg(ioArgs, double); break;
        case 's': {
            const wchar_t* text = va_arg(ioArgs, const wchar_t*);
            // A null text stays a null BSTR, which automation treats as an empty string; the next
            // test therefore reports only a real allocation failure.
            BSTR copy = text ? ::SysAllocString(text) : nullptr;
            if (text && !copy)
                return E_OUTOFMEMORY;
            V_BSTR(&outArg) = copy;
            break;
        }
        // VARIANT_TRUE is -1, not 1, so the int is mapped instead of copied.
        case 'b': V_BOOL(&outArg) = va_arg(ioArgs, int) ? VARIANT_TRUE : VARIANT_FALSE; break;
        // The variant brings its own type, so this returns before the type is set below. The copy
        // is shallow: whatever it refers to still belongs to the caller.
        case 'v': outArg = va_arg(ioArgs, VARIANT); return S_OK;
        // No reference is added, and Invoke does not release one; the caller's reference must last
        // through the call.
        case 'D': V_DISPATCH(&outArg) = va_arg(ioArgs, IDispatch*); break;
        case 'U': V_UNKNOWN(&outArg) = va_arg(ioArgs, IUnknown*); break;
        case 'e': V_ERROR(&outArg) = va_arg(ioArgs, SCODE); break;
    }
    // Set last, so that a failed text copy leaves the variant empty as VariantInit made it.
    V_VT(&outArg) = type;
    return S_OK;
}

// The keys RegisterServer writes and IsRegisteredServer checks, in order.
struct SServerEntry {
    char key[300];
    char value[MAX_PATH + 4];
};

bool ServerEntries(const char* inClassID, const char* inProgID, bool inLocalServer, SServerEntry outEntries[5])
{
    char path[MAX_PATH];
    // The entries name the running program's own path, so there is nothing to register when it
    // cannot be found.
    if (!inClassID || !inProgID || !*inClassID || !*inProgID || !_GetProgramPath(path, sizeof(path)))
        return false;
    // Started by the system with its own arguments appended: quoted, like every command.
    if (inLocalServer) {
        // Entry 3 gets its value here, ahead of the others; the later set call for it passes a
        // null value and fills in just the key.
        if (!_MakeQuotedCommand(path, "", outEntries[3].value, sizeof(outEntries[3].value)))
            return false;
    } else {
        std::strcpy(outEntries[3].value, path);
    }
    auto set = [](SServerEntry& e, const char* inKeyFormat, const char* inKeyArg, const char* inKeyArg2,
                  const char* inValue) {
        // Format's result is used as the index of the terminator, and the limit of one byte less
        // than the buffer keeps room for it.
        e.key[UText::Format(e.key, sizeof(e.key) - 1, inKeyFormat, inKeyArg, inKeyArg2)] = 0;
        if (inValue)
            e.value[UText::Format(e.value, sizeof(e.value) - 1, "%s", inValue)] = 0;
    };
    set(outEntries[0], "%s", inProgID, nullptr, inProgID);
    set(outEntries[1], "%s\\CLSID", inProgID, nullptr, inClassID);
    set(outEntries[2], "CLSID\\%s", inClassID, nullptr, inProgID);
    set(outEntries[3], "CLSID\\%s\\%s", inClassID, inLocalServer ? "LocalServer32" : "InprocServer32", nullptr);
    set(outEntries[4], "CLSID\\%s\\ProgID", inClassID, nullptr, inProgID);
    return true;
}

} // namespace

bool UOleAutomation::CreateObject(const wchar_t* inProgID, IDispatch*& outDisp)
{
    // Cleared first, so each failing path leaves the caller with null.
    outDisp = nullptr;
    CLSID classID;
    if (!inProgID || FAILED(::CLSIDFromProgID(inProgID, &classID)))
        return false;
    return CreateObject(classID, outDisp);
}

bool UOleAutomation::CreateObject(const _GUID& inClassID, IDispatch*& outDisp)
{
    outDisp = nullptr;
    IUnknown* unknown = nullptr;
    // Accepts a server loaded into this process or one running as a separate program on this
    // machine.
    if (FAILED(::CoCreateInstance(inClassID, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                  reinterpret_cast<void**>(&unknown))))
        return false;
    HRESULT result = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&outDisp));
    // The first reference is given up whether or not the query succeeded. On success outDisp holds
    // a reference of its own, which the caller must release.
    unknown->Release();
    if (FAILED(result))
        outDisp = nullptr;
    return outDisp != nullptr;
}

bool UOleAutomation::Invoke(IDispatch* inDisp, Uint16 inFlags, tagVARIANT* outResult, const wchar_t* inName,
                            const char* inTypes, ...)
{
    if (!inDisp || !inName)
        return false;
    DISPID member;
    LPOLESTR name = const_cast<LPOLESTR>(inName);
    if (FAILED(inDisp->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &member)))
        return false;

    UINT count = CountArguments(inTypes);
    bool isPut = (inFlags & DISPATCH_PROPERTYPUT) != 0;
    // A property put needs the value to assign.
    if (isPut && count == 0)
        return false;

    std::vector<VARIANT> args(count);
    for (VARIANT& arg : args)
        ::VariantInit(&arg);
    // Marks the slots whose BSTR was allocated here, as the variant's type alone cannot tell them
    // from a text inside a variant the caller passed.
    std::vector<bool> madeText(count, false);

    // The first argument goes into the last slot.
    HRESULT result = S_OK;
    va_list list;
    va_start(list, inTypes);
    const char* p = inTypes;
    for (UINT i = 0; i < count && SUCCEEDED(result); i++, p++) {
        bool byRef = *p == '&';
        if (byRef)
            p++;
        // Automation expects arguments in reverse: for "iIs" the slots filled are 2, 1, 0.
        UINT slot = count - 1 - i;
        result = FillArgument(args[slot], *p, byRef, list);
        madeText[slot] = SUCCEEDED(result) && !byRef && *p == 's';
    }
    va_end(list);

    if (SUCCEEDED(result)) {
        // In a put the new value must be the one named argument and stand in slot 0, so it is the
        // last argument the caller lists.
        DISPID putID = DISPID_PROPERTYPUT;
        DISPPARAMS params = {args.data(), isPut ? &putID : nullptr, count, isPut ? 1u : 0u};
        result = inDisp->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, inFlags, &params, outResult, nullptr,
                                nullptr);
    }
    for (UINT i = 0; i < count; i++) {
        // Clearing other slots would release interfaces or free contents that belong to the
        // caller. This runs after failures too, so texts made before a bad argument are freed.
        if (madeText[i])
            ::VariantClear(&args[i]);
    }
    return SUCCEEDED(result);
}

bool UOleAutomation::RegisterServer(const char* inClassID, const char* inProgID, bool inLocalServer)
{
    SServerEntry entries[5];
    // Everything is prepared before the first write, so bad arguments leave the registry
    // untouched. A failed write ends the loop, and entries already written stay.
    if (!ServerEntries(inClassID, inProgID, inLocalServer, entries))
        return false;
    for (const SServerEntry& e : entries) {
        if (!_RegSetText(HKEY_CLASSES_ROOT, e.key, nullptr, e.value))
            return false;
    }
    return true;
}

bool UOleAutomation::IsRegisteredServer(const char* inClassID, const char* inProgID, bool inLocalServer)
{
    SServerEntry entries[5];
    if (!ServerEntries(inClassID, inProgID, inLocalServer, entries))
        return false;
    // One differing entry is enough for false. The expected path is that of the program now
    // running, so a copy registered from another folder does not count.
    for (const SServerEntry& e : entries) {
        if (!_RegTextMatches(HKEY_CLASSES_ROOT, e.key, nullptr, e.value, kMaxValueSize))
            return false;
    }
    return true;
}
