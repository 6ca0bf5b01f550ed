// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/JobRegistry.h"

#include <wx/intl.h>
#include <wx/log.h>

#include "gui/documents/JobTypeTable.h"
#include "main/platform.h"
#include "main/utils.h"

// The factory of each panel class the table names, defined by the panel's
// own source (QUORIN_JOB_PANEL_FACTORY); a class named by several types is
// declared once per type, which is harmless.
#define QUORIN_JOB_PANEL_FACTORY_DECLARATION(id, name, icon, category, panel) \
    JobPanel* create##panel(wxWindow* parent, JobPage* page);
// Expands the job type table twice, once into declarations of the panel factories and once into an
// array of rows whose positions are the type indexes used by the rest of the program. The id, name
// and icon lists walk that array, so entry n of each belongs to type n. The categories are kept
// apart as lists of ids, turned into indexes on request. Creating a panel by id first looks up the
// index, then calls the row's factory.
QUORIN_JOB_TYPES(QUORIN_JOB_PANEL_FACTORY_DECLARATION)
#undef QUORIN_JOB_PANEL_FACTORY_DECLARATION

namespace {

// The field order must match the braces in QUORIN_JOB_TYPE_ROW, since the rows are filled by
// position.
struct JobTypeRow
{
    const char* id;
    const char* name;
    const char* icon;
    JobPanel* (*create)(wxWindow* parent, JobPage* page);
};

// The table's category column is dropped here: grouping and order come from categoryTypeIds.
#define QUORIN_JOB_TYPE_ROW(id, name, icon, category, panel) {id, name, icon, &create##panel},

const JobTypeRow rows[] = {QUORIN_JOB_TYPES(QUORIN_JOB_TYPE_ROW)};

#undef QUORIN_JOB_TYPE_ROW

// The range checks below compare an index with jobTypeCount, so this equality is what keeps
// rows[index] inside the array.
static_assert(sizeof(rows) / sizeof(rows[0]) == jobTypeCount, "the registry holds every job type");

// In the same order as the outer list of categoryTypeIds; jobCategoryColumns refers to both by
// position.
const char* const categoryNames[] = {"Sizing",      "Rotation",    "Graphics and Effects",
                                     "Restoration", "Enhancement", "File Handling"};

// Display order inside each category, which is not registry order.
const std::vector<std::vector<const char*>>& categoryTypeIds()
{
    // Built once, at the first call. A type left out here appears in no category, even though the
    // registry can create it.
    static const std::vector<std::vector<const char*>> ids = {
        {"resize", "canvas", "crop", "aspectCrop", "multiCropAuto", "trim", "trimAuto", "skew"},
        {"flip", "mirror", "rotate", "rotateAuto", "orientAuto"},
        {"image", "text", "vignette", "photoFilter", "blur", "posterize", "colorReplace", "negate", "sepia",
         "charcoal", "oilPaint", "emboss", "solarize", "pixelate", "noise"},
        {"denoise", "denoiseAuto", "sharpen", "sharpenAuto", "infraredClean", "fixNegative"},
        {"contrastAuto", "colorAuto", "gammaAuto", "levels", "colorBalance", "brightnessContrast", "hueSaturation",
         "temperature", "temperatureTint", "exposure", "vibrance", "grayscale", "colorize", "decolorize",
         "decolorizeAuto"},
        {"output", "move", "delete", "strip"},
    };
    return ids;
}

std::vector<std::string> iconPaths(const std::string& folder)
{
    std::vector<std::string> paths;
    for (const JobTypeRow& row : rows) {
        // Checked here rather than by resourcePath's check, which ends the
        // program: a missing icon only costs its picture.
        const std::string path = resourcePath(folder + row.icon, false);
        if (!isRegularFile(path)) {
            wxLogError("Invalid resource");
        }
        // Added for a missing file too, so that a path's position stays equal to its type index.
        paths.push_back(path);
    }
    return paths;
}

} // namespace

std::vector<std::string> jobTypeIds()
{
    std::vector<std::string> ids;
    for (const JobTypeRow& row : rows) {
        ids.push_back(row.id);
    }
    return ids;
}

std::vector<wxString> jobTypeNames()
{
    std::vector<wxString> names;
    for (const JobTypeRow& row : rows) {
        names.push_back(wxGetTranslation(row.name));
    }
    return names;
}

wxString jobTypeName(JobTypeIndex index)
{
    return index >= 0 && index < jobTypeCount ? wxGetTranslation(rows[index].name) : wxString();
}

std::vector<std::string> jobTypeIcons24()
{
    return iconPaths("bitmaps/jobs-24/");
}

std::vector<std::string> jobTypeIcons32()
{
    return iconPaths("bitmaps/jobs-32/");
}

std::vector<wxString> jobCategoryNames()
{
    std::vector<wxString> names;
    for (const char* name : categoryNames) {
        names.push_back(wxGetTranslation(name));
    }
    return names;
}

std::vector<std::vector<JobTypeIndex>> jobCategoryTypes()
{
    std::vector<std::vector<JobTypeIndex>> categories;
    for (const std::vector<const char*>& ids : categoryTypeIds()) {
        std::vector<JobTypeIndex> types;
        for (const char* id : ids) {
            types.push_back(findJobType(id));
        }
        categories.push_back(types);
    }
    return categories;
}

std::vector<std::vector<int>> jobCategoryColumns()
{
    // Positions in categoryNames: Sizing, Rotation and Graphics and Effects in the first column,
    // the other three in the second. A new category needs its number added here.
    return {{0, 1, 2}, {3, 4, 5}};
}

JobPanel* createJobPanel(const std::string& typeId, wxWindow* parent, JobPage* page)
{
    return createJobPanel(findJobType(typeId), parent, page);
}

JobPanel* createJobPanel(JobTypeIndex index, wxWindow* parent, JobPage* page)
{
    // The range check comes before the call, so an index such as -1 gives null without touching
    // the array.
    return index >= 0 && index < jobTypeCount ? rows[index].create(parent, page) : nullptr;
}
