// A field list owned by its holder: created empty, disposed with it.
#pragma once

#include "UFieldData.h"

class StFieldData {
public:
    StFieldData() : mList(UFieldData::New()) {}
    ~StFieldData() { UFieldData::Dispose(mList); }
    StFieldData(const StFieldData&) = delete;
    StFieldData& operator=(const StFieldData&) = delete;

    operator TFieldDataObj*() const { return mList; }
    TFieldDataObj* Get() const { return mList; }

private:
    TFieldDataObj* mList;
};
