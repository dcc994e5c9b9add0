// Tests of the pointer tree: its listed cases, deep trees, and random operations checked against a plain tree of nodes.
#include "CPtrTree.h"
#include "RaisedBy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace {

// Checks CPtrTree first with small fixed trees, then with very deep ones, and last with 10000
// random steps applied to both the tree and a model of nested vectors. Entries are numbered from 1
// in depth-first order, so adding or removing one shifts the index of those behind it; 0 means the
// root level as a parent and failure as a result of AddItem. The tree holds pointers to Rec
// objects that belong to the tests, and these must stay at their addresses while the tree refers
// to them. Capacity is compared along with content.
struct Rec {
    std::string name;
    int key = 0;
};

// The tree with its capacity in sight.
class Tree : public CPtrTree<Rec> {
public:
    Uint32 Capacity() const { return mMaxCount; }
    bool HasArray() const { return mPtrTree != nullptr; }
};

// The sign of the result gives the order; the third argument is not used.
Int32 ByName(void* inA, void* inB, void*)
{
    return static_cast<Rec*>(inA)->name.compare(static_cast<Rec*>(inB)->name);
}

Int32 ByKey(void* inA, void* inB, void* inCalls)
{
    // The context argument points at a counter, which lets the random test prove that sorting
    // really compared records.
    ++*static_cast<Uint32*>(inCalls);
    // The keys used are 0 to 7, so the subtraction cannot overflow.
    return static_cast<Rec*>(inA)->key - static_cast<Rec*>(inB)->key;
}

// Names in depth-first order, each indented by its level.
std::string Listing(const Tree& inTree)
{
    std::string s;
    // Root entries have level 1 and get no indent: A with child D, followed by root B, gives "A;
    // D;B;".
    for (Uint32 i = 1; i <= inTree.GetTreeCount(); i++)
        s += std::string(inTree.GetItemLevel(i) - 1, ' ') + inTree.GetItem(i)->name + ";";
    return s;
}

std::vector<Rec*> Records(const CPtrList<Rec>& inList)
{
    std::vector<Rec*> v;
    for (Uint32 i = 1; i <= inList.mCount; i++)
        v.push_back(inList.GetItem(i));
    return v;
}

TEST(PtrTree, ChildrenFollowTheirParentInTheOrderAdded)
{
    Rec a{"A"}, b{"B"}, d{"D"}, e{"E"};
    Tree tree;
    EXPECT_EQ(tree.AddItem(0, &a), 1u);
    EXPECT_EQ(tree.AddItem(0, &b), 2u);
    // D goes directly behind its parent at index 2 and pushes B from 2 to 3.
    EXPECT_EQ(tree.AddItem(1, &d), 2u);
    EXPECT_EQ(Listing(tree), "A; D;B;");
    // E lands behind its sibling D, at 3, not directly behind the parent; B moves on to 4.
    EXPECT_EQ(tree.AddItem(1, &e), 3u);
    EXPECT_EQ(Listing(tree), "A; D; E;B;");
    EXPECT_EQ(tree.GetRootCount(), 2u);
    EXPECT_EQ(tree.GetChildTreeCount(1), 2u);

    // refused: nothing changes
    EXPECT_EQ(tree.AddItem(5, &e), 0u);
    EXPECT_EQ(tree.AddItem(1, nullptr), 0u);
    EXPECT_EQ(Listing(tree), "A; D; E;B;");
    EXPECT_EQ(tree.GetItem(0), nullptr);
    EXPECT_EQ(tree.GetItem(5), nullptr);
    EXPECT_EQ(tree.GetItemLevel(5), 0u);
    EXPECT_EQ(tree.GetChildTreeCount(5), 0u);
    // A marker value: entry 4 is the root B, so there is no parent and the variable must stay
    // untouched.
    Uint32 parent = 77;
    EXPECT_EQ(tree.GetParentItem(4, &parent), nullptr);
    EXPECT_EQ(parent, 77u);
    EXPECT_EQ(tree.GetParentItem(3, &parent), &a);
    EXPECT_EQ(parent, 1u);
}

