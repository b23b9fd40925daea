/*
 * Exercises a sparse array that owns separately allocated elements and finds them through pages of
 * 128 slots. At with true makes a missing element, Adopt takes in one made elsewhere, Remove
 * deletes one, and Release gives one back to the caller. The tests follow Count, HighestUsed and
 * PageCount through these calls and compare pointers to show that elements never move. Ownership
 * is checked with static counters in the element types; these outlive a single test, so each test
 * has to balance or reset them.
 */
#include "foundation/PagedArrayC.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "foundation/StringC.h"

namespace {

// Only the default constructor raises alive while the destructor lowers it, so the count holds as
// long as no Counted is copied.
struct Counted {
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() { --alive; }
    int value = 0;
};

}  // namespace

TEST(PagedArrayC, SetHighIndexInEmptyArray) {
    PagedArrayC<int> a;
    EXPECT_EQ(a.HighestUsed(), -1);
    EXPECT_EQ(a.At(300), nullptr);  // a read makes the pages but no element
    int* e = a.At(300, true);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(*e, 0);
    // Index 300 lies in page 300 / 128 = 2, so pages 0 to 2 must exist: three pages for one
    // element.
    EXPECT_EQ(a.PageCount(), 3);
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(a.HighestUsed(), 300);
    EXPECT_EQ(a.NextUsed(-1), 300);
    // Get works on a const array and answers null alike for an empty slot, an index past the last
    // page and a negative index.
    const PagedArrayC<int>& read = a;
    EXPECT_EQ(read.Get(300), e);
    EXPECT_EQ(read.Get(299), nullptr);
    EXPECT_EQ(read.Get(100000), nullptr);
    EXPECT_EQ(read.Get(-1), nullptr);
    EXPECT_EQ(a.At(300, true), e);  // an existing element is returned, not replaced
    EXPECT_EQ(a.Count(), 1);
    EXPECT_TRUE(a.Remove(300));
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.HighestUsed(), -1);
    EXPECT_EQ(a.NextUsed(-1), -1);
}

TEST(PagedArrayC, RemovingNothingChangesNothing) {
    PagedArrayC<int> a;
    *a.At(5, true) = 1;
    struct Case { int index; };
    // Empty slots on both sides of the element, an index past the only page, and a negative one.
    // PageCount staying at 1 shows that Remove, unlike At, makes no pages to reach index 100000.
    for (Case c : {Case{4}, Case{6}, Case{100000}, Case{-1}}) {
        EXPECT_FALSE(a.Remove(c.index)) << c.index;
        EXPECT_EQ(a.Count(), 1);
        EXPECT_EQ(a.HighestUsed(), 5);
        EXPECT_EQ(a.PageCount(), 1);
    }
}

