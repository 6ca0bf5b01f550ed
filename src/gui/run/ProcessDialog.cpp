// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/run/ProcessDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dataview.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/base/ThemeColours.h"
#include "gui/base/bitmaps.h"
#include "gui/base/fonts.h"
#include "gui/base/WindowPlace.h"
#include "gui/run/Outputter.h"
#include "gui/run/ProcessOutputDialog.h"
#include "main/batch_scheduler.h"
#include "main/platform.h"
#include "main/processor_manager.h"

// Runs a job list over a fixed set of images, where list row r stands for m_managers[r]. The start
// button gathers the ticked rows into a run for the outputter, whose events then update the rows
// and the gauge until the finish handler stops the clock and queues the output dialog. This class
// keeps plain pointers to the managers and does not delete them, so they have to stay valid while
// it uses them.
ProcessDialog::ProcessDialog(wxWindow* parent, const JobListWriter& jobListWriter, const wxString& title,
                             const std::vector<ProcessorManager*>& managers)
    : RunDialog(parent, title, wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER | wxFRAME_FLOAT_ON_PARENT, jobListWriter),
      m_managers(managers)
{
    createControls();
    m_startButton->Bind(wxEVT_BUTTON, &ProcessDialog::onStartButton, this);
    placeOverParent(this);
    expectRun(m_managers.size());
}

void ProcessDialog::createControls()
{
    SetSize(dipToPixels(700, this), dipToPixels(400, this));
    setFixedColours(this, *colourBackground);
    SetFont(*fontNormal);

    wxPanel* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    panel->SetDoubleBuffered(true);

    m_list = createRunList(panel, true);
    // Rows are added in the order of the managers: rowOf() and startProcessing() use an index into
    // m_managers as the row number.
    for (ProcessorManager* manager : m_managers) {
        appendRunRow(m_list, fromUtf8(manager->inputPath()), _("Idle"));
    }

    createSaveJobListCheckBox(panel);
    m_runGauge.create(panel);
    m_runGauge.gauge()->Disable();
    wxSizer* elapsedRow = createElapsedRow(panel);
    wxSizer* buttonRow = createButtonRow(panel, _("Start"));

    wxBoxSizer* panelSizer = new wxBoxSizer(wxVERTICAL);
    // Only the list has a proportion above 0, so it alone takes the extra height when the dialog
    // is enlarged.
    panelSizer->Add(m_list, 1, wxEXPAND);
    panelSizer->AddSpacer(dipToPixels(5, this));
    panelSizer->Add(m_saveJobListCheckBox, 0, wxALIGN_CENTER_HORIZONTAL);
    panelSizer->AddSpacer(dipToPixels(15, this));
    panelSizer->Add(m_runGauge.gauge(), 0, wxEXPAND);
    panelSizer->AddSpacer(dipToPixels(5, this));
    panelSizer->Add(elapsedRow, 0, wxEXPAND);
    panelSizer->AddSpacer(dipToPixels(15, this));
    panelSizer->Add(buttonRow, 0, wxALIGN_CENTER_HORIZONTAL);
    panel->SetSizer(panelSizer);
    setContent(panel);
    Layout();
}

void ProcessDialog::abortProcessing()
{
    if (m_outputter) {
        m_outputter->abort();
    }
}

bool ProcessDialog::isProcessing() const
{
    return m_outputter && m_outputter->isRunning();
}

