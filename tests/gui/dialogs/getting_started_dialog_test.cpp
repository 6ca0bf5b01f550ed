// SPDX-License-Identifier: GPL-3.0-or-later
// The picture dialog shown once per key: what closing it records, and when
// it shows at all.
#include <chrono>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/config.h>
#include <wx/modalhook.h>

#include "gui/dialogs/GettingStartedDialog.h"
#include "support/run_support.h"

namespace {

// Counts the dialogs about to show and lets each show.
class ShowCount : public wxModalDialogHook
{
public:
    // Registering puts the hook in the list wxWidgets asks before each modal dialog; its base
    // class takes it out again on destruction, so the count covers one scope.
    ShowCount() { Register(); }
    int shown = 0;

protected:
    int Enter(wxDialog*) override
    {
        ++shown;
        // This value lets the dialog go on; any other would be returned as its result without
        // showing it.
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

// The scale divides the pixel size: 400 x 300 at a scale of 2.0 is 200 x 150 in logical units.
wxBitmap picture(double scale)
{
    return wxBitmap(wxImage(400, 300), -1, scale);
}

// Shows the dialog through showIfNotSeen and ends it with its button or its
// close box; the result.
int showAndClose(GettingStartedDialog& dialog, bool closeBox)
{
    // The script must be ready before the dialog is shown, because showing it blocks in a modal
    // loop. Its step waits until the dialog is modal and then closes it.
    ModalScript script({{[&] { return dialog.IsModal(); },
                         [&] {
                             if (closeBox) {
                                 dialog.Close();
                             } else {
                                 click(buttonOf(&dialog, wxID_OK));
                             }
                         }}},
                       [&]() -> wxDialog* { return &dialog; });
    return dialog.showIfNotSeen();
}

} // namespace

TEST(GettingStartedDialog, ClosingRecordsTheKeyAsSeenWhicheverWayItIsClosed)
{
    const struct
    {
        bool closeBox;
        int result;
    } cases[] = {{false, wxID_OK}, {true, wxID_CANCEL}};
    for (const auto& c : cases) {
        ShowCount count;
        GettingStartedDialog dialog(nullptr, "Welcome", "Start", picture(1.0), "test");
        EXPECT_EQ(dialog.getSeenConfigKey(), "/GettingStartedDialog/Seen/test");
        // A key left over from an earlier run would keep the dialog from showing at all.
        wxConfigBase::Get()->DeleteEntry(dialog.getSeenConfigKey());

        EXPECT_EQ(showAndClose(dialog, c.closeBox), c.result) << c.closeBox;
        EXPECT_EQ(wxConfigBase::Get()->ReadLong(dialog.getSeenConfigKey(), 0), 1) << c.closeBox;
        // The second call finds the key and returns wxID_OK without a dialog, even where the first
        // ended with wxID_CANCEL; the count of 1 below confirms it.
        EXPECT_EQ(dialog.showIfNotSeen(), wxID_OK) << c.closeBox;
        EXPECT_EQ(count.shown, 1) << c.closeBox;
    }
    wxConfigBase::Get()->DeleteEntry("/GettingStartedDialog/Seen/test");
}

TEST(GettingStartedDialog, AnyNonZeroNumberCountsAsSeen)
{
    ShowCount count;
    GettingStartedDialog dialog(nullptr, "Welcome", "Start", picture(1.0), "test");
    // The dialog itself writes 1, so 7 checks that the value is tested for being non-zero and not
    // for being equal to 1.
    wxConfigBase::Get()->Write(dialog.getSeenConfigKey(), 7L);
    EXPECT_EQ(dialog.showIfNotSeen(), wxID_OK);
    EXPECT_EQ(count.shown, 0);
    wxConfigBase::Get()->DeleteEntry(dialog.getSeenConfigKey());
}

TEST(GettingStartedDialog, WithoutAKeyItShowsEveryTimeAndRecordsNothing)
{
    ShowCount count;
    GettingStartedDialog dialog(nullptr, "Welcome", "Start", picture(1.0), "");
    showAndClose(dialog, false);
    showAndClose(dialog, true);
    // Closing it the first time, by its button, doesn't stop the second showing.
    EXPECT_EQ(count.shown, 2);
    EXPECT_FALSE(wxConfigBase::Get()->HasEntry("/GettingStartedDialog/Seen/"));
}

TEST(GettingStartedDialog, ItTakesThePicturesLogicalSizeWithTheButtonOnThePicture)
{
    GettingStartedDialog dialog(nullptr, "Welcome", "Start", picture(2.0), "test");
    // Sized by the logical 200 x 150, not by the 400 x 300 pixels; otherwise it would be twice as
    // large on a scaled display.
    EXPECT_EQ(dialog.GetClientSize(), wxSize(200, 150));
    wxButton* button = buttonOf(&dialog, wxID_OK);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetLabel(), "Start");
    // The button is a child of a window inside the dialog, which lets it lie on top of the
    // picture.
    EXPECT_NE(button->GetParent(), &dialog);
}