TEST(PagedArrayC, UsedIndexScans) {
    PagedArrayC<int> a;
    a.At(3, true);
    a.At(7, true);
    struct Case { int from, next, prev; };
    // Both scans leave out the start index itself: from 3 the next is 7 and there is no previous.
    // A start of -1 means before the first slot for NextUsed but past the last for PrevUsed, which
    // then gives 7. A start beyond the pages, 500, is allowed.
    const Case cases[] = {
        {-1, 3, 7}, {0, 3, -1}, {3, 7, -1}, {5, 7, 3}, {7, -1, 3}, {500, -1, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(a.NextUsed(c.from), c.next) << c.from;
        EXPECT_EQ(a.PrevUsed(c.from), c.prev) << c.from;
    }
}

TEST(PagedArrayC, HighestDropsToNextUsedBelow) {
    PagedArrayC<int> a;
    for (int i : {2, 130, 400}) a.At(i, true);
    // 400 is in page 3 and 130 in page 1, so the search downwards has to pass the empty page 2.
    EXPECT_TRUE(a.Remove(400));
    EXPECT_EQ(a.HighestUsed(), 130);
    EXPECT_TRUE(a.Remove(2));
    EXPECT_EQ(a.HighestUsed(), 130);
    EXPECT_TRUE(a.Remove(130));
    EXPECT_EQ(a.HighestUsed(), -1);
}

TEST(PagedArrayC, ElementsStayInPlaceWhenTableGrows) {
    PagedArrayC<StringC> a;
    StringC* first = a.At(0, true);
    *first = "kept";
    // 5000 / 128 = 39, so the table grows from 1 page to 40 while the pointer to element 0 must
    // stay valid.
    a.At(5000, true);
    EXPECT_EQ(a.At(0), first);
    EXPECT_TRUE(*a.At(0) == "kept");
    EXPECT_TRUE(a.Grow(2));
    // Growing by 0 reports false and adds nothing, so the count below is 40 + 2 = 42.
    EXPECT_FALSE(a.Grow(0));
    EXPECT_EQ(a.PageCount(), 5000 / 128 + 1 + 2);
}

TEST(PagedArrayC, OwnsItsElements) {
    {
        PagedArrayC<Counted> a;
        a.At(1, true);
        a.At(200, true);
        a.At(201, true);
        EXPECT_EQ(Counted::alive, 3);
        a.Remove(200);
        EXPECT_EQ(Counted::alive, 2);
    }
    // Remove deleted one element at once; the other two go with the array.
    EXPECT_EQ(Counted::alive, 0);
}

TEST(PagedArrayC, ReleaseHandsTheElementOver) {
    Counted* kept = nullptr;
    {
        PagedArrayC<Counted> a;
        a.At(3, true);
        a.At(300, true)->value = 7;
        kept = a.Release(300);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->value, 7);
        EXPECT_EQ(a.At(300), nullptr);
        // The slot was emptied by the first Release, so a second one finds nothing and the object
        // cannot get two owners.
        EXPECT_EQ(a.Release(300), nullptr);
        EXPECT_EQ(a.Count(), 1);
        EXPECT_EQ(a.HighestUsed(), 3);
    }
    EXPECT_EQ(Counted::alive, 1);
    // The caller now owns the element. Deleting it also brings alive back to 0, from which
    // OwnsItsElements counts.
    delete kept;
}

TEST(PagedArrayC, CopiesHoldNewElementsAtTheSameIndexes) {
    PagedArrayC<StringC> source;
    *source.At(0, true) = "zero";
    *source.At(130, true) = "far";
    *source.At(131, true) = "";
    PagedArrayC<StringC> copy(source);
    // The element at 131 holds an empty string and still counts: a slot is used because it has an
    // object, whatever its value.
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.HighestUsed(), 131);
    EXPECT_EQ(copy.NextUsed(0), 130);
    EXPECT_NE(copy.At(0), source.At(0));
    EXPECT_STREQ(copy.At(130)->CStr(), "far");
    *source.At(0) = "changed";
    EXPECT_STREQ(copy.At(0)->CStr(), "zero");

    PagedArrayC<StringC> target;
    *target.At(5, true) = "dropped";
    *target.At(900, true) = "dropped too";
    // Assignment drops what the target held, at 5 and even at 900, above the source's highest
    // index.
    target = source;
    EXPECT_EQ(target.Count(), 3);
    EXPECT_EQ(target.HighestUsed(), 131);
    EXPECT_EQ(target.At(5), nullptr);
    EXPECT_STREQ(target.At(0)->CStr(), "changed");

    // Self-assignment must keep the elements; clearing the target before copying would lose them.
    PagedArrayC<StringC>& same = target;
    target = same;
    EXPECT_EQ(target.Count(), 3);
    EXPECT_STREQ(target.At(130)->CStr(), "far");

    target = PagedArrayC<StringC>();
    EXPECT_EQ(target.Count(), 0);
    EXPECT_EQ(target.HighestUsed(), -1);
}

