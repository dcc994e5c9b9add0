// The protocol handler server of UOleAutomation.h: one automation object through which other programs hand this program a URL.
#include "Win32(W).h"
#include <ole2.h>
#include <oleauto.h>

#include "UOleAutomation.h"
#include "UOleAutomation(W).h"
#include "UApplication.h"
#include "UApplication(W).h"
#include "UMemory.h"

#include <cstring>
#include <new>

namespace {

// The scheme whose URLs the handler takes.
const char kScheme[] = "quorvel";

// Text arguments arrive in the system code page; a URL longer than this is refused.
const Uint32 kMaxURLSize = 256;
const Uint32 kMaxSchemeSize = 128;

} // namespace

// The methods the dispatch type information describes, called by the standard dispatch
// object in slot order. No other virtual may come before them.
class _DProtocolHandler {
public:
    virtual short STDMETHODCALLTYPE Initialize(BSTR pProtocol, BSTR pUrl);
    virtual void STDMETHODCALLTYPE Open(BSTR pUrl);
};

// The object's identity: IUnknown here, IDispatch answered by the standard dispatch object
// that aggregates over it.
class _DIProtocolUnknown final : public IUnknown {
public:
    static _DIProtocolUnknown* Create(ITypeInfo* inTypeInfo);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inID, void** outObj) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

private:
    _DIProtocolUnknown() = default;
    ~_DIProtocolUnknown();

    _DProtocolHandler mHandler;
    ULONG mRefCount = 1;
    IUnknown* mStdDispatch = nullptr;
};

class _DIProtocolClassFactory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inID, void** outObj) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* inOuter, REFIID inID, void** outObj) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL inLock) override;

private:
    ULONG mRefCount = 1;
};

_DIProtocolUnknown* gProtocolUnknown = nullptr;
_DIProtocolClassFactory* gProtocolClassFactory = nullptr;

namespace {

ITypeInfo* gProtocolTypeInfo = nullptr;
DWORD gClassObjectCookie = 0;
DWORD gActiveObjectCookie = 0;

// --- the dispatch interface description: Initialize (id 1, slot 0) and Open (id 2, slot 1)

PARAMDATA gInitializeParams[] = {
    {const_cast<OLECHAR*>(L"pProtocol"), VT_BSTR},
    {const_cast<OLECHAR*>(L"pUrl"), VT_BSTR}
};
PARAMDATA gOpenParams[] = {
    {const_cast<OLECHAR*>(L"pUrl"), VT_BSTR}
};
METHODDATA gProtocolMethods[] = {
    {const_cast<OLECHAR*>(L"Initialize"), gInitializeParams, 1, 0, CC_STDCALL, 2, DISPATCH_METHOD, VT_I2},
    {const_cast<OLECHAR*>(L"Open"), gOpenParams, 2, 1, CC_STDCALL, 1, DISPATCH_METHOD, VT_EMPTY}
};
INTERFACEDATA gProtocolInterface = {gProtocolMethods, 2};

// The text in the system code page, or -1 when it does not fit or holds a character the
// code page lacks.
int ToCodePage(BSTR inText, char* outText, Uint32 inMaxSize)
{
    UINT length = ::SysStringLen(inText);
    if (length == 0)
        return 0;
    BOOL lossy = FALSE;
    int size = ::WideCharToMultiByte(CP_ACP, 0, inText, length, outText, inMaxSize, nullptr, &lossy);
    return size > 0 && !lossy ? size : -1;
}

void ReleaseServerObjects()
{
    if (gProtocolUnknown)
        gProtocolUnknown->Release();
    if (gProtocolClassFactory)
        gProtocolClassFactory->Release();
    if (gProtocolTypeInfo)
        gProtocolTypeInfo->Release();
    gProtocolUnknown = nullptr;
    gProtocolClassFactory = nullptr;
    gProtocolTypeInfo = nullptr;
}

// The description of the two methods. The system may wrap the interface in a class
// description, whose Invoke finds no methods: the dispatch object needs the interface itself.
ITypeInfo* InterfaceTypeInfo()
{
    ITypeInfo* info = nullptr;
    if (FAILED(::CreateDispTypeInfo(&gProtocolInterface, LOCALE_SYSTEM_DEFAULT, &info)))
        return nullptr;
    TYPEATTR* attributes = nullptr;
    if (FAILED(info->GetTypeAttr(&attributes))) {
        info->Release();
        return nullptr;
    }
    bool isClass = attributes->typekind == TKIND_COCLASS;
    info->ReleaseTypeAttr(attributes);
    if (!isClass)
        return info;

    HREFTYPE reference;
    ITypeInfo* interfaceInfo = nullptr;
    if (FAILED(info->GetRefTypeOfImplType(0, &reference)) || FAILED(info->GetRefTypeInfo(reference, &interfaceInfo)))
        interfaceInfo = nullptr;
    info->Release();
    return interfaceInfo;
}

bool ClassIDOf(const char* inText, CLSID& outID)
{
    wchar_t wide[64];
    return inText && ::MultiByteToWideChar(CP_ACP, 0, inText, -1, wide, 64) > 0 &&
           SUCCEEDED(::CLSIDFromString(wide, &outID));
}

} // namespace

// --- _DProtocolHandler

short STDMETHODCALLTYPE _DProtocolHandler::Initialize(BSTR pProtocol, BSTR pUrl)
{
    if (!pUrl || !pProtocol)
        return 0;
    char scheme[kMaxSchemeSize];
    int size = ToCodePage(pProtocol, scheme, sizeof(scheme));
    return size == int(sizeof(kScheme) - 1) && std::memcmp(scheme, kScheme, size) == 0;
}

