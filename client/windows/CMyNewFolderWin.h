// The modal window that asks for the name of a new folder (twin: CMyNewFolderWin.cpp).
#pragma once

#include "CWindow.h"

class CTextView;
class CButtonView;

// Hits: 3 a key typed in the name box, 1 Create, 2 Cancel.
constexpr Uint32 kNewFolderNameHit = 3;

class CMyNewFolderWin : public CWindow {
public:
    // Built hidden and centred, with no title yet.
    explicit CMyNewFolderWin(const Uint8* inPrompt);
    ~CMyNewFolderWin() override;

    // Create is enabled exactly while the name box holds text.
    void UpdateCreateButton();
    // The typed name, length-prefixed, at most 255 bytes.
    void GetName(Uint8* outName);

    struct SViews {
        CTextView* nameText;
        CButtonView* createBtn;
    } mViews = {};
};
