#include "foundation/PagedArrayC.h"

#include <gtest/gtest.h>

#include "foundation/StringC.h"

namespace {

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
    EXPECT_EQ(a.PageCount(), 3);
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(a.HighestUsed(), 300);
    EXPECT_EQ(a.NextUsed(-1), 300);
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
    a.At(5000, true);
    EXPECT_EQ(a.At(0), first);
    EXPECT_TRUE(*a.At(0) == "kept");
    EXPECT_TRUE(a.Grow(2));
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
    EXPECT_EQ(Counted::alive, 0);
}
