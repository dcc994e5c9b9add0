// The window of one news article, reading or composing, and the dialog that names a new news category (twin: CMyNewsArticTextWin.cpp).
#pragma once

#include "CWindow.h"
#include "QuorvelOptions.h"
#include "UMemory.h"

class CButtonView;
class CContainerView;
class CIconButtonView;
class CLabelView;
class CNZReadList;
class CScrollerView;
class CSimpleIconButtonView;
class CTextView;
class CBoxView;
struct TFieldDataObj;

class CMyNewsArticTextWin : public CWindow {
public:
    // Takes the path block; a checksum of 0 is computed from it. A reading window marks its article read.
    CMyNewsArticTextWin(CNZReadList* inReadList, bool inComposing, Uint32 inID, TPtrObj* inPath, Uint32 inPathSize,
                        Uint32 inPathSum, Uint32 inParentID);
    ~CMyNewsArticTextWin() override;

    void SetContentsFromFields(TFieldDataObj* inFields);
    void SetMyTitle(const Uint8* inTitle);
    void SetArticID(Uint32 inID);
    void SetPrevArticID(Uint32 inID);
    void SetNextArticID(Uint32 inID);
    void SetParentID(Uint32 inID);
    void SetFirstChildID(Uint32 inID);
    void SetAccess();
    void SetTextColor(const SMyColorInfo& inColors);
    bool CanClose();
    void TitleChanged();
    // The window's title, at most 31 characters.
    void GetMyTitle(Uint8* outTitle);
    bool IsComposing() const { return mIsComposing; }

    static CMyNewsArticTextWin* FindWindowByPathAndID(Uint32 inID, const void* inPath, Uint32 inPathSize,
                                                      Uint32 inPathSum);

    void KeyDown(const SKeyMsgData& inMsg) override;
    void StateChanged() override;

    struct {
        CContainerView* vc;
        CBoxView* box;
        CSimpleIconButtonView* goNext;
        CSimpleIconButtonView* goPrev;
        CSimpleIconButtonView* goParent;
        CSimpleIconButtonView* goChild;
        CIconButtonView* repl;
        CIconButtonView* send;
        CLabelView* titleLbl;
        CLabelView* poster;
        CLabelView* date;
        CLabelView* category;
        CScrollerView* dataScroller;
        CTextView* titleTxt;
        CTextView* data;
    } mViews;
    CNZReadList* mReadList;
    Uint32 mID;
    Uint32 mPrevID = 0;
    Uint32 mNextID = 0;
    Uint32 mParentID;
    Uint32 mFirstChildID = 0;
    TPtrObj* mPath;
    Uint32 mPathSize;
    Uint32 mPathSum;
    bool mIsComposing;
};

class CMyNewNewsCatWin : public CWindow {
public:
    CMyNewNewsCatWin();
    // The same dialog for another name: the bundle prompt until the file windows' new folder window is shared.
    CMyNewNewsCatWin(const Uint8* inTitle, const char* inPrompt);

    void UpdateCreateButton();
    // The typed name, at most 255 characters.
    void GetName(Uint8* outName);

    struct {
        CTextView* nameText;
        CButtonView* createBtn;
    } mViews;
};
