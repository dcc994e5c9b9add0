// The tracker window: a tracker's name and address, and its account's login and password
// behind a disclosure button (twin: CMyTrackServWin.cpp). Built by CMyTracker, which takes its hits.
#pragma once

#include "CWindow.h"

class CCheckBoxView;
class CPasswordTextView;
class CScrollerView;
class CSimpleIconButtonView;
class CTextView;

class CMyTrackServWindow : public CWindow {
public:
    // Built hidden and collapsed, centred on the screen; inTrackerID is the tracker it edits,
    // 0 for a new one.
    explicit CMyTrackServWindow(Uint16 inTrackerID = 0);
    ~CMyTrackServWindow() override;

    // 115 high (the tracker part only) or 282 (with the account), the top-left corner kept.
    void Disclose();
    // Guest disables the login and password, Account enables them.
    void SetAccount(bool inHasAccount);
    bool HasAccount() const;
    // Length-prefixed, at most 255 bytes each; the password's real text.
    void GetTexts(Uint8* outName, Uint8* outAddress, Uint8* outLogin, Uint8* outPass);
    void SetTexts(const Uint8* inName, const Uint8* inAddress, const Uint8* inLogin, const Uint8* inPass);

    CTextView* mName = nullptr;
    CTextView* mAddr = nullptr;
    CTextView* mLogin = nullptr;
    CPasswordTextView* mPass = nullptr;
    CSimpleIconButtonView* mDisclose = nullptr;
    CCheckBoxView* mGuest = nullptr;
    CCheckBoxView* mAccount = nullptr;
    CScrollerView* mScrPass = nullptr;
    CScrollerView* mScrLogin = nullptr;
    // The tracker this window edits; 0 for Add Tracker. Save updates that one only.
    Uint16 mTrackerID;
};
