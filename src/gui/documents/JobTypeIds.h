// SPDX-License-Identifier: GPL-3.0-or-later
// The job type ids as the stored files know them: the rows of the type table
// by index, without the windows that configure them.
#pragma once

#include <string>

// The row of a job type in the registry, 0 to jobTypeCount - 1.
typedef int JobTypeIndex;

const int jobTypeCount = 53;

// Empty for an index outside the registry.
std::string jobTypeId(JobTypeIndex index);
// The index of the type whose id equals the text exactly; -1 for none.
JobTypeIndex findJobType(const std::string& typeId);