TEST(PtrTree, StepsThroughEntriesAndSiblings)
{
    Rec a{"A"}, b{"B"}, d{"D"};
    Tree tree;
    tree.AddItem(0, &a);
    tree.AddItem(0, &b);
    tree.AddItem(1, &d);     // A, D, B
    Rec* item = nullptr;
    // With A, D, B at 1, 2, 3, a sibling step from 1 skips D and reaches 3, while a plain step
    // reaches 2. Going forward starts from 0 and going back from 4, one past the end. A step that
    // finds nothing leaves the index where it was.
    const struct {
        bool next;
        Uint32 from;
        bool siblings;
        bool found;
        Uint32 index;       // afterwards
        Rec* item;
    } rows[] = {
        {true, 0, true, true, 1, &a},       {true, 0, false, true, 1, &a},
        {true, 1, true, true, 3, &b},       {true, 1, false, true, 2, &d},
        {true, 2, true, false, 2, nullptr}, {true, 3, false, false, 3, nullptr},
        {false, 4, true, true, 3, &b},      {false, 4, false, true, 3, &b},
        {false, 3, true, true, 1, &a},      {false, 3, false, true, 2, &d},
        {false, 2, true, false, 2, nullptr}, {false, 1, false, false, 1, nullptr},
        {false, 5, false, false, 5, nullptr},
    };
    for (const auto& row : rows) {
        // Cleared for each row, so that a pointer left from the row before cannot pass for a
        // result.
        item = nullptr;
        Uint32 index = row.from;
        const bool found = row.next ? tree.GetNext(item, index, row.siblings) : tree.GetPrev(item, index, row.siblings);
        EXPECT_EQ(found, row.found) << row.next << " from " << row.from << " " << row.siblings;
        EXPECT_EQ(index, row.index) << row.next << " from " << row.from << " " << row.siblings;
        EXPECT_EQ(item, row.item) << row.next << " from " << row.from << " " << row.siblings;
    }
}

TEST(PtrTree, RemovingHandsBackEveryRecord)
{
    Rec a{"A"}, a1{"a1"}, a2{"a2"}, a21{"a21"}, b{"B"};
    Tree tree;
    tree.AddItem(0, &a);
    tree.AddItem(1, &a1);
    tree.AddItem(1, &a2);
    // Index 3 is a2 here, so the order becomes A, a1, a2, a21, B.
    tree.AddItem(3, &a21);
    tree.AddItem(0, &b);

    CPtrList<Rec> removed;
    EXPECT_TRUE(tree.RemoveChildTree(5, &removed));      // no children: nothing changes
    // Index 0 is refused here, although AddItem and Sort take it as the root level.
    EXPECT_FALSE(tree.RemoveChildTree(0, &removed));
    EXPECT_FALSE(tree.RemoveChildTree(6, &removed));
    EXPECT_EQ(removed.mCount, 0u);

    // Only what lies below a2 goes; a2 itself stays at 3, so a21 can be added again at 4.
    EXPECT_TRUE(tree.RemoveChildTree(3, &removed));
    EXPECT_EQ(Records(removed), std::vector<Rec*>{&a21});
    EXPECT_EQ(tree.GetChildTreeCount(3), 0u);
    EXPECT_EQ(tree.AddItem(3, &a21), 4u);

    // Emptied so that the next comparison sees the records of one removal only.
    removed.Clear();
    EXPECT_EQ(tree.RemoveItem(1, &removed), &a);
    // The removed entry comes first, then its descendants in depth-first order.
    EXPECT_EQ(Records(removed), (std::vector<Rec*>{&a, &a1, &a2, &a21}));
    EXPECT_EQ(Listing(tree), "B;");
    EXPECT_EQ(tree.GetRootCount(), 1u);
    EXPECT_EQ(tree.RemoveItem(2, &removed), nullptr);
    EXPECT_EQ(tree.RemoveItem(0), nullptr);

    // The last entry gone, the array goes too.
    EXPECT_EQ(tree.RemoveItem(1), &b);
    EXPECT_FALSE(tree.HasArray());
    EXPECT_EQ(tree.GetTreeCount() + tree.GetRootCount() + tree.Capacity(), 0u);
}

