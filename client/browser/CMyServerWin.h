// The servers window: its button row, search box, count label and the tree of trackers,
// servers and bookmarks with its own row drawing (twin: CMyServerWin.cpp). Built and fed by
// CMyTracker; its hits go through the application.
#pragma once

#include "CTreeView.h"
#include "CWindow.h"

struct TIconObj;
class CIconButtonView;
class CLabelView;
class CScrollerView;
class CTextView;
class CMyServerWindow;

// One row of the server tree: a root row (a tracker or "Bookmarks") or a server row (a listed
// server or a bookmark). Allocated zero-filled; owned by the tracker with its texts.
struct SMyServerInfo {
    TIconObj* Icon;         // shared by the rows of its kind; the tracker holds it
    Uint32 Address;         // a server's IPv4 bytes as they arrived; a root row's listed servers
    Uint16 Port;
    Uint16 uCount;
    Uint16 Flags;           // a root row's tracker number (0: Bookmarks); 0 on server rows
    Uint8 User[50];         // length-prefixed, at most 49 characters
    Uint8* Name;            // length-prefixed, each exactly length + 1 bytes, the four in one block held by Name
    Uint8* Desc;
    Uint8* SearchName;
    Uint8* SearchDesc;
};

constexpr Uint32 kMaxUserColumnText = 49;

class CMyServerTreeView : public CTreeView<SMyServerInfo> {
public:
    CMyServerTreeView(CViewHandler* inHandler, const SRect& inBounds, CMyServerWindow* inWin);
    ~CMyServerTreeView() override;

    // The first selected row when it is a server row; outIsBookmark when its root is the
    // Bookmarks row. Null (and false) otherwise.
    SMyServerInfo* GetSelectedServInfo(bool& outIsBookmark);
    // At most 49 characters into the root row with that number, which is redrawn.
    void SetStatusMsg(Uint16 inTrackerID, const Uint8* inText);
    // The view index of the root row with that tracker number; 0 when none.
    Uint32 GetRootIndex(Uint16 inTrackerID);
    // Keeps the longest description shown, by which the description column is sized.
    void NoteDescription(const Uint8* inDesc);

    CMyServerWindow* mServerWin;
    Uint32 mMaxWidth = 0;
    Uint8 mBigDesc[256] = {0};
    // While set, opening an empty row asks for nothing: the tracker opens rows it fills itself.
    bool mQuietDisclosure = false;

protected:
    void ItemDraw(Uint32 inIndex, Uint32 inLevel, SMyServerInfo* inRow, SItem* inItem, TImageObj* inImage,
                  const SRect& inBounds, const SRect& inUpdate, Uint32 inDepth) override;
    void SelectionChanged(Uint32 inIndex, SMyServerInfo* inRow, bool inSelected) override;
    void DisclosureChanged(Uint32 inIndex, SMyServerInfo* inRow, Uint8 inState) override;
};

class CMyServerWindow : public CWindow {
public:
    // Built hidden, centred on the screen.
    CMyServerWindow();
    ~CMyServerWindow() override;

    void UserZoom(const SMouseMsgData& inMsg) override;
    // The search box's text, length-prefixed, at most 255 bytes.
    void GetFilterText(Uint8* outText);

    CLabelView* mServerNumLabl = nullptr;
    CTextView* mFilterText = nullptr;
    CIconButtonView* mTrash = nullptr;
    CScrollerView* mScrChatz = nullptr;
    CMyServerTreeView* mServerTreeView = nullptr;
};
