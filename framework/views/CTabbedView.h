// A row of tabs over a raised frame showing the current tab's content view, which it holds,
// forwards events to in content coordinates and deletes (twin: CTabbedView.cpp).
#pragma once

#include "CViewContainer.h"

struct TFontDescObj;

class CTabbedView : public CView, public CMultiViewContainer {
public:
    // No tabs, focusable, a strip 20 pixels high.
    CTabbedView(CViewHandler* inHandler, const SRect& inBounds);
    ~CTabbedView() override;

    // A tab with no view: before the tab of the index (0 puts it first), appended for an index
    // above the count. The current tab's number stays: tabs are appended once one is current.
    void InsertTab(Uint16 inIndex, const void* inTitle, Uint32 inSize);
    // Appends a tab with the length-prefixed title.
    void AddTab(const Uint8* inTitle);
    // Widths already measured stay: set it before adding tabs.
    void SetFont(TFontDescObj* inFont);
    // The tab takes the view (null: none) and deletes the one it had. (1,2) for a bad tab.
    void SetTabView(Uint16 inTab, CView* inView);
    // (1,2) for a bad tab.
    void SetCurrentTab(Uint16 inTab);

    virtual void DrawTab(TImageObj* inImage, const SRect& inRect, const void* inTitle, Uint32 inSize,
                         const SColor& inFrame, const SColor& inFill, const SColor& inLight, const SColor& inShadow,
                         const SColor& inText);
    virtual void DrawEnabledTab(TImageObj* inImage, const SRect& inRect, const void* inTitle, Uint32 inSize,
                                bool inFront);
    virtual void DrawDisabledTab(TImageObj* inImage, const SRect& inRect, const void* inTitle, Uint32 inSize,
                                 bool inCurrent);
    virtual Uint16 GetTabWidth(const void* inTitle, Uint32 inSize);
    // Neighbouring tabs share one pixel column. (1,2) for a bad tab.
    virtual Int32 GetTabLeft(Uint16 inTab);
    virtual Int32 GetTabRight(Uint16 inTab);
    virtual void GetTabRect(Uint16 inTab, SRect& outRect);
    // The first tab holding the point (the left one on a shared column); 0 for none.
    virtual Uint16 PointToTab(const SPoint& inPt, SRect* outRect = nullptr);

    // --- as a view
    bool SetBounds(const SRect& inBounds) override;
    bool SetEnable(bool inEnable) override;
    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth) override;
    void MouseDown(const SMouseMsgData& inMsg) override;
    void MouseUp(const SMouseMsgData& inMsg) override;
    void MouseEnter(const SMouseMsgData& inMsg) override;
    void MouseMove(const SMouseMsgData& inMsg) override;
    void MouseLeave(const SMouseMsgData& inMsg) override;
    bool KeyDown(const SKeyMsgData& inMsg) override;
    void KeyUp(const SKeyMsgData& inMsg) override;
    bool KeyRepeat(const SKeyMsgData& inMsg) override;
    void DragEnter(const SDragMsgData& inMsg) override;
    void DragMove(const SDragMsgData& inMsg) override;
    void DragLeave(const SDragMsgData& inMsg) override;
    bool Drop(const SDragMsgData& inMsg) override;
    bool ChangeState(Uint16 inState) override;
    bool TabFocusNext() override;
    bool TabFocusPrev() override;

    // --- as the content views' handler
    void HandleRemove(CView* inView) override;
    void HandleRefresh(CView* inView, const SRect& inRect) override;
    void HandleHit(CView* inView, const SHitMsgData& inHit) override;
    void HandleGetScreenDelta(CView* inView, Int32& outH, Int32& outV) override;
    void HandleCaptureMouse(CView* inView) override;
    void HandleReleaseMouse(CView* inView) override;
    TWindowObj* HandleGetOwningWindow() override;

    THdlObj* mTabInfo = nullptr;        // a record per tab, in tab order
    TFontDescObj* mFont = nullptr;
    Uint16 mTabCount = 0;
    Uint16 mCurrentTab = 0;             // from 1; 0 none
    Uint16 mTabHeight = 20;
    Uint16 mHilitedTab = 0;             // pressed while the mouse is held on it
    Uint16 mMouseCaptureTab = 0;        // whose view holds the mouse capture
    Uint8 mMouseDownInTabs : 1 = 0;
    Uint8 mIsDrawDisabled : 1 = 0;

private:
    struct STabRecord {
        CView* view;
        THdlObj* title;
        Uint16 width;
    };
    STabRecord GetRecord(Uint16 inTab) const;
    void PutRecord(Uint16 inTab, const STabRecord& inRecord);
    void CheckTab(Uint16 inTab) const;
    CView* GetCurrentView() const;

    SRect GetContentArea() const;
    SPoint GetContentOrigin() const;
    template <class TMsg> TMsg ToContent(const TMsg& inMsg) const;
    bool IsInContentView(const SPoint& inPt, CView* inView) const;
    void RefreshContent();
    void RefreshTabs(Uint16 inFirst, Uint16 inLast);
    void RefreshTab(Uint16 inTab);
    void UpdateDisabledLook();
    void SwitchTo(Uint16 inTab);
    void TrackMouse(const SMouseMsgData& inMsg);
    bool TabFocus(bool inForward);

    void DrawFrame(TImageObj* inImage, const SColor& inOutline, const SColor& inShadow);
    void DrawCurrentTab(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth, const SRect& inTab,
                        const SColor& inOutline, const SColor& inShadow);
    void DrawContent(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth);
};