TEST(PtrTree, SortsChildrenWithTheirSubtrees)
{
    Rec b{"B"}, b1{"b1"}, a{"A"}, c{"C"}, c2{"c2"}, c1{"c1"};
    Tree tree;
    tree.AddItem(0, &c);
    tree.AddItem(1, &c2);
    tree.AddItem(1, &c1);
    tree.AddItem(0, &b);
    // C, c2, c1 and B take 1 to 4, so b1 goes under B.
    tree.AddItem(4, &b1);
    tree.AddItem(0, &a);
    // Only the roots are ordered. Subtrees travel with them unsorted, so c2 still stands before
    // c1.
    tree.Sort(0, ByName, nullptr);
    EXPECT_EQ(Listing(tree), "A;B; b1;C; c2; c1;");
    // C has moved to index 4 by the first sort.
    tree.Sort(4, ByName, nullptr);
    EXPECT_EQ(Listing(tree), "A;B; b1;C; c1; c2;");
    tree.Sort(9, ByName, nullptr);                      // beyond the end: nothing
    tree.Sort(1, ByName, nullptr);                      // no children: nothing
    EXPECT_EQ(Listing(tree), "A;B; b1;C; c1; c2;");
    EXPECT_EQ(RaisedBy([&] { tree.Sort(0, nullptr, nullptr); }), kErrBadArgument);
    // A procedure that always asks for a swap still lets the sort end.
    tree.Sort(0, [](void*, void*, void*) -> Int32 { return 1; }, nullptr);
    // Such a procedure defines no order, so only the number of entries is checked.
    EXPECT_EQ(tree.GetTreeCount(), 6u);
}

TEST(PtrTree, CapacityGrowsByEightAndShrinksPastThirtyTwoFree)
{
    // Sized once, because the tree keeps the addresses of the elements.
    std::vector<Rec> recs(48);
    Tree tree;
    tree.AddItem(0, &recs[0]);
    EXPECT_EQ(tree.Capacity(), 8u);
    for (Uint32 i = 1; i < 9; i++)
        tree.AddItem(0, &recs[i]);
    EXPECT_EQ(tree.Capacity(), 16u);
    while (tree.GetTreeCount() > 1)
        tree.RemoveItem(tree.GetTreeCount());
    // One entry in 16 places leaves 15 free, too few to shrink.
    EXPECT_EQ(tree.Capacity(), 16u);

    // The current count doubles as the position of the next unused record.
    while (tree.GetTreeCount() < 48)
        tree.AddItem(0, &recs[tree.GetTreeCount()]);
    EXPECT_EQ(tree.Capacity(), 48u);
    // Down to 16 entries, 32 places are free, which is still within the limit.
    while (tree.GetTreeCount() > 16) {
        tree.RemoveItem(1);
        EXPECT_EQ(tree.Capacity(), 48u);
    }
    // 15 entries leave 33 free, so the capacity drops to 15 + 15 = 30, rounded down to a multiple
    // of eight: 24.
    tree.RemoveItem(1);
    EXPECT_EQ(tree.Capacity(), 24u);
}

