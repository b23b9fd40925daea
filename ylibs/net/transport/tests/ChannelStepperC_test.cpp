// An owner's step asked for during a transport step runs once, when that
// step is over, and a step it asks for in the next turn; what it leaves, or
// a step that cannot run, sets the event; a detached stepper does nothing.

#include <gtest/gtest.h>

#include <memory>

#include "net/transport/ChannelStepperC.h"
#include "net/transport/DeferredStepsC.h"

namespace {

struct Counts {
    int steps = 0;
    int signals = 0;
};

std::shared_ptr<ChannelStepperC> MakeStepper(Counts& counts, bool takesAll) {
    auto stepper = std::make_shared<ChannelStepperC>([&counts] { ++counts.signals; });
    stepper->SetStep([&counts, takesAll] {
        ++counts.steps;
        return takesAll;
    });
    return stepper;
}

TEST(DeferredStepsTest, AStepAskedForTwiceRunsOnceWhenTheTransportStepEnds) {
    Counts counts;
    auto stepper = MakeStepper(counts, true);
    {
        DeferredStepsC scope;
        EXPECT_TRUE(DeferredStepsC::Defer(stepper));
        EXPECT_TRUE(DeferredStepsC::Defer(stepper));
        EXPECT_EQ(counts.steps, 0) << "nothing runs inside the transport's step";
    }
    EXPECT_EQ(counts.steps, 1);
    EXPECT_EQ(counts.signals, 0);
    EXPECT_FALSE(DeferredStepsC::Defer(stepper)) << "outside a transport step the caller signals itself";
}

TEST(DeferredStepsTest, AnInnerScopeLeavesTheStepsToTheOuterOne) {
    Counts counts;
    auto stepper = MakeStepper(counts, true);
    {
        DeferredStepsC outer;
        {
            DeferredStepsC inner;
            DeferredStepsC::Defer(stepper);
        }
        EXPECT_EQ(counts.steps, 0);
    }
    EXPECT_EQ(counts.steps, 1);
}

// A link's step feeds the channel of the calls above it, whose step then
// runs; what that one sends may bring the link's step back.
TEST(DeferredStepsTest, AStepAskedForByADeferredStepRunsInTheNextTurn) {
    Counts lower, upper;
    auto lowerStepper = std::make_shared<ChannelStepperC>([&lower] { ++lower.signals; });
    auto upperStepper = std::make_shared<ChannelStepperC>([&upper] { ++upper.signals; });
    lowerStepper->SetStep([&] {
        ++lower.steps;
        return DeferredStepsC::Defer(upperStepper);
    });
    upperStepper->SetStep([&] {
        ++upper.steps;
        return upper.steps > 1 || DeferredStepsC::Defer(lowerStepper);
    });
    {
        DeferredStepsC scope;
        DeferredStepsC::Defer(lowerStepper);
    }
    EXPECT_EQ(lower.steps, 2);
    EXPECT_EQ(upper.steps, 2);
    EXPECT_EQ(lower.signals + upper.signals, 0);
    EXPECT_FALSE(DeferredStepsC::Defer(lowerStepper)) << "the transport step is over once every turn has run";
}

TEST(ChannelStepperTest, TheEventIsSetUnlessTheStepTookEverything) {
    struct Case {
        const char* name;
        bool withStep;
        bool takesAll;
        int signals;
    };
    for (const Case& c : {Case{"took everything", true, true, 0}, Case{"left events", true, false, 1},
                          Case{"no step", false, false, 1}}) {
        SCOPED_TRACE(c.name);
        Counts counts;
        auto stepper = MakeStepper(counts, c.takesAll);
        if (!c.withStep) stepper->SetStep(nullptr);
        stepper->Run();
        EXPECT_EQ(counts.signals, c.signals);
    }
}

TEST(ChannelStepperTest, ADetachedStepperRunsAndSignalsNothing) {
    Counts counts;
    auto stepper = MakeStepper(counts, false);
    {
        DeferredStepsC scope;
        DeferredStepsC::Defer(stepper);
        stepper->Detach();  // the channel went during the transport's step
    }
    EXPECT_EQ(counts.steps, 0);
    EXPECT_EQ(counts.signals, 0);
}

}  // namespace
