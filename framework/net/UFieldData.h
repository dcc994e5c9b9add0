// Field lists: the counted, id-tagged body of every transaction, built field by field and read by id or position.
#pragma once

#include "Types.h"
#include "UMemory.h"

// Wire form, big-endian: u16 count, then per field u16 id, u16 size and the data.
struct TFieldDataObj;

class UFieldData {
public:
    // --- creation and ownership: the list owns its data block
    static TFieldDataObj* New(THdlObj* inData = nullptr, Uint32 inBaseOffset = 0);
    static void Dispose(TFieldDataObj* inList);                 // null ignored
    static void DeleteAllFields(TFieldDataObj* inList);
    // The block stays the list's; a list without one gets an empty list (count 0) first.
    // The list reads the block afresh afterwards, so the caller may fill it.
    static THdlObj* GetDataHandle(TFieldDataObj* inList);
    // The caller owns the returned block; the list is empty afterwards.
    static THdlObj* DetachDataHandle(TFieldDataObj* inList);
    static void SetDataHandle(TFieldDataObj* inList, THdlObj* inData, Uint32 inBaseOffset);

    // --- writing: a field of size 0 adds nothing; above 65,535 bytes, or a 65,536th
    // field, fails (1,10). Null data reserves the room for the caller to fill.
    static void AddField(TFieldDataObj* inList, Uint16 inID, const void* inData, Uint32 inSize);
    // Two bytes for 0 to 65,535, else four (negative values as unsigned 32-bit).
    static void AddInteger(TFieldDataObj* inList, Uint16 inID, Int32 inValue);
    static void AddPString(TFieldDataObj* inList, Uint16 inID, const Uint8* inText);
    static void AddCString(TFieldDataObj* inList, Uint16 inID, const char* inText);

    // --- reading by id: a null list or id 0 reads as missing (0, empty text)
    static Uint32 GetFieldSize(TFieldDataObj* inList, Uint16 inID);
    static Uint32 GetField(TFieldDataObj* inList, Uint16 inID, void* outData, Uint32 inMaxSize);
    static Uint32 ReadField(TFieldDataObj* inList, Uint16 inID, Uint32 inOffset, void* outData, Uint32 inMaxSize);
    // 1, 2 or 4+ bytes read big-endian (a 2-byte field is never negative); other sizes 0.
    static Int32 GetInteger(TFieldDataObj* inList, Uint16 inID);
    // The buffer size counts the length byte; at most 255 characters whatever the size.
    static void GetPString(TFieldDataObj* inList, Uint16 inID, Uint8* outText, Uint32 inMaxSize);
    // The buffer size counts the terminating zero.
    static void GetCString(TFieldDataObj* inList, Uint16 inID, char* outText, Uint32 inMaxSize);

    // --- reading by position: 1 to count in stored order; other indexes read as 0
    static Uint16 GetFieldCount(TFieldDataObj* inList);
    static Uint16 GetFieldID(TFieldDataObj* inList, Uint32 inIndex);
    static Uint32 GetFieldSizeByIndex(TFieldDataObj* inList, Uint32 inIndex);
    static Uint32 GetFieldByIndex(TFieldDataObj* inList, Uint32 inIndex, void* outData, Uint32 inMaxSize);
    static Uint32 ReadFieldByIndex(TFieldDataObj* inList, Uint32 inIndex, Uint32 inOffset,
                                   void* outData, Uint32 inMaxSize);
};
