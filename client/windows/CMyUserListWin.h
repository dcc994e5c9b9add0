// The online users window and its list of users, which the private chat windows use for their
// members too (twin: CMyUserListWin.cpp).
#pragma once

#include "CDragAndDroppable.h"
#include "CMyStatusViews.h"
#include "CPtrList.h"
#include "CWindow.h"

struct TFieldDataObj;
struct TIconObj;
struct TTimerObj;
struct TDragObj;
class CBoxView;
class CIconButtonView;
class CLabelView;
class CScrollerView;

// A user drag's flavour: the user id, 4 bytes in machine order.
constexpr Uint32 kUserDragFlavor = 'QVUI';
// Rows keep names to this many bytes.
constexpr Uint32 kMaxUserRowName = 63;

// One row, one block of 9 + name length bytes, owned by the list view.
struct SMyUserListItem {
    TIconObj* icon;
    Uint16 id;
    Uint16 flags;
    Uint8 name[1];          // length byte and at most 63 bytes
};

class CMyUserListView : public CMyListStatusView {
public:
    CMyUserListView(CViewHandler* inHandler, const SRect& inBounds);
    ~CMyUserListView() override;

    // Appends a row for each user entry (field 300) of the list; entries too short for their
    // head are dropped. The rows made before an error are shown before it passes on.
    void AddListFromFields(TFieldDataObj* inFields);
    void AddUser(Uint16 inID, Int16 inIconID, Uint16 inFlags, const void* inName, Uint32 inNameSize);
    // False for an id without a row. The old name, whole (a 64-byte buffer), when asked.
    bool UpdateUser(Uint16 inID, Int16 inIconID, Uint16 inFlags, const void* inName, Uint32 inNameSize,
                    Uint8* outOldName);
    // False for an id without a row. The whole name (a 64-byte buffer) when asked.
    bool DeleteUserByID(Uint16 inID, Uint8* outName);
    void DeleteAll();
    // 0 without a selection; the name at most 31 bytes (a 32-byte buffer).
    Uint16 GetSelectedUserID(Uint8* outName);
    // The first row whose name holds the text, ASCII case ignored; 0 for none or an empty text.
    Uint32 SearchNames(const Uint8* inText);
    // True when the list's scroller shows its last row (or there is nothing to scroll).
    bool IsScrolledToBottom();
    void ScrollToBottom();

    void DragEnter(const SDragMsgData& inMsg) override;
    void DragMove(const SDragMsgData& inMsg) override;
    Uint32 GetItemCount() override;
    void ItemDraw(Uint32 inItem, TImageObj* inImage, const SRect& inItemRect, const SRect& inUpdate,
                  Uint32 inDepth) override;

    CPtrList<SMyUserListItem> mUserList;    // in the order of arrival
    TIconObj* mDisconnectIcon;
    TIconObj* mRefMessageIcon;
    TIconObj* mRefChatIcon;

private:
    Uint32 FindRow(Uint16 inID);
};

// A row's name colour by the status flags; false for the system's colours.
bool UserFlagsColor(Uint16 inFlags, SColor& outColor);

// Starts the drag of a list's selected user: flavours 'QVUI' and text, an outline of the selected
// rows. The drag is held in ioCurrent while it runs.
void StartUserDrag(CMyUserListView* inList, const SMouseMsgData& inMsg, TDragObj*& ioCurrent);

class CMyUserListWin : public CWindow, public CDragAndDropHandler {
public:
    // Built hidden; the application places and shows it.
    CMyUserListWin();
    ~CMyUserListWin() override;

    void SetAccess();
    void DisableIcons();
    void KeyDown(const SKeyMsgData& inMsg) override;
    void UserZoom(const SMouseMsgData& inMsg) override;
    void HandleDrag(CDragAndDroppable* inView, const SMouseMsgData& inMsg) override;
    static void SearchTimer(void* inContext, void* inObject, Uint32 inMsg, const void* inData, Uint32 inDataSize);

    struct SViews {
        CMyUserListView* list;
        CScrollerView* listScroll;
        CBoxView* box;
        CIconButtonView* chatBtn;
        CIconButtonView* msgBtn;
        CIconButtonView* infoBtn;
        CIconButtonView* discBtn;
        CLabelView* searchText;
    } mViews = {};
    TTimerObj* mSearchTimer = nullptr;
    TDragObj* mCurrentDrag = nullptr;

private:
    void Search();
};

// Private Chat with the chat rights, Get Client Info with the information right.
void SetUserButtonsAccess(CIconButtonView* inChat, CIconButtonView* inMsg, CIconButtonView* inInfo);
