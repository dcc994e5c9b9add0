// The information window of a server file or folder (twin: CMyFileInfoWin.h).
#include "CMyFileInfoWin.h"

#include "CButtonView.h"
#include "CContainerView.h"
#include "CScrollerView.h"
#include "CStaticViews.h"
#include "CTextView.h"
#include "QuorvelCommands.h"
#include "QuorvelFonts.h"
#include "UEditText.h"
#include "UGraphics.h"
#include "UMemory.h"

#include <cstring>

namespace {

// Builds a form with a name and a comment to edit, beside read-only details. SetInfo fills it and
// clears the changed flags; after that NameChanged and CommentChanged tell which text was edited,
// and GetInfo reads both. Save stays disabled until EnableSave is called. The window also carries
// the item's folder path, which it disposes of at the end.
const Int32 kWidth = 280;
const Int32 kHeight = 240;
// The first byte is the length, 50 in decimal, and counts the line ends too; it must be changed
// together with the text. The empty line sets the last caption apart, just above the comment box.
const Uint8 kCaptions[] = "\x32" "Type:\rCreator:\rSize:\rCreated:\rModified:\r\rComments:";

// The shared font when start-up made it, else the default face at 9 points.
void UseFont(CLabelView* inLabel, TFontDescObj* inShared, Uint32 inEffect)
{
    if (inShared)
        inLabel->SetFont(inShared);
    else
        inLabel->SetFont(fontName_Default, nullptr, 9, inEffect);
}

void UseFont(CTextView* inText)
{
    if (fd_Default9)
        inText->SetFont(fd_Default9);
    else
        inText->SetFont(fontName_Default, nullptr, 9, 0);
}

// outText needs 256 bytes: the length and up to 255 characters. Null skips the box.
void ReadBox(CTextView* inView, Uint8* outText)
{
    if (outText)
        outText[0] = Uint8(UEditText::GetText(inView->mText, outText + 1, 255));
}

} // namespace

CMyFileInfoWin::CMyFileInfoWin(bool inIsFolder)
    : CWindow(SRect(0, 0, kWidth, kHeight), windowLayer_Document, 1, 0), mIsFolder(inIsFolder)
{
    _SetWinIcon(mWindow, 215);
    SetAutoBounds(windowPos_Center, 0);
    auto* root = new CContainerView(this, SRect(0, 0, kWidth, kHeight));
    root->SetVisible(true);

    mViews.icon = new CIconView(root, SRect(10, 13, 26, 29));
    mViews.icon->SetVisible(true);

    CScrollerView* nameBox = MakeTextBoxView(root, SRect(40, 10, 270, 36), scrollOpt_StandardBox, &mViews.nameText);
    mViews.nameText->SetEnterKeyAction(keyAction_None, keyAction_None);
    UseFont(mViews.nameText);
    // The comment box gets the same ID, so an edit in either arrives as one command; the changed
    // flags tell the two apart.
    mViews.nameText->mID = kCmdFileInfoEdit;
    nameBox->SetVisible(true);

    auto* captions = new CLabelView(root, SRect(10, 40, 75, 130), kCaptions, nullptr);
    UseFont(captions, fd_Default9BoldRight, fontEffect_Bold);
    captions->SetVisible(true);
    // Has the same top and bottom as the captions and a matching font size, so that each line of
    // details stands beside its caption.
    mViews.infoText = new CLabelView(root, SRect(80, 40, 270, 130), nullptr, nullptr);
    UseFont(mViews.infoText, fd_Default9, 0);
    mViews.infoText->SetVisible(true);

    CScrollerView* commentBox = MakeTextBoxView(root, SRect(10, 130, 270, 200),
                                                scrollOpt_VertBar | scrollOpt_StandardBox, &mViews.commentText);
    UseFont(mViews.commentText);
    mViews.commentText->mID = kCmdFileInfoEdit;
    commentBox->SetVisible(true);

    // BuildButton returns the new button through the address given here, so saveBtn may be used
    // only after that call.
    const SButtons save = {kCmdSaveFileInfo, reinterpret_cast<const Uint8*>("\x04" "Save"), btnOpt_Default,
                           &mViews.saveBtn};
    CButtonView::BuildButton(root, SRect(210, 208, 268, 232), &save);
    mViews.saveBtn->SetEnable(false);
    root->SetFocusView(nameBox);
}

CMyFileInfoWin::~CMyFileInfoWin()
{
    UMemory::Dispose(mPathData);
}

// inName and inInfo must not be null, as their length bytes are read at once. A null comment
// empties the comment box.
void CMyFileInfoWin::SetInfo(const Uint8* inName, const Uint8* inComment, const Uint8* inInfo, Int16 inIconID)
{
    mViews.nameText->SetText(inName + 1, inName[0]);
    mViews.commentText->SetText(inComment ? inComment + 1 : nullptr, inComment ? inComment[0] : 0);
    mViews.infoText->SetText(inInfo + 1, inInfo[0]);
    mViews.icon->SetIconID(inIconID);
    // filling the boxes is not the user's change
    mViews.nameText->SetHasChanged(false);
    mViews.commentText->SetHasChanged(false);
}

// Reads the boxes as they stand and leaves the changed flags alone, so they can still be asked
// afterwards.
void CMyFileInfoWin::GetInfo(Uint8* outName, Uint8* outComment)
{
    ReadBox(mViews.nameText, outName);
    ReadBox(mViews.commentText, outComment);
}

// Reports the text view's flag and does not compare with mOrigName.
bool CMyFileInfoWin::NameChanged() const
{
    return mViews.nameText->mHasChanged;
}

bool CMyFileInfoWin::CommentChanged() const
{
    return mViews.commentText->mHasChanged;
}

// Works one way: no method of this window disables the button again.
void CMyFileInfoWin::EnableSave()
{
    mViews.saveBtn->SetEnable(true);
}