// Gives the position of the first match, so the second of three managers gives 1. An unknown
// manager gives -1, which callers have to check before they touch a row.
int ProcessDialog::rowOf(ProcessorManager* manager) const
{
    for (size_t i = 0; i < m_managers.size(); ++i) {
        if (m_managers[i] == manager) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool ProcessDialog::startProcessing()
{
    // The last run's outputter goes first, so outputter() gives null if this start ends with
    // nothing ticked.
    m_outputter.reset();
    m_runGauge.startTaskbar();

    // Both vectors grow together, so verdicts[i] belongs to run[i]. Their index is not the row:
    // with rows 0 and 2 ticked, run[1] is m_managers[2], which is why the event handlers go back
    // through rowOf().
    std::vector<ProcessorManager*> run;
    std::vector<std::shared_ptr<const ReadVerdict>> verdicts;
    for (size_t r = 0; r < m_managers.size(); ++r) {
        const int row = static_cast<int>(r);
        setRunRowProgress(m_list, 0.0, row);
        m_runGauge.set(0.0);
        if (m_list->GetToggleValue(row, TickColumn)) {
            setRunRowTask(m_list, _("Waiting..."), row);
            run.push_back(m_managers[r]);
            // There may be fewer verdicts than managers, or none if they were not set. A null then
            // keeps the place: with two verdicts, row 2 gets null.
            verdicts.push_back(r < m_verdicts.size() ? m_verdicts[r] : nullptr);
        } else {
            setRunRowTask(m_list, _("Skipped"), row);
        }
    }
    if (run.empty()) {
        // The taskbar progress was started before the ticks were known, so it has to be ended on
        // this way out too.
        m_runGauge.stopTaskbar();
        wxMessageBox(_("Please select images to process"), _("No image selected"), wxOK | wxCENTRE, this);
        return false;
    }

    beginRun();
    startOutputter(run, verdicts);
    startClock();
    return true;
}

void ProcessDialog::onStartButton(wxCommandEvent&)
{
    if (!startProcessing()) {
        return;
    }
    showRunning(_("Start"));
    // The box is read again as each image finishes, so a change during the run would apply to only
    // some of the images.
    m_saveJobListCheckBox->Disable();
}

void ProcessDialog::onOutputterProgress(OutputterEvent& event)
{
    const int row = rowOf(event.m_manager);
    if (row >= 0) {
        // An empty text leaves the last task standing in the row.
        if (!event.m_text.empty()) {
            setRunRowTask(m_list, fromUtf8(event.m_text), row);
        }
        setRunRowProgress(m_list, event.m_imageProgress, row);
    }
    m_runGauge.set(event.m_overallProgress);
    // Skipping lets other handlers of the same event receive it as well.
    event.Skip();
}

void ProcessDialog::onOutputterImageDone(OutputterEvent& event)
{
    const int row = rowOf(event.m_manager);
    if (m_saveJobListCheckBox->IsChecked()) {
        saveJobListBeside(m_jobListWriter, event.m_manager, row, m_runNames.get(), m_list, row);
    }
    if (row >= 0) {
        finishRunRow(m_list, *event.m_manager, row);
    }
    event.Skip();
}

void ProcessDialog::onOutputterFinished(OutputterEvent& event)
{
    stopClock();
    m_runGauge.set(1.0);
    m_runGauge.stopTaskbar();
    // Both times are whole seconds, so a start at 100 and an end at 107 give 7000, never a
    // fraction of a second.
    m_elapsedMilliseconds = (static_cast<std::int64_t>(wxGetLocalTime()) - m_startTime) * 1000;

    if (!m_outputter->processedManagers().empty()) {
        m_hasProcessedImages = true;
        // A dialog that its owner is destroying, or the program's end, sums
        // nothing up; the output dialog comes once this handler has set the
        // stopped state.
        if (!IsBeingDeleted() && !m_ending) {
            afterQuestion([this] { CallAfter(&ProcessDialog::showOutputDialog); });
        }
    }

    showStopped(_("Start"));
    m_saveJobListCheckBox->Enable();
    event.Skip();
}

void ProcessDialog::showOutputDialog()
{
    // Ended meanwhile, the dialog has nobody to show them to.
    if (IsBeingDeleted() || m_ending || !IsShown() || m_outputDialog != nullptr) {
        return;
    }
    // Modal over this modal dialog: a window beside it would get no input,
    // which goes only to the innermost modal window. It ends with its close
    // box or Escape, back to this dialog for another run.
    m_outputDialog = new ProcessOutputDialog(this);
    // ShowModal() runs its own event loop, and the pointer set meanwhile turns away a second
    // queued call.
    m_outputDialog->ShowModal();
    m_outputDialog->Destroy();
    m_outputDialog = nullptr;
}
