// The chat windows: the public chat, the private chats with their members and subject line, and
// the list of private chat windows (twin: CMyChatWin.cpp).
#pragma once

#include "CDragAndDroppable.h"
#include "CPtrList.h"
#include "CView.h"
#include "CWindow.h"
#include "QuorvelOptions.h"

class CIconButtonView;
class CMyUserListView;
class CPaneView;
class CScrollerView;
class CTextView;
struct TDragObj;

// Every private chat window, newest first.
extern CLinkedList gList;

// A transcript and its scroller: lines go in at the end.
struct SMyTranscript {
    CTextView* text;
    CScrollerView* scroll;

    // A line starting a transcript loses its leading CR; the scroller follows the end unless
    // the transcript has the keyboard focus.
    void Append(const void* inData, Uint32 inSize) const;
    void Clear() const;
};

// Escape empties the send box; Control+S saves the transcript (exactly Control held).
// True when the key was one of these.
bool ChatWindowKey(const SKeyMsgData& inMsg, CTextView* inSendText, CTextView* inTranscript);
// Colours and text size of both boxes of a chat window.
void SetChatColors(const SMyColorInfo& inColors, CTextView* inAll, CScrollerView* inAllScroll, CTextView* inSend,
                   CScrollerView* inSendScroll);

class CMyOldChatWin : public CWindow {
public:
    // Built hidden; the application places and shows it.
    CMyOldChatWin();
    ~CMyOldChatWin() override;

    void KeyDown(const SKeyMsgData& inMsg) override;
    void SetTextColor(const SMyColorInfo& inColors);
    SMyTranscript Transcript() const { return {mViews.allText, mViews.allScroll}; }

    struct SViews {
        CTextView* allText;
        CTextView* sendText;
        CScrollerView* allScroll;
        CScrollerView* sendScroll;
    } mViews = {};
};

// The subject line of a private chat: pressed like a flat button, a hit on release within.
class CMySubjectView : public CView {
public:
    CMySubjectView(CViewHandler* inHandler, const SRect& inBounds);
    ~CMySubjectView() override;

    void SetText(const void* inData, Uint32 inSize);
    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth) override;
    void MouseDown(const SMouseMsgData& inMsg) override;
    void MouseUp(const SMouseMsgData& inMsg) override;
    void MouseEnter(const SMouseMsgData& inMsg) override;
    void MouseLeave(const SMouseMsgData& inMsg) override;

    THdlObj* mText = nullptr;       // the subject without a length byte
    bool mIsHilited = false;

private:
    bool CanHilite() const;
};

class CMyChatWin : public CWindow, public CDragAndDropHandler, public CLink {
public:
    // Built hidden, not yet bound to a chat; it joins gList.
    CMyChatWin();
    ~CMyChatWin() override;

    void SetAccess();
    // A length-prefixed subject; the title shows at most 64 bytes of "Private Chat:  " and it.
    void SetSubject(const Uint8* inSubject);
    void SetTextColor(const SMyColorInfo& inColors);
    SMyTranscript Transcript() const { return {mViews.allText, mViews.allScroll}; }
    // The open window of a chat, or null.
    static CMyChatWin* FindByID(Uint32 inChatID);

    void KeyDown(const SKeyMsgData& inMsg) override;
    void DragEnter(const SDragMsgData& inMsg) override;
    void DragMove(const SDragMsgData& inMsg) override;
    void UserZoom(const SMouseMsgData& inMsg) override;
    void HandleDrag(CDragAndDroppable* inView, const SMouseMsgData& inMsg) override;
    void HandleSetDragAction(CDragAndDroppable* inView, const SDragMsgData& inMsg) override;
    bool HandleDrop(CDragAndDroppable* inView, const SDragMsgData& inMsg) override;

    struct SViews {
        CTextView* allText;
        CTextView* sendText;
        CScrollerView* allScroll;
        CScrollerView* sendScroll;
        CScrollerView* listScroll;
        CMyUserListView* list;
        CMySubjectView* subject;
        CIconButtonView* chatBtn;
        CIconButtonView* msgBtn;
        CIconButtonView* infoBtn;
    } mViews = {};
    Uint32 mChatID = 0;
    TDragObj* mCurrentDrag = nullptr;

private:
    // A user drag from anywhere but this window's own member list.
    bool IsInvitingDrag(TDragObj* inDrag) const;
};
