// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>

#include <gtest/gtest.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include "gui/base/ThemeColours.h"
#include "gui/run/InterimProcessDialog.h"
#include "gui/run/Outputter.h"
#include "support/gui_wait.h"
#include "support/run_support.h"

using namespace std::chrono_literals;

namespace {

// The dialog as the high-quality preview runs it: two managers with their
// texts, the second taking its input from the first.
struct InterimRun
{
    // The processors and the inputs are declared ahead of the managers, so they are destroyed
    // after them. Of the two managers, after goes first, while the before it takes its input from
    // still exists.
    SlowTestProcessor slow;
    BrightnessTestProcessor brightness;
    RunInputs inputs{1};
    std::unique_ptr<ProcessorManager> before;
    std::unique_ptr<ProcessorManager> after;

    // The step count sets how long the second manager's run lasts: 5 or 1 where a test waits for
    // the end, 3000 where it has to step in while the run is still under way.
    explicit InterimRun(int slowSteps)
    {
        slow.steps = slowSteps;
        slow.setName("Slow step");
        before.reset(inputs.manager(0)->clone());
        // With no processors left, before passes its input on unchanged, which the first test
        // checks as a difference of 0.0 from the file.
        before->clearProcessors();
        before->setPreviewMode(true);
        before->setStartText("Rendering before-image...");
        before->setDoneText("");
        // Cloned only once before is set up. The input manager, the texts and the processors are
        // then set on the clone alone.
        after.reset(before->clone());
        after->setInputManager(before.get());
        after->setStartText("Rendering after-image...");
        after->setDoneText("Preparing preview dialog...");
        after->addProcessors({&brightness, &slow});
    }
    // The pointers stay owned by this struct, so a run must outlive the dialog it is given to;
    // each test declares the run first. The manager that supplies the input comes before the one
    // that uses it.
    std::vector<ProcessorManager*> managers() const { return {before.get(), after.get()}; }
};

} // namespace

TEST(InterimDialog, ARunToItsEndFillsTheGaugeShowsTheTextsAndKeepsTheResults)
{
    InterimRun run(5);
    std::unique_ptr<InterimProcessDialog> dialog(new InterimProcessDialog(nullptr, run.managers()));
    // Nothing runs until ShowModal, so the label still has its initial text here.
    EXPECT_EQ(dialog->getStatusText()->GetLabel(), "Waiting...");
    EXPECT_EQ(dialog->GetTitle(), "Loading images");
    EXPECT_EQ(dialog->ShowModal(), wxID_OK);
    EXPECT_EQ(dialog->getGauge()->GetValue(), 1000);
    EXPECT_EQ(dialog->getStatusText()->GetLabel(), "Preparing preview dialog...");
    Image* before = nullptr;
    Image* after = nullptr;
    // Fatal checks, because both pointers are dereferenced below.
    ASSERT_TRUE(run.before->result(&before, false));
    ASSERT_TRUE(run.after->result(&after, false));
    EXPECT_GT(maxChannelDifference(before->magick(), after->magick()), 10.0);
    EXPECT_EQ(maxChannelDifference(before->magick(), Magick::Image(run.inputs.manager(0)->inputPath())), 0.0);
}

TEST(InterimDialog, CancelStopsTheRunAtOnceAndEndsWithCancel)
{
    InterimRun run(3000);
    std::unique_ptr<InterimProcessDialog> dialog(new InterimProcessDialog(nullptr, run.managers()));
    wxButton* cancel = dialog->getCancelButton();
    // ShowModal blocks, so the script is prepared beforehand and acts from inside the modal loop,
    // once the second manager is running.
    ModalScript script({{[&] { return run.after->isRunning(); },
                         [&] {
                             EXPECT_TRUE(click(cancel));
                             EXPECT_FALSE(cancel->IsEnabled());
                             // The click only asks for the stop: the dialog stays modal until the
                             // run has ended, and then returns wxID_CANCEL.
                             EXPECT_TRUE(dialog->IsModal());
                         }}},
                       [&] { return dialog.get(); });
    EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
    // Without this check, a condition that never came true would leave the expectations inside the
    // script unchecked and unnoticed.
    EXPECT_TRUE(script.finished());
    Image* after = nullptr;
    EXPECT_FALSE(run.after->result(&after, false));
    EXPECT_FALSE(dialog->isRunning());
}

