// An automation object for the tests: records every call it gets and answers with a fixed result.
#pragma once

#include "Win32(W).h"
#include <ole2.h>
#include <oleauto.h>

#include "Types.h"

#include <string>
#include <vector>

// Plays a scriptable COM object, and the class factory that hands it out, on the test's side. A
// caller turns a method name into an ID with GetIDsOfNames, which gives out the name's index in
// mNames, and passes that ID to Invoke, which looks the name up again, stores the call in mCalls
// and answers with mResult. The factory passes CreateInstance on to one existing object, so a test
// reads its records from the very object the caller talked to. Neither class counts references, so
// the test must keep both alive while COM can still reach them.
class FakeDispatch : public IDispatch {
public:
    struct SCall {
        std::wstring name;
        WORD flags = 0;
        std::vector<VARIANT> args;          // as received: the last argument first
        std::vector<DISPID> namedArgs;
        // The start value 1 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so it marks a call
        // that had no such argument.
        VARIANT_BOOL boolSeen = 1;          // a by-reference boolean's value during the call
    };

    std::vector<SCall> mCalls;
    Int32 mResult = 1;

    ~FakeDispatch()
    {
        for (SCall& call : mCalls) {
            for (VARIANT& arg : call.args)
                ::VariantClear(&arg);
        }
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inID, void** outObj) override
    {
        if (!IsEqualIID(inID, IID_IUnknown) && !IsEqualIID(inID, IID_IDispatch)) {
            *outObj = nullptr;
            return E_NOINTERFACE;
        }
        *outObj = static_cast<IDispatch*>(this);
        return S_OK;
    }
    // Lives on the test's stack: counting is not needed.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* outCount) override
    {
        *outCount = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* inNames, UINT, LCID, DISPID* outIDs) override
    {
        if (std::wstring(inNames[0]) == L"Missing")
            return DISP_E_UNKNOWNNAME;
        // A name asked for twice is stored twice and gets a second ID; earlier IDs stay good
        // because nothing is removed.
        mNames.push_back(inNames[0]);
        *outIDs = DISPID(mNames.size() - 1);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID inMember, REFIID, LCID, WORD inFlags, DISPPARAMS* inParams,
                                     VARIANT* outResult, EXCEPINFO*, UINT*) override
    {
        SCall call;
        call.name = mNames.at(inMember);
        call.flags = inFlags;
        for (UINT i = 0; i < inParams->cArgs; i++) {
            VARIANT copy;
            ::VariantInit(&copy);
            ::VariantCopy(&copy, &inParams->rgvarg[i]);
            // Read during the call: the copy of a by-reference argument still points at the
            // caller's own variable, which may be gone later.
            if (V_VT(&copy) == (VT_BYREF | VT_BOOL))
                call.boolSeen = *V_BOOLREF(&copy);
            call.args.push_back(copy);
        }
        call.namedArgs.assign(inParams->rgdispidNamedArgs, inParams->rgdispidNamedArgs + inParams->cNamedArgs);
        // This copies the VARIANTs bit by bit, so both records name the same strings. VARIANT has
        // no destructor, so the local one frees nothing and the stored one is left for
        // ~FakeDispatch to clear.
        mCalls.push_back(call);
        if (outResult) {
            V_VT(outResult) = VT_I4;
            V_I4(outResult) = mResult;
        }
        return S_OK;
    }

private:
    std::vector<std::wstring> mNames;
};

// Hands out the fake to whoever creates an object of its class.
class FakeFactory : public IClassFactory {
public:
    explicit FakeFactory(FakeDispatch* inObject) : mObject(inObject) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inID, void** outObj) override
    {
        if (!IsEqualIID(inID, IID_IUnknown) && !IsEqualIID(inID, IID_IClassFactory)) {
            *outObj = nullptr;
            return E_NOINTERFACE;
        }
        *outObj = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID inID, void** outObj) override
    {
        return mObject->QueryInterface(inID, outObj);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    FakeDispatch* mObject;
};