// Every walk is a loop: ten thousand levels cost no stack, and the deepest level there is
// takes no child, whose level would wrap.
TEST(PtrTree, DeepTreesAreWalkedAddedToAndRemoved)
{
    // One record more than the deepest tree takes, for the add that must be refused at the end.
    std::vector<Rec> recs(65536);
    Tree tree;
    // Each entry becomes the child of the one before: parent i yields index i + 1, and i = 0 makes
    // the root.
    for (Uint32 i = 0; i < 10000; i++)
        ASSERT_EQ(tree.AddItem(i, &recs[i]), i + 1);
    EXPECT_EQ(tree.GetParentIndex(10000), 9999u);
    Rec* item;
    Uint32 index = 0, steps = 0;
    while (tree.GetNext(item, index, false))
        steps++;
    EXPECT_EQ(steps, 10000u);
    // Every entry is an only child, so there is no sibling in either direction. The assignment
    // inside the call sets the starting index.
    EXPECT_FALSE(tree.GetNext(item, index = 1, true));
    EXPECT_FALSE(tree.GetPrev(item, index = 10000, true));
    tree.Sort(0, ByName, nullptr);

    CPtrList<Rec> removed;
    EXPECT_EQ(tree.RemoveItem(1, &removed), &recs[0]);
    ASSERT_EQ(removed.mCount, 10000u);
    for (Uint32 i = 0; i < 10000; i++)
        ASSERT_EQ(removed.GetItem(i + 1), &recs[i]);
    EXPECT_EQ(tree.GetTreeCount(), 0u);

    for (Uint32 i = 0; i < 65535; i++)
        ASSERT_EQ(tree.AddItem(i, &recs[i]), i + 1);
    EXPECT_EQ(tree.GetItemLevel(65535), 65535u);
    EXPECT_EQ(tree.AddItem(65535, &recs[65535]), 0u);
    EXPECT_EQ(tree.GetTreeCount(), 65535u);
}

// --- random operations against a plain tree of nodes

struct Node {
    Rec* rec;
    // Children are held by value: erasing a node drops its whole subtree, and a vector that grows
    // may move its nodes to other addresses.
    std::vector<Node> children;
};

// Where an entry of the reference lies: its node, its level, its parent's index and its
// place among its siblings.
struct Place {
    // Points into the model's vectors, so a Place is good only until the model changes.
    Node* node;
    Uint32 level;
    // Counted from 1 as in the tree, with 0 for a root; the place among siblings counts from 0.
    Uint32 parent;
    std::vector<Node>* siblings;
    size_t at;
};

// The reference holds the expected shape and the expected capacity. The test edits the nodes
// itself and then reports the count through Added or Removed, which keep the capacity in step.
class Model {
public:
    std::vector<Node> roots;
    Uint32 capacity = 0;

    std::vector<Place> Flat()
    {
        std::vector<Place> flat;
        // An explicit stack: the reference must not recurse either.
        std::vector<std::pair<std::vector<Node>*, std::pair<size_t, Uint32>>> stack;   // siblings, next, parent
        stack.push_back({&roots, {0, 0}});
        while (!stack.empty()) {
            auto& [siblings, pos] = stack.back();
            // This row of siblings is done, so the walk goes back to the parent's row and its next
            // entry.
            if (pos.first == siblings->size()) {
                stack.pop_back();
                continue;
            }
            const size_t at = pos.first++;
            Node& node = (*siblings)[at];
            // The stack holds one row per level, so its size is the level: 1 while the roots are
            // read, 2 for their children.
            flat.push_back({&node, Uint32(stack.size()), pos.second, siblings, at});
            const Uint32 self = Uint32(flat.size());
            // Pushed last, because the push may move the stack's storage and leave siblings and
            // pos, which refer into it, dangling. An empty row is popped on the next pass.
            stack.push_back({&node.children, {0, self}});
        }
        return flat;
    }

    // Appends to the list without clearing it, so calls for several children in turn build one
    // sequence.
    static void Collect(const Node& inNode, std::vector<Rec*>& ioRecs)
    {
        std::vector<const Node*> todo{&inNode};
        while (!todo.empty()) {
            const Node* n = todo.back();
            todo.pop_back();
            ioRecs.push_back(n->rec);
            // Pushed from last to first, so that the first child is popped next and the order
            // stays depth-first.
            for (auto c = n->children.rbegin(); c != n->children.rend(); ++c)
                todo.push_back(&*c);
        }
    }

