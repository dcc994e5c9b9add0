// The flat news window: the news text, read-only, with a button to post (twin: CMyOldNewsWin.cpp).
#pragma once

#include "CWindow.h"
#include "QuorvelOptions.h"

class CScrollerView;
class CTextView;

class CMyOldNewsWin : public CWindow {
public:
    // Built hidden; the application titles, fills, places and shows it.
    CMyOldNewsWin();
    ~CMyOldNewsWin() override;

    void SetTextColor(const SMyColorInfo& inColors);

    CTextView* mTextView = nullptr;
    CScrollerView* mScrollView = nullptr;
};
