// The information window of one server file or folder: name and comment to change, the
// details beside (twin: CMyFileInfoWin.cpp).
#pragma once

#include "CWindow.h"

class CTextView;
class CLabelView;
class CIconView;
class CButtonView;

class CMyFileInfoWin : public CWindow {
public:
    // Built hidden, centred; the Save button starts disabled.
    explicit CMyFileInfoWin(bool inIsFolder);
    ~CMyFileInfoWin() override;

    // Length-prefixed texts; the information text's lines stand beside their captions.
    void SetInfo(const Uint8* inName, const Uint8* inComment, const Uint8* inInfo, Int16 inIconID);
    // 256-byte buffers, either may be null; at most 255 bytes each.
    void GetInfo(Uint8* outName, Uint8* outComment);
    bool NameChanged() const;
    bool CommentChanged() const;
    void EnableSave();

    struct SViews {
        CTextView* nameText;
        CTextView* commentText;
        CLabelView* infoText;
        CIconView* icon;
        CButtonView* saveBtn;
    } mViews = {};
    TPtrObj* mPathData = nullptr;    // the folder holding the item; owned
    Uint32 mPathSize = 0;
    Uint8 mOrigName[256] = {};
    bool mIsFolder;
};
