// The icon chooser shared by the options window and the first-run wizard: 28 icon cells in four
// rows of seven, at most one of them marked (twin: CMyOptIconTab.cpp).
#pragma once

#include "CContainerView.h"

struct TIconObj;

// One cell: an icon, drawn raised in a sunken frame while it is the one chosen.
class CMyIconPickView : public CView {
public:
    CMyIconPickView(CViewHandler* inHandler, const SRect& inBounds, Int16 inIconID);
    ~CMyIconPickView() override;

    void SetMark(bool inMark);
    void Draw(TImageObj* inImage, const SRect& inUpdate, Uint32 inDepth) override;
    // Marks this cell and unmarks every other of the ring; sends no hit.
    void MouseDown(const SMouseMsgData& inMsg) override;

    TIconObj* mIcon = nullptr;
    Int16 mIconID = 0;
    bool mMark = false;
    CMyIconPickView* mNext = nullptr;      // the ring of the tab's cells
};

class CMyOptIconTab : public CContainerView {
public:
    static const Uint32 kCellCount = 28;

    // 340 x 230, the label and the 28 cells, none marked.
    explicit CMyOptIconTab(CViewHandler* inHandler);
    ~CMyOptIconTab() override;

    // The first marked cell's icon id; 0 when none is marked.
    Int16 GetIconID() const;
    // Marks the cell of the id, every other unmarked; an id no cell shows marks none.
    void SetIconID(Int16 inID);
    // The icon id cell i shows.
    static Int16 CellIconID(Uint32 inIndex);

    CMyIconPickView* mIcons[kCellCount] = {};
};
