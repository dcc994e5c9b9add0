// Regions over real GDI regions.
#include "GraphicsFixture.h"
#include "URegion.h"

// Checks URegion's set operations by their bounds and by single points. SetUp gives each test a
// new empty region in mRgn and TearDown disposes it, so a test disposes just the further regions
// it makes. Bounds is the enclosing box and says nothing of gaps, which is why IsPointWithin is
// asked as well.
class RegionTest : public testing::Test {
protected:
    void SetUp() override { mRgn = URegion::New(); }
    void TearDown() override { URegion::Dispose(mRgn); }

    SRect Bounds() const
    {
        SRect r;
        URegion::GetBounds(mRgn, r);
        return r;
    }

    TRegionObj* mRgn = nullptr;
};

TEST_F(RegionTest, NewRegionIsEmpty)
{
    EXPECT_EQ(Bounds(), kZeroRect);
    EXPECT_FALSE(URegion::IsPointWithin(mRgn, SPoint(0, 0)));
}

TEST_F(RegionTest, UnionOfRectanglesAndRegions)
{
    URegion::AddRect(mRgn, SRect(0, 0, 10, 10));
    URegion::AddRect(mRgn, SRect(20, 5, 30, 15));
    EXPECT_EQ(Bounds(), SRect(0, 0, 30, 15));

    // Right and bottom edges lie outside: 9, 9 is in and 10, 5 is not. The point 15, 7 is inside
    // the bounds but in the gap between the rectangles.
    struct { SPoint pt; bool inside; } rows[] = {
        {{0, 0}, true}, {{9, 9}, true}, {{10, 5}, false}, {{15, 7}, false},
        {{20, 5}, true}, {{29, 14}, true}, {{30, 14}, false}, {{29, 15}, false}, {{5, 12}, false},
    };
    for (auto& row : rows)
        EXPECT_EQ(URegion::IsPointWithin(mRgn, row.pt), row.inside) << row.pt.h << "," << row.pt.v;

    TRegionObj* other = URegion::New();
    URegion::SetRect(other, SRect(10, 0, 20, 3));
    URegion::Add(mRgn, other);
    EXPECT_TRUE(URegion::IsPointWithin(mRgn, SPoint(15, 2)));
    EXPECT_FALSE(URegion::IsPointWithin(mRgn, SPoint(15, 3)));
    URegion::Dispose(other);
}

TEST_F(RegionTest, EmptyRectangleAddsNothingAndSetsEmpty)
{
    URegion::SetRect(mRgn, SRect(5, 5, 10, 10));
    // Left 20 lies beyond right 10. Were the edges swapped, the bounds would grow to 5, 5, 20, 30.
    URegion::AddRect(mRgn, SRect(20, 20, 10, 30));
    URegion::AddRect(mRgn, kZeroRect);
    EXPECT_EQ(Bounds(), SRect(5, 5, 10, 10));

    URegion::SetRect(mRgn, SRect(20, 20, 10, 30));      // crossed edges are empty, not swapped
    EXPECT_EQ(Bounds(), kZeroRect);

    URegion::SetRect(mRgn, SRect(5, 5, 10, 10));
    URegion::SetEmpty(mRgn);
    EXPECT_EQ(Bounds(), kZeroRect);
}

TEST_F(RegionTest, CopyMoveAndOutline)
{
    URegion::SetRect(mRgn, SRect(0, 0, 4, 4));
    TRegionObj* copy = URegion::New(mRgn);
    URegion::Move(mRgn, 10, -2);
    EXPECT_EQ(Bounds(), SRect(10, -2, 14, 2));

    SRect copyBounds;
    URegion::GetBounds(copy, copyBounds);
    EXPECT_EQ(copyBounds, SRect(0, 0, 4, 4));
    // A one-pixel outline of this 4 x 4 square would leave 2, 2 in the hole.
    URegion::SetOutline(copy, 1, 1);
    EXPECT_TRUE(URegion::IsPointWithin(copy, SPoint(2, 2)));    // no outlines here: still filled
    URegion::Dispose(copy);
    URegion::Dispose(nullptr);
}

TEST_F(RegionTest, NullRegionIsABadArgument)
{
    SRect r;
    EXPECT_EQ(RaisedBy([&] { URegion::GetBounds(nullptr, r); }), kErrBadArgument);
    EXPECT_EQ(RaisedBy([&] { URegion::Add(mRgn, nullptr); }), kErrBadArgument);
    // A null source raises, unlike New without an argument, which makes an empty region.
    EXPECT_EQ(RaisedBy([&] { URegion::New(nullptr); }), kErrBadArgument);
}
