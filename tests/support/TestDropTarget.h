// A drop target that tests register for a window of their own: it counts the references the
// system holds and takes every drag call quietly until a test overrides it.
#pragma once

#include "Win32(W).h"

#include <ole2.h>

class CTestDropTarget : public IDropTarget {
public:
    virtual ~CTestDropTarget() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID inID, void** outObject) override
    {
        if (inID == IID_IUnknown || inID == IID_IDropTarget) {
            *outObject = this;
            AddRef();
            return S_OK;
        }
        *outObject = nullptr;
        return E_NOINTERFACE;
    }
    // never deleted through its count: it lives in the test
    ULONG STDMETHODCALLTYPE AddRef() override { return ++mRefs; }
    ULONG STDMETHODCALLTYPE Release() override { return --mRefs; }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD*) override { return S_OK; }

    ULONG mRefs = 1;
};