    void Added(Uint32 inCountBefore)
    {
        // Grows only when full: from 0 entries to 15 & ~7 = 8, from 8 entries to 23 & ~7 = 16.
        if (inCountBefore >= capacity)
            capacity = (inCountBefore + 15) & ~7u;
    }
    void Removed(Uint32 inCountAfter)
    {
        // An empty tree has no array at all. Otherwise more than 32 free places cause a shrink: 64
        // places with 31 entries left become 46 & ~7 = 40.
        if (inCountAfter == 0)
            capacity = 0;
        else if (capacity - inCountAfter > 32)
            capacity = (inCountAfter + 15) & ~7u;
    }
};

// A failed ASSERT leaves only this function, so the caller has to ask for fatal failures itself.
void ExpectSame(const Tree& inTree, Model& inModel, int inStep)
{
    const std::vector<Place> flat = inModel.Flat();
    // Must hold before the loop, which uses one index for both the tree and the flat list.
    ASSERT_EQ(inTree.GetTreeCount(), flat.size()) << "step " << inStep;
    EXPECT_EQ(inTree.GetRootCount(), inModel.roots.size()) << "step " << inStep;
    EXPECT_EQ(inTree.GetChildTreeCount(0), inModel.roots.size()) << "step " << inStep;
    EXPECT_EQ(inTree.Capacity(), inModel.capacity) << "step " << inStep;
    for (Uint32 i = 1; i <= flat.size(); i++) {
        const Place& p = flat[i - 1];
        ASSERT_EQ(inTree.GetItem(i), p.node->rec) << "step " << inStep << " index " << i;
        ASSERT_EQ(inTree.GetItemLevel(i), p.level) << "step " << inStep << " index " << i;
        ASSERT_EQ(inTree.GetChildTreeCount(i), p.node->children.size()) << "step " << inStep << " index " << i;
        ASSERT_EQ(inTree.GetParentIndex(i), p.parent) << "step " << inStep << " index " << i;

        // siblings each way, and plain steps
        Rec* item = nullptr;
        Uint32 index = i;
        const bool hasNext = p.at + 1 < p.siblings->size();
        ASSERT_EQ(inTree.GetNext(item, index, true), hasNext) << "step " << inStep << " index " << i;
        if (hasNext) {
            ASSERT_EQ(item, (*p.siblings)[p.at + 1].rec);
        }
        index = i;
        ASSERT_EQ(inTree.GetPrev(item, index, true), p.at > 0) << "step " << inStep << " index " << i;
        if (p.at > 0) {
            ASSERT_EQ(item, (*p.siblings)[p.at - 1].rec);
        }
        index = i;
        ASSERT_EQ(inTree.GetNext(item, index, false), i < flat.size());
        // After the last entry the step fails and the index stays.
        ASSERT_EQ(index, i < flat.size() ? i + 1 : i);
    }
}

