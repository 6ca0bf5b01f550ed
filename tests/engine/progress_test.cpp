// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "main/processor.h"
#include "main/progress.h"
#include "support/fixtures.h"

namespace {

// A root that records every value passed up to it.
class RecordingProgress : public Progress
{
public:
    // Records the values as they are passed, not as they are kept: after 1.7 the list holds 1.7
    // while value() is 1.0.
    void update(double value, const std::string& text) override
    {
        // The base goes first, so an update that throws is not recorded.
        Progress::update(value, text);
        values.push_back(value);
        texts.push_back(text);
    }
    std::vector<double> values;
    std::vector<std::string> texts;
};

} // namespace

TEST(Progress, ValuesOnlyGrowAndAreClamped)
{
    RecordingProgress root;
    root.update(0.3, "");
    root.update(0.2, "");
    root.update(0.5, "");
    EXPECT_DOUBLE_EQ(root.value(), 0.5);
    root.update(1.7, "");
    EXPECT_DOUBLE_EQ(root.value(), 1.0);
    // Neither a negative value nor NaN may move the progress; NaN needs its own check because each
    // ordered comparison with it is false.
    root.update(-0.1, "");
    root.update(std::numeric_limits<double>::quiet_NaN(), "");
    EXPECT_DOUBLE_EQ(root.value(), 1.0);
}

TEST(Progress, EqualValueIsPassedUpAgainAndLowerIsNot)
{
    RecordingProgress root;
    Progress child(&root, 1.0, "");
    child.update(0.4, "");
    child.update(0.4, "");
    child.update(0.2, "");
    // One report at creation, then the two equal updates.
    EXPECT_EQ(root.values, (std::vector<double>{0.0, 0.4, 0.4}));
}

