/*
 * Tests the exception base class and the shared pointer. Copies of an exception share their text
 * buffers but own separate copies of the cause chain, so each test changes or destroys one object
 * and looks at what the others still hold. TestErrorC carries an id that makes a chain readable as
 * a list of numbers, and CountingDeleterC counts deletions, so that one too early, missing or
 * repeated shows up.
 */
#include "foundation/ExceptionC.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

class TestErrorC : public ExceptionC {
public:
    TestErrorC(int id, const char* where, const char* detail) : ExceptionC(where, detail), id_(id) {}
    // Copies as the derived type, so the id survives; IdOf relies on that when it casts a cause in
    // a chain.
    ExceptionC* Clone() const override { return new TestErrorC(*this); }
    const char* Message() const override { return "test error"; }
    int Id() const { return id_; }

private:
    int id_;
};

// The cast is unchecked: it holds because each exception put in a chain here is a TestErrorC.
int IdOf(const ExceptionC* e) { return static_cast<const TestErrorC*>(e)->Id(); }

// Ids of e's causes, nearest first.
std::vector<int> Chain(const ExceptionC& e) {
    std::vector<int> ids;
    for (const ExceptionC* c = e.Cause(); c != nullptr; c = c->Cause()) ids.push_back(IdOf(c));
    return ids;
}

// Must outlive the pointers that use it, which is why the tests declare it outside the block
// holding them.
struct CountingDeleterC : DeleterC {
    std::atomic<int> deleted{0};
    void Delete(void* object) override {
        delete static_cast<int*>(object);
        ++deleted;
    }
};

}  // namespace

TEST(ExceptionC, CopiesShareTheirTextsUntilTheLastGoes) {
    auto* original = new TestErrorC(1, "YRegex::Init", "missing )");
    TestErrorC copy(*original);
    TestErrorC assigned(2, "other", nullptr);
    assigned = *original;
    // Both sides are const char*, so this compares addresses, not characters.
    EXPECT_EQ(copy.Where(), original->Where());  // one shared text, not a copy
    EXPECT_EQ(assigned.Detail(), original->Detail());
    delete original;
    EXPECT_STREQ(copy.Where(), "YRegex::Init");
    EXPECT_STREQ(assigned.Detail(), "missing )");
}

TEST(ExceptionC, NullTextsAreEmpty) {
    TestErrorC e(1, nullptr, nullptr);
    EXPECT_STREQ(e.Where(), "");
    EXPECT_STREQ(e.Detail(), "");
    EXPECT_EQ(e.Cause(), nullptr);
}

TEST(ExceptionC, SetCauseCopiesTheWholeChain) {
    TestErrorC top(1, "top", nullptr);
    {
        TestErrorC middle(2, "middle", nullptr);
        TestErrorC bottom(3, "bottom", "root cause");
        // bottom is attached first because SetCause copies the chain as it stands; the other way
        // round, top would hold only 2.
        middle.SetCause(&bottom);
        top.SetCause(&middle);
    }
    EXPECT_EQ(Chain(top), (std::vector<int>{2, 3}));
    EXPECT_STREQ(top.Cause()->Cause()->Detail(), "root cause");

    TestErrorC copy(top);
    EXPECT_NE(copy.Cause(), top.Cause());  // owned copies
    EXPECT_EQ(Chain(copy), (std::vector<int>{2, 3}));

    // The argument lives inside the chain being replaced, so it has to be copied before that chain
    // is freed: 2, 3 becomes 3.
    top.SetCause(top.Cause()->Cause());  // a cause out of its own chain
    EXPECT_EQ(Chain(top), (std::vector<int>{3}));
    top.SetCause(nullptr);
    EXPECT_EQ(top.Cause(), nullptr);

    copy = copy;
    EXPECT_EQ(Chain(copy), (std::vector<int>{2, 3}));
    // top has no cause by now, so the assignment must also drop the 2, 3 that copy held.
    copy = top;
    EXPECT_EQ(Chain(copy), std::vector<int>{});
}

TEST(SharedPtrC, TheLastHolderDeletesOnce) {
    CountingDeleterC deleter;
    {
        SharedPtrC<int> a(new int(5), &deleter);
        SharedPtrC<int> b(a);
        SharedPtrC<int> c;
        c = b;
        c = c;
        b = a;  // already sharing
        EXPECT_EQ(*c.Get(), 5);
        a.Release();
        EXPECT_EQ(a.Get(), nullptr);
        b.Release();
        // c still holds the int; the block's end releases it as the last holder.
        EXPECT_EQ(deleter.deleted, 0);
    }
    EXPECT_EQ(deleter.deleted, 1);
}

TEST(SharedPtrC, CopiesOnManyThreads) {
    CountingDeleterC deleter;
    {
        SharedPtrC<int> shared(new int(7), &deleter);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&shared] {
                for (int i = 0; i < 2000; ++i) {
                    // Each pass adds two holders and drops them again, 16000 in all over four
                    // threads. A lost count would delete the int early, while shared still holds
                    // it, or not at all.
                    SharedPtrC<int> copy(shared);
                    SharedPtrC<int> other;
                    other = copy;
                }
            });
        }
        for (auto& thread : threads) thread.join();
        EXPECT_EQ(deleter.deleted, 0);
    }
    EXPECT_EQ(deleter.deleted, 1);
}

TEST(SharedPtrC, DefaultDeleterFreesStrings) {
    SharedPtrC<StringC> text(new StringC("kept"));
    SharedPtrC<StringC> copy(text);
    text.Release();
    EXPECT_STREQ(copy.Get()->CStr(), "kept");  // leak and use-after-free checks run under the sanitizers
}

TEST(ExceptionC, FullTextJoinsTheChainOfCauses) {
    struct Case { const char* where; const char* detail; const char* text; };
    // The where text follows an @ and the detail stands in brackets; a null or empty part drops
    // out together with its mark.
    const Case cases[] = {
        {"W", "D", "test error@W[D]"},
        {"", "", "test error"},
        {nullptr, nullptr, "test error"},
        {"W", nullptr, "test error@W"},
        {nullptr, "D", "test error[D]"},
    };
    for (const auto& c : cases) {
        TestErrorC e(1, c.where, c.detail);
        EXPECT_STREQ(e.FullText(), c.text);
        EXPECT_STREQ(ExceptionText(&e), c.text);
    }
    TestErrorC top(1, "open", nullptr), middle(2, nullptr, "no file"), bottom(3, "stat", "ENOENT");
    middle.SetCause(&bottom);
    top.SetCause(&middle);
    EXPECT_STREQ(top.FullText(), "test error@open -> test error[no file] -> test error@stat[ENOENT]");
    EXPECT_STREQ(ExceptionText(nullptr), "");
}