TEST(PtrTreeModel, RandomOperationsMatchAPlainTree)
{
    // The fixed seed repeats the same operations on every run, so a step number in a failure
    // message can be reached again.
    std::mt19937 random(5107);
    auto below = [&](Uint32 n) { return Uint32(random() % n); };
    // A deque keeps its elements in place when it grows at the end; tree and model both hold
    // pointers to them.
    std::deque<Rec> recs;
    Tree tree;
    Model model;
    Uint32 sortCalls = 0;
    int removedRecords = 0;

    for (int step = 0; step < 10000; step++) {
        // Taken before the operation; its pointers serve to find the node to change and are stale
        // after the change.
        std::vector<Place> flat = model.Flat();
        const Uint32 count = Uint32(flat.size());
        const Uint32 op = below(100);
        // a bad index now and then: 0 or just past the end
        const Uint32 index = below(20) ? 1 + below(count + 1) : (below(2) ? 0 : count + 1 + below(3));
        // The usual draw also reaches count + 1, so an index must be tested even then; in an empty
        // tree no index is valid.
        const bool valid = index >= 1 && index <= count;

        // Above 300 entries adding falls from 66 to 40 steps in a hundred and removing rises from
        // 8 to 34, which keeps the tree from growing without end.
        if (op < (count > 300 ? 40u : 66u)) {
            const Uint32 parent = below(10) ? below(count + 1) : count + 1;
            // Only eight different keys, so that siblings often tie and the sort's handling of
            // equals is put to the test.
            recs.push_back({std::to_string(recs.size()), int(below(8))});
            const bool null = below(50) == 0;
            const Uint32 got = tree.AddItem(parent, null ? nullptr : &recs.back());
            if (parent > count || null) {
                ASSERT_EQ(got, 0u) << "step " << step;
            } else {
                std::vector<Node>& siblings = parent ? flat[parent - 1].node->children : model.roots;
                siblings.push_back({&recs.back(), {}});
                model.Added(count);
                // Flattened anew, since the push may have moved nodes that the earlier list points
                // to.
                const std::vector<Place> after = model.Flat();
                ASSERT_EQ(tree.GetItem(got), &recs.back()) << "step " << step;
                ASSERT_EQ(got, Uint32(std::find_if(after.begin(), after.end(), [&](const Place& p) {
                                          return p.node->rec == &recs.back();
                                      }) - after.begin()) + 1);
            }
        } else if (op < 74) {
            CPtrList<Rec> removed;
            Rec* got = tree.RemoveItem(index, &removed);
            if (!valid) {
                ASSERT_EQ(got, nullptr);
                ASSERT_EQ(removed.mCount, 0u);
            } else {
                std::vector<Rec*> expected;
                // Gathered before the erase below destroys the nodes.
                Model::Collect(*flat[index - 1].node, expected);
                ASSERT_EQ(got, flat[index - 1].node->rec);
                ASSERT_EQ(Records(removed), expected) << "step " << step;
                removedRecords += int(expected.size());
                flat[index - 1].siblings->erase(flat[index - 1].siblings->begin() + flat[index - 1].at);
                model.Removed(count - Uint32(expected.size()));
            }
        } else if (op < 79) {
            CPtrList<Rec> removed;
            // Any existing entry gives true, even one without children.
            ASSERT_EQ(tree.RemoveChildTree(index, &removed), valid);
            if (valid) {
                std::vector<Rec*> expected;
                for (const Node& child : flat[index - 1].node->children)
                    Model::Collect(child, expected);
                ASSERT_EQ(Records(removed), expected) << "step " << step;
                removedRecords += int(expected.size());
                flat[index - 1].node->children.clear();
                if (!expected.empty())
                    model.Removed(count - Uint32(expected.size()));
            }
        } else if (op < 99) {
            // Two sorts in three take the random index, the others the root level.
            const Uint32 at = below(3) ? index : 0;
            tree.Sort(at, ByKey, &sortCalls);
            if (at <= count && count) {
                std::vector<Node>& siblings = at ? flat[at - 1].node->children : model.roots;
                // Equal keys keep their order here, and ExpectSame compares record by record, so
                // the tree's own sort must be stable as well.
                std::stable_sort(siblings.begin(), siblings.end(),
                                 [](const Node& a, const Node& b) { return a.rec->key < b.rec->key; });
            }
        } else if (below(4) == 0) {
            tree.Clear();
            model.roots.clear();
            model.capacity = 0;
        }
        ExpectSame(tree, model, step);
        // Stops at the first mismatch, because later steps would only repeat it.
        if (HasFatalFailure())
            return;
    }
    // the run went through every kind of case
    EXPECT_GT(removedRecords, 1000);
    // Guards against a run that passes because its sorts had nothing to compare.
    EXPECT_GT(sortCalls, 1000u);
    EXPECT_GT(tree.GetTreeCount(), 20u);
}

} // namespace
