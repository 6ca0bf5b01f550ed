// SPDX-License-Identifier: GPL-3.0-or-later
// The type-id lookup on its own, without the panels, so that the file readers
// can be built apart from the windows.
#include "gui/documents/JobTypeIds.h"

#include "gui/documents/JobTypeTable.h"

namespace {

#define QUORIN_JOB_TYPE_ID(id, name, icon, category, panel) id,
const char* const ids[] = {QUORIN_JOB_TYPES(QUORIN_JOB_TYPE_ID)};
#undef QUORIN_JOB_TYPE_ID
static_assert(sizeof(ids) / sizeof(ids[0]) == jobTypeCount, "every job type has its id");

} // namespace

std::string jobTypeId(JobTypeIndex index)
{
    return index >= 0 && index < jobTypeCount ? ids[index] : std::string();
}

JobTypeIndex findJobType(const std::string& typeId)
{
    for (JobTypeIndex i = 0; i < jobTypeCount; ++i) {
        if (typeId == ids[i]) {
            return i;
        }
    }
    return -1;
}