void STDMETHODCALLTYPE _DProtocolHandler::Open(BSTR pUrl)
{
    if (!pUrl)
        return;
    char url[kMaxURLSize];
    int size = ToCodePage(pUrl, url, sizeof(url) - 1);
    // Any client may call: only a URL the command-line reader takes whole goes on.
    if (size <= 0 || !_IsAcceptableOpenURL(url, size))
        return;
    url[size] = 0;
    // Nothing may unwind into the system's dispatch code.
    try {
        char* line = static_cast<char*>(UMemory::New(url, size + 1));
        UMemory::Dispose(_gCmdLineStr);
        _gCmdLineStr = line;
        _gCmdLineStrSize = size;
        _gCmdLineStrOffset = 0;
        UApplication::PostMessage(msg_OpenDocuments, nullptr, 0, 0);
    } catch (...) {
    }
}

// --- _DIProtocolUnknown

_DIProtocolUnknown* _DIProtocolUnknown::Create(ITypeInfo* inTypeInfo)
{
    _DIProtocolUnknown* object = new (std::nothrow) _DIProtocolUnknown;
    if (!object)
        return nullptr;
    if (FAILED(::CreateStdDispatch(object, &object->mHandler, inTypeInfo, &object->mStdDispatch))) {
        object->Release();
        return nullptr;
    }
    return object;
}

_DIProtocolUnknown::~_DIProtocolUnknown()
{
    if (mStdDispatch)
        mStdDispatch->Release();
}

HRESULT STDMETHODCALLTYPE _DIProtocolUnknown::QueryInterface(REFIID inID, void** outObj)
{
    if (!outObj)
        return E_POINTER;
    *outObj = nullptr;
    if (IsEqualIID(inID, IID_IUnknown)) {
        *outObj = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    if (IsEqualIID(inID, IID_IDispatch) && mStdDispatch)
        return mStdDispatch->QueryInterface(inID, outObj);
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE _DIProtocolUnknown::AddRef()
{
    return ++mRefCount;
}

ULONG STDMETHODCALLTYPE _DIProtocolUnknown::Release()
{
    ULONG count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

// --- _DIProtocolClassFactory

HRESULT STDMETHODCALLTYPE _DIProtocolClassFactory::QueryInterface(REFIID inID, void** outObj)
{
    if (!outObj)
        return E_POINTER;
    *outObj = nullptr;
    if (!IsEqualIID(inID, IID_IUnknown) && !IsEqualIID(inID, IID_IClassFactory))
        return E_NOINTERFACE;
    *outObj = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE _DIProtocolClassFactory::AddRef()
{
    return ++mRefCount;
}

ULONG STDMETHODCALLTYPE _DIProtocolClassFactory::Release()
{
    ULONG count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

// Every client gets the one protocol object.
HRESULT STDMETHODCALLTYPE _DIProtocolClassFactory::CreateInstance(IUnknown* inOuter, REFIID inID, void** outObj)
{
    if (!outObj)
        return E_POINTER;
    *outObj = nullptr;
    if (inOuter)
        return CLASS_E_NOAGGREGATION;
    if (!gProtocolUnknown)
        return E_UNEXPECTED;
    return gProtocolUnknown->QueryInterface(inID, outObj);
}

HRESULT STDMETHODCALLTYPE _DIProtocolClassFactory::LockServer(BOOL)
{
    return S_OK;
}

// --- starting and ending the server

bool _InitOleAutomationServer()
{
    if (!gProgID_Protocol_Handler)
        return false;
    if (gProtocolUnknown)
        return true;
    CLSID classID;
    if (!ClassIDOf(gClsid_Protocol_Handler, classID))
        return false;

    gProtocolTypeInfo = InterfaceTypeInfo();
    if (!gProtocolTypeInfo)
        return false;
    gProtocolUnknown = _DIProtocolUnknown::Create(gProtocolTypeInfo);
    gProtocolClassFactory = new (std::nothrow) _DIProtocolClassFactory;
    if (!gProtocolUnknown || !gProtocolClassFactory) {
        ReleaseServerObjects();
        return false;
    }

    if (FAILED(::CoRegisterClassObject(classID, gProtocolClassFactory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                                       &gClassObjectCookie))) {
        gClassObjectCookie = 0;
        ReleaseServerObjects();
        return false;
    }
    if (FAILED(::RegisterActiveObject(gProtocolUnknown, classID, ACTIVEOBJECT_STRONG, &gActiveObjectCookie))) {
        gActiveObjectCookie = 0;
        ::CoRevokeClassObject(gClassObjectCookie);
        gClassObjectCookie = 0;
        ReleaseServerObjects();
        return false;
    }

    if (!UOleAutomation::IsRegisteredServer(gClsid_Protocol_Handler, gProgID_Protocol_Handler, true))
        UOleAutomation::RegisterServer(gClsid_Protocol_Handler, gProgID_Protocol_Handler, true);
    return true;
}

void _UninitOleAutomationServer()
{
    if (!gProgID_Protocol_Handler)
        return;
    if (gActiveObjectCookie)
        ::RevokeActiveObject(gActiveObjectCookie, nullptr);
    if (gClassObjectCookie)
        ::CoRevokeClassObject(gClassObjectCookie);
    gActiveObjectCookie = 0;
    gClassObjectCookie = 0;
    ReleaseServerObjects();
}