namespace {

struct ShapeC {
    // The array deletes its elements through a ShapeC pointer, so the destructor has to be
    // virtual.
    virtual ~ShapeC() { ++destroyed; }
    virtual int Corners() const = 0;
    static inline int destroyed = 0;
};

struct SquareC : ShapeC {
    int Corners() const override { return 4; }
};

}  // namespace

// A copy needs new elements of the same type, which an abstract class cannot supply, so copying is
// ruled out at compile time.
static_assert(!std::is_copy_constructible_v<PagedArrayC<ShapeC>>);
static_assert(std::is_copy_constructible_v<PagedArrayC<StringC>>);

TEST(PagedArrayC, AdoptTakesMadeObjectsOfAnAbstractType) {
    ShapeC::destroyed = 0;
    {
        PagedArrayC<ShapeC> shapes;
        EXPECT_EQ(shapes.At(3, true), nullptr);  // nothing can be default-made
        EXPECT_EQ(shapes.Count(), 0);
        auto* first = new SquareC;
        ASSERT_TRUE(shapes.Adopt(300, first));
        EXPECT_EQ(shapes.Count(), 1);
        EXPECT_EQ(shapes.HighestUsed(), 300);
        EXPECT_TRUE(shapes.Adopt(300, first));  // the same object again: kept, not deleted
        EXPECT_EQ(ShapeC::destroyed, 0);
        ASSERT_TRUE(shapes.Adopt(300, new SquareC));  // replaces and deletes the first
        EXPECT_EQ(ShapeC::destroyed, 1);
        EXPECT_EQ(shapes.Count(), 1);
        EXPECT_EQ(shapes.At(300)->Corners(), 4);
        ASSERT_TRUE(shapes.Adopt(7, new SquareC));
        EXPECT_EQ(shapes.NextUsed(-1), 7);
        EXPECT_EQ(shapes.NextUsed(7), 300);
        EXPECT_TRUE(shapes.Adopt(300, nullptr));  // empties the slot
        EXPECT_EQ(ShapeC::destroyed, 2);
        EXPECT_EQ(shapes.HighestUsed(), 7);
        EXPECT_TRUE(shapes.Remove(7));
        EXPECT_EQ(ShapeC::destroyed, 3);
        auto* refused = new SquareC;
        // A refused Adopt takes no ownership, so the caller still has to delete the object.
        EXPECT_FALSE(shapes.Adopt(-1, refused));
        delete refused;  // still the caller's
        ASSERT_TRUE(shapes.Adopt(1, new SquareC));
    }
    // The five are: the first one replaced at 300, its successor emptied out, the one removed from
    // 7, the refused one deleted by the test, and the one at 1 deleted with the array.
    EXPECT_EQ(ShapeC::destroyed, 5);  // the array deletes what it holds
}

TEST(PagedArrayC, FillingIndexByIndexKeepsPagesAndAddresses) {
    PagedArrayC<int> a;
    std::vector<int*> addresses;
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
        int* e = a.At(i, true);
        ASSERT_NE(e, nullptr);
        *e = i;
        if (i % 1000 == 0) addresses.push_back(e);
    }
    // Rounded up: (100000 + 127) / 128 = 782 pages, so filling in order makes no spare ones.
    // Grow(3) then gives 785.
    EXPECT_EQ(a.PageCount(), (n + PagedArrayC<int>::kPageSlots - 1) / PagedArrayC<int>::kPageSlots);
    EXPECT_EQ(a.Count(), n);
    for (size_t k = 0; k < addresses.size(); ++k) {
        EXPECT_EQ(a.At(static_cast<int>(k) * 1000), addresses[k]);
        EXPECT_EQ(*addresses[k], static_cast<int>(k) * 1000);
    }
    EXPECT_TRUE(a.Grow(3));
    EXPECT_EQ(a.PageCount(), 785);
    EXPECT_EQ(a.At(785 * 128 - 1), nullptr);  // inside the grown pages, still empty
    EXPECT_EQ(a.PageCount(), 785);
}