TEST(InterimDialog, AClosingRequestActsAsCancelAndIsIgnoredWhileTheAbortRuns)
{
    InterimRun run(3000);
    std::unique_ptr<InterimProcessDialog> dialog(new InterimProcessDialog(nullptr, run.managers()));
    ModalScript script({{[&] { return run.after->isRunning(); },
                         [&] {
                             // Close returns false when the dialog vetoes it. The first call
                             // starts the abort, seen by the disabled button; the second changes
                             // nothing.
                             EXPECT_FALSE(dialog->Close());
                             EXPECT_FALSE(dialog->getCancelButton()->IsEnabled());
                             EXPECT_FALSE(dialog->Close());
                             EXPECT_TRUE(dialog->IsModal());
                         }}},
                       [&] { return dialog.get(); });
    EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(script.finished());
}

TEST(InterimDialog, AnUnreadableInputEndsWithOkAndItsErrorAsTheStatus)
{
    InterimRun run(1);
    // The file is overwritten after the managers are set up but before the run, so the failure
    // comes up while the dialog is modal.
    writeTextFile(run.inputs.manager(0)->inputPath(), "not a picture");
    InterimProcessDialog dialog(nullptr, run.managers());
    // A failed run also ends with wxID_OK, so only result() tells a caller whether there is an
    // image.
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_TRUE(dialog.getStatusText()->GetLabel().StartsWith("Error: ")) << dialog.getStatusText()->GetLabel();
    Image* after = nullptr;
    EXPECT_FALSE(run.after->result(&after, false));
}

// Each text the dialog shows for the high-quality preview stands whole
// beside the Cancel button, as the same text alone shows it; a text longer
// than the row ends in "..." and is whole in the tooltip.
TEST(InterimDialog, EveryStatusTextShowsWholeBesideTheCancelButton)
{
    const wxString texts[] = {"Waiting...", "Rendering before-image...", "Rendering after-image...",
                              "Preparing preview dialog..."};
    std::vector<wxImage> alone;
    std::vector<wxSize> sizes;
    {
        TestFrame frame;
        setFixedColours(frame.frame(), *colourBackground);
        for (const wxString& text : texts) {
            // Children are listed in the order they are created, so alone[i] and sizes[i] belong
            // to texts[i].
            frame.frame()->GetSizer()->Add(new wxStaticText(frame.frame(), wxID_ANY, text), 0, wxALL, 10);
        }
        frame.frame()->Layout();
        grabWindow(frame.frame());
        for (wxWindow* label : frame.frame()->GetChildren()) {
            sizes.push_back(label->GetSize());
            alone.push_back(shownPicture(label));
        }
    }

    InterimRun run(3000);
    std::unique_ptr<InterimProcessDialog> dialog(new InterimProcessDialog(nullptr, run.managers()));
    dialog->CentreOnScreen();
    EXPECT_GE(dialog->GetSize().x, dialog->FromDIP(400));
    wxStaticText* status = dialog->getStatusText();
    // Once the slow step runs, no text comes until the run ends.
    ModalScript script({{[&] { return status->GetLabel() == "Slow step"; },
                         [&] {
                             for (size_t i = 0; i < alone.size(); ++i) {
                                 dialog->setStatusText(texts[i]);
                                 grabWindow(dialog.get());
                                 // The label is pictured at the size its text has when alone, so a
                                 // text cut short in the dialog would differ from its reference.
                                 EXPECT_LT(inkMismatch(shownPicture(status, sizes[i]), alone[i]), 0.01)
                                     << toUtf8(texts[i]);
                             }
                             // 207 characters, to be wider than the row.
                             const wxString longer = "Error: " + wxString(200, 'x');
                             dialog->setStatusText(longer);
                             EXPECT_EQ(status->GetToolTipText(), longer);
                             EXPECT_LE(status->GetRect().GetRight(), dialog->getCancelButton()->GetRect().GetLeft());
                             // Ends the 3000-step run early, so ShowModal returns wxID_CANCEL.
                             dialog->abortProcessing();
                         }}},
                       [&] { return dialog.get(); });
    EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(script.finished());
}
