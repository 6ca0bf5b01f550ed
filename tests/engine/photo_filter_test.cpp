// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "processors/photo_filter.h"
#include "support/colour_fixtures.h"
#include "support/fixtures.h"

// Runs the photo filter once per table row on a fresh copy of the same small gradient, then
// compares the result with the untouched input and the logged reports with the row. Filters 4 and
// -1 must leave the picture as it was, yet still give the status text and no error.
TEST(PhotoFilter, EachLookReportsItsStatusAndChangesWhatItShould)
{
    const struct
    {
        int filter;
        bool changes;
        // Holds for an unchanged picture too; only filter 1 pairs it with a change, which must
        // then lie outside blue.
        bool blueKept;
        // Whether the look reports progress before the run's own last reports.
        bool stepsReported;
    } cases[] = {
        {0, true, false, true}, {1, true, true, false}, {2, true, false, true},
        {3, true, false, true}, {4, false, true, false}, {-1, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "filter " << c.filter);
        const Magick::Image input = gradientImage(16, 12);
        Image image(input);
        PhotoFilterProcessor processor;
        processor.filter = c.filter;
        TextLog log;
        processor.setCallback(&TextLog::record, &log);
        processor.run(&image);
        EXPECT_EQ(processor.errorText(), "");
        EXPECT_EQ(log.texts(), std::vector<std::string>{"Applying photo filter"});
        // A difference of exactly 1.0 or less still counts as unchanged.
        EXPECT_EQ(maxChannelDifference(image.magick(), input) > 1.0, c.changes);

        bool blueKept = true;
        for (size_t y = 0; y < input.rows(); ++y) {
            const std::vector<Rgba> before = rowPixels(input, y);
            const std::vector<Rgba> after = rowPixels(image.magick(), y);
            for (size_t x = 0; x < before.size(); ++x) {
                // One pixel whose blue moves by 0.01 or more settles the whole picture as false.
                blueKept = blueKept && std::abs(after[x].blue - before[x].blue) < 0.01;
            }
        }
        EXPECT_EQ(blueKept, c.blueKept);

        // Processor::run ends every run with 0.99 and 1.0.
        const std::vector<double> fractions = log.fractions();
        // Both bounds are strict, so reports of 0.99 and 1.0 alone give false, while 0.5 before
        // them gives true.
        const bool stepsReported =
            std::any_of(fractions.begin(), fractions.end(), [](double f) { return f > 0.0 && f < 0.99; });
        EXPECT_EQ(stepsReported, c.stepsReported);
    }
}
