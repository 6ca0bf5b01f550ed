// SPDX-License-Identifier: GPL-3.0-or-later
// The input column of a run's list as the user reads it: a path too long
// for the column still shows its file's name, and the whole path is the
// row's tooltip.
#include <string>

#include <gtest/gtest.h>
#include <wx/dataview.h>
#include <wx/uiaction.h>
#include <wx/windowptr.h>

#include "gui/run/ProcessDialog.h"
#include "support/gui_wait.h"
#include "support/run_support.h"

namespace {

// The count of pixels in which two pictures of the same size differ.
size_t differingPixels(const wxImage& a, const wxImage& b)
{
    size_t count = 0;
    const size_t n = static_cast<size_t>(a.GetWidth()) * static_cast<size_t>(a.GetHeight());
    for (size_t i = 0; i < 3 * n; i += 3) {
        count += a.GetData()[i] != b.GetData()[i] || a.GetData()[i + 1] != b.GetData()[i + 1] ||
                         a.GetData()[i + 2] != b.GetData()[i + 2]
                     ? 1
                     : 0;
    }
    return count;
}

} // namespace

// Two rows whose paths differ only in the first letter of the name, in a
// folder far longer than the column: the cells must not look the same.
TEST(RunList, ALongFolderLeavesTheFileNameInSightAndThePathInTheTooltip)
{
    const std::string folder = "/photos/" + std::string(150, 'f') + "/";
    const std::string first = folder + "1-holiday-at-the-sea.png";
    const std::string second = folder + "2-holiday-at-the-sea.png";
    RunInputs inputs(0);
    inputs.add(first, {});
    inputs.add(second, {});
    wxWindowPtr<ProcessDialog> dialog(new ProcessDialog(nullptr, JobListWriter(), "Process", inputs.managers()));
    dialog->Show();
    pumpEvents(200);
    wxDataViewListCtrl* list = findChild<wxDataViewListCtrl>(dialog.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetTextValue(0, InputColumn), first);

    wxDataViewColumn* column = list->GetColumn(InputColumn);
    // A cell's place on the screen.
    auto cell = [&](int row) {
        wxRect rect = list->GetItemRect(list->RowToItem(row), column);
        rect.SetPosition(list->GetMainWindow()->ClientToScreen(rect.GetPosition()));
        return rect;
    };
    // Rows alike but for their text: none selected.
    list->UnselectAll();
    grabWindow(dialog.get());
    const wxImage cells[2] = {grabScreen(cell(0)), grabScreen(cell(1))};
    for (const wxImage& shown : cells) {
        EXPECT_GT(pictureStatistics(shown).colours, 4u) << "text in the cell";
    }
    EXPECT_GT(differingPixels(cells[0], cells[1]), 10u) << "the names are cut off";

    // The pointer over a row gives that row's path as the tooltip.
    wxUIActionSimulator pointer;
    for (int row = 0; row < 2; ++row) {
        const wxRect rect = cell(row);
        pointer.MouseMove(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
        const wxString path = fromUtf8(row == 0 ? first : second);
        EXPECT_TRUE(pumpUntil([&] { return list->GetMainWindow()->GetToolTipText() == path; }, 5000)) << row;
    }
    // Out of the way of the windows of later tests (a corner no window takes).
    pointer.MouseMove(wxPoint(wxGetDisplaySize().x - 1, wxGetDisplaySize().y - 1));
    dialog->Destroy();
}
