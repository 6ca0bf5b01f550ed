#include <gtest/gtest.h>

#include "main/progress.h"

TEST(Progress, ValuesOnlyGrowAndAreClamped)
{
    Progress root;
    root.update(0.3, "");
    root.update(0.2, "");
    EXPECT_DOUBLE_EQ(root.value(), 0.3);
    root.update(1.7, "");
    EXPECT_DOUBLE_EQ(root.value(), 1.0);
}