TEST(Progress, ChildMapsIntoItsSpan)
{
    // A child's value is mapped to parentValue + (max - parentValue) * childValue. In the first
    // case that is 0.4 + 0.4 * 0.5 = 0.6.
    struct Case
    {
        double parentValue;
        double max;
        double childValue;
        double expected;
    };
    const Case cases[] = {
        {0.4, 0.8, 0.5, 0.6},
        {0.5, 0.2, 0.7, 0.5},  // a maximum below the parent's value gives an empty span
        {0.0, 1.0, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        RecordingProgress root;
        root.update(c.parentValue, "");
        Progress child(&root, c.max, "");
        child.update(c.childValue, "");
        EXPECT_DOUBLE_EQ(root.values.back(), c.expected) << c.parentValue << " " << c.max;
    }
}

TEST(Progress, ChildReportsItsTextAtCreation)
{
    RecordingProgress root;
    root.update(0.25, "");
    Progress child(&root, 0.5, "Cropping image");
    EXPECT_EQ(root.texts.back(), "Cropping image");
    // A new child stands at 0, which maps to the parent's present value, so its text is shown
    // without moving the progress.
    EXPECT_DOUBLE_EQ(root.values.back(), 0.25);
}

TEST(Progress, StepTotalIgnoresPassedValues)
{
    Progress root;
    // From here each update counts as one step of four, whatever value it passes: 0.0 as the
    // second still gives 0.5.
    root.setStepTotal(4);
    const double passed[] = {0.9, 0.0, 0.1, 0.5};
    const double expected[] = {0.25, 0.5, 0.75, 1.0};
    for (int i = 0; i < 4; ++i) {
        root.update(passed[i], "");
        EXPECT_DOUBLE_EQ(root.value(), expected[i]);
    }
}

TEST(Progress, MaximumOutsideZeroToOneIsRejected)
{
    Progress root;
    EXPECT_THROW(Progress(&root, 1.2, ""), std::invalid_argument);
    EXPECT_THROW(Progress(&root, -0.1, ""), std::invalid_argument);
}

TEST(Progress, AdvanceUpdatesThenStartsTheNextChild)
{
    RecordingProgress root;
    // Moves the root to 0.3 and returns a child for the span from 0.3 to 0.6. Each of the two
    // reports the text once, so handing the child back must add no report.
    Progress next = root.advance(0.3, 0.6, "t");
    EXPECT_DOUBLE_EQ(root.value(), 0.3);
    ASSERT_EQ(root.texts.size(), 2u);
    EXPECT_EQ(root.texts[0], "t");
    EXPECT_EQ(root.texts[1], "t");
    next.update(0.5, "");
    // Half of the child's span: 0.3 + 0.3 * 0.5 = 0.45.
    EXPECT_DOUBLE_EQ(root.value(), 0.45);
}

TEST(Progress, UpdateAfterAnAbortThrowsTheAbort)
{
    // Updates a child of its progress before and after asking for an abort.
    class AbortingHalfWay : public Processor
    {
    public:
        bool reachedAbort = false;
        bool abortThrown = false;
        void process(Image*) override
        {
            Progress step(m_progress, 0.5, "");
            step.update(0.5, "");
            // Shows that the update before the abort went through, so the later throw comes from
            // the abort alone.
            reachedAbort = true;
            abort();
            try {
                step.update(1.0, "");
            } catch (const ProcessorAbortException&) {
                abortThrown = true;
                // Passed on so that run() sees the abort; swallowed here, it would let process()
                // return as if the work were done.
                throw;
            }
        }
    };
    Image image(gradientImage(4, 4));
    AbortingHalfWay p;
    p.run(&image);
    EXPECT_TRUE(p.reachedAbort);
    EXPECT_TRUE(p.abortThrown);
    EXPECT_TRUE(p.isAborted());
    EXPECT_TRUE(p.errorText().empty());
}

TEST(ProgressStage, IsCurrentWhileItLivesAndItsEndRestoresTheParent)
{
    RecordingProgress root;
    root.update(0.2, "");
    // The stage takes this pointer by reference and turns it to its child, so code that reports
    // through it need not know which stage is open.
    Progress* current = &root;
    {
        ProgressStage stage(current, 0.6, "Cropping image");
        EXPECT_NE(current, &root);
        EXPECT_EQ(root.texts.back(), "Cropping image");
        current->update(0.5, "");
        // Half of the span from 0.2 to 0.6.
        EXPECT_DOUBLE_EQ(root.value(), 0.4);
        {
            // Its parent is the outer stage's child, now at 0.5, so it covers that child's second
            // half.
            ProgressStage inner(current, 1.0, "");
            current->update(1.0, "");
        }
        // The inner stage filled the rest of the outer one.
        EXPECT_DOUBLE_EQ(root.value(), 0.6);
        EXPECT_EQ(current->value(), 1.0);
        // The next child goes on from the parent's value, not from 0.2.
        stage.next(1.0);
        current->update(0.5, "");
        // From 0.6 half of the remaining 0.4 gives 0.8; counted from 0.2 it would be 0.6.
        EXPECT_DOUBLE_EQ(root.value(), 0.8);
    }
    EXPECT_EQ(current, &root);
}

TEST(ProgressStage, EndByAnExceptionRestoresTheParent)
{
    Progress root;
    Progress* current = &root;
    try {
        ProgressStage stage(current, 0.5, "");
        // Unwinding destroys the inner stage before the outer one, so the pointer goes back one
        // level at a time and does not end on a destroyed child.
        ProgressStage inner(current, 1.0, "");
        throw ProcessorAbortException();
    } catch (const ProcessorAbortException&) {
    }
    EXPECT_EQ(current, &root);
}

TEST(ProgressStage, StageWithoutAChildReportsNothingUntilItsFirstNext)
{
    RecordingProgress root;
    Progress* current = &root;
    {
        // Without a maximum there is no child yet, so the pointer stays at the root.
        ProgressStage stage(current);
        EXPECT_EQ(current, &root);
        EXPECT_TRUE(root.values.empty());
        // The first next() makes the child, here for the span from 0 to 0.5, and reports its text.
        stage.next(0.5, "Outputting image");
        EXPECT_NE(current, &root);
        EXPECT_EQ(root.texts, (std::vector<std::string>{"Outputting image"}));
        current->update(1.0, "");
        EXPECT_DOUBLE_EQ(root.value(), 0.5);
    }
    EXPECT_EQ(current, &root);
}
