// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/run/RunDialog.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <wx/appprogress.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dataview.h>
#include <wx/gauge.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "gui/base/ModalDialogs.h"
#include "gui/base/bitmaps.h"
#include "gui/base/ThemeColours.h"
#include "gui/run/Outputter.h"
#include "main/path_claims.h"
#include "main/platform.h"
#include "main/processor_manager.h"
#include "main/safe_file.h"

// Supplies what the run dialogs share: the list with a row per image, the gauge, the clock, the
// two buttons and the outputter, whose events go to the derived dialog's handlers. showRunning and
// showStopped switch the controls between the two states. A stop goes through onCancel, which asks
// first. As that question runs its own event loop, the run may end beneath it, which afterQuestion
// and endQuestionIfStopped provide for. The Task text of a row is also its state: a row counts as
// failed when its text starts with the translated "Error: " or equals the translated "Aborted", so
// texts set there have to use these same strings.
bool runRowTellsFailure(wxDataViewListCtrl* list, int row)
{
    const wxString text = list->GetTextValue(static_cast<unsigned>(row), TaskColumn);
    return text.StartsWith(_("Error: ")) || text == _("Aborted");
}

// Claims the path first, writes second and keeps the claim only after a successful write. A
// refused claim is told in the image's row and a failed write in the log, and neither is returned
// to the caller.
void saveJobListBeside(const JobListWriter& writer, ProcessorManager* manager, int imageIndex, RunNames* run,
                       wxDataViewListCtrl* list, int row)
{
    if (!writer.write) {
        return;
    }
    // The extension is added to the whole file name, so photo.jpg and photo.png in one folder get
    // job lists of different names.
    const std::string path = toUtf8(manager->inputFile().GetFullPath()) + "." + writer.extension;
    // Never in place of a file that the run holds: an original, an image written.
    PathClaim claim = PathClaim::claimReplacing(path, RunWriter{run, manager->runInput(), RunWrite::JobList});
    if (!claim.isHeld()) {
        const std::string text = manager->skippedAfterRun(PathClaim::reasonOf(claim.refusal()));
        // There may be no list or no row to tell it in. A failure already shown there must stay,
        // since finishRunRow reads the outcome from that text.
        if (list != nullptr && row >= 0 && !runRowTellsFailure(list, row)) {
            setRunRowTask(list, fromUtf8(text), row);
        }
        return;
    }
    std::string error;
    if (!writeFileAtomically(
            path, [&writer, imageIndex](wxOutputStream& out) { return writer.write(out, imageIndex); }, &error)) {
        wxLogError(_("Unable to write the job list file \"%s\": %s"), fromUtf8(path), fromUtf8(error));
        return;
    }
    claim.keep();
}

wxGauge* RunGauge::create(wxWindow* parent)
{
    m_gauge = new wxGauge(parent, wxID_ANY, range, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL);
    // No value of the gauge is -1, so the first set() always draws, even for 0.
    m_last = -1;
    return m_gauge;
}

void RunGauge::startTaskbar()
{
    m_taskbar.reset(new wxAppProgressIndicator(nullptr, range));
}

void RunGauge::stopTaskbar()
{
    m_taskbar.reset();
}

// Needs create() to have run. Rounding down means that the gauge is full only at a fraction of
// 1.0, and a call that would not move it ends early, which keeps frequent progress events cheap.
void RunGauge::set(double fraction)
{
    const int value = static_cast<int>(std::floor(fraction * range));
    if (value == m_last) {
        return;
    }
    m_gauge->SetValue(value);
    if (m_taskbar) {
        m_taskbar->SetValue(value);
    }
    m_last = value;
}

namespace {

// A row's progress as a bar of the program's own colours, the same in a
// selected row as in any other: the toolkit's bar takes the selection's
// colours there, and a full one was drawn as if empty.
class RunProgressRenderer : public wxDataViewCustomRenderer
{
public:
    // The type named here has to be that of the values put into the column: appendRunRow and
    // setRunRowProgress both pass a long, and the column is added as "long".
    RunProgressRenderer() : wxDataViewCustomRenderer("long", wxDATAVIEW_CELL_INERT, wxALIGN_CENTER) {}

    bool SetValue(const wxVariant& value) override
    {
        // Keeps the filled part inside the frame whatever value comes.
        m_percent = std::clamp(value.GetLong(), 0L, 100L);
        return true;
    }
    bool GetValue(wxVariant& value) const override
    {
        value = m_percent;
        return true;
    }
    // The column's width, as the toolkit's bar takes it.
    wxSize GetSize() const override { return GetView()->FromDIP(wxSize(76, 14)); }

    bool Render(wxRect cell, wxDC* dc, int) override
    {
        const int margin = GetView()->FromDIP(2);
        const int height = std::min(cell.height - 2 * margin, GetView()->FromDIP(14));
        const wxRect bar(cell.x + margin, cell.y + (cell.height - height) / 2, cell.width - 2 * margin, height);
        // With the frame's pixel on each side nothing would be left to fill.
        if (bar.width <= 2 || bar.height <= 2) {
            return true;
        }
        dc->SetPen(wxPen(*colourSeparator));
        dc->SetBrush(wxBrush(*colourWhite));
        dc->DrawRectangle(bar);
        // The two pixels of the frame do not count: a bar 102 wide at 50 percent is filled for 50
        // pixels. Below one whole pixel the result is 0 and only the frame is drawn.
        const int filled = static_cast<int>((bar.width - 2) * m_percent / 100);
        if (filled > 0) {
            dc->SetPen(*wxTRANSPARENT_PEN);
            dc->SetBrush(wxBrush(*colourAccent));
            dc->DrawRectangle(bar.x + 1, bar.y + 1, filled, bar.height - 2);
        }
        return true;
    }

private:
    long m_percent = 0;
};

} // namespace

// The order in which the columns are added is the order of the values in appendRunRow and has to
// agree with InputColumn, TaskColumn and ProgressColumn.
wxDataViewListCtrl* createRunList(wxWindow* parent, bool tickable)
{
    wxDataViewListCtrl* list =
        new wxDataViewListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxDV_ROW_LINES | wxBORDER_THEME);
    list->AppendToggleColumn(wxEmptyString, tickable ? wxDATAVIEW_CELL_ACTIVATABLE : wxDATAVIEW_CELL_INERT,
                             dipToPixels(30, parent), wxALIGN_CENTER, wxDATAVIEW_COL_RESIZABLE);
    wxDataViewColumn* input = list->AppendTextColumn(_("Input filename"), wxDATAVIEW_CELL_INERT,
                                                     dipToPixels(270, parent), wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
    // A path too long for the column loses its start, never its file's name;
    // the row under the pointer shows its whole path as the tooltip.
    input->GetRenderer()->EnableEllipsize(wxELLIPSIZE_START);
    wxWindow* rows = list->GetMainWindow();
    rows->Bind(wxEVT_MOTION, [list, rows](wxMouseEvent& event) {
        // The event's position is the rows' own, without the header that
        // the hit test counts in: the pointer's place on the screen serves.
        wxDataViewItem item;
        wxDataViewColumn* column = nullptr;
        list->HitTest(list->ScreenToClient(wxGetMousePosition()), item, column);
        const wxString path = item.IsOk() ? list->GetTextValue(list->ItemToRow(item), InputColumn) : wxString();
        if (path.empty()) {
            rows->UnsetToolTip();
        } else if (path != rows->GetToolTipText()) {
            // Set only when the path differs, so that moving within a row does not set the tooltip
            // anew with each motion event.
            rows->SetToolTip(path);
        }
        // Lets the list handle the motion itself as well.
        event.Skip();
    });
    list->AppendTextColumn(_("Task"), wxDATAVIEW_CELL_INERT, dipToPixels(270, parent), wxALIGN_LEFT,
                           wxDATAVIEW_COL_RESIZABLE);
    list->AppendColumn(new wxDataViewColumn(_("Progress"), new RunProgressRenderer, ProgressColumn,
                                            dipToPixels(80, parent), wxALIGN_CENTER, wxDATAVIEW_COL_RESIZABLE),
                       "long");
    return list;
}

// Needs one value for each column, in the columns' order. A new row starts ticked and at no
// progress.
void appendRunRow(wxDataViewListCtrl* list, const wxString& input, const wxString& task)
{
    wxVector<wxVariant> row;
    row.push_back(wxVariant(true));
    row.push_back(wxVariant(input));
    row.push_back(wxVariant(task));
    row.push_back(wxVariant(0L));
    list->AppendItem(row);
}

void setRunRowProgress(wxDataViewListCtrl* list, double fraction, int row)
{
    // Rounded down, so 0.999 shows as 99 and only a finished file reaches 100.
    list->SetValue(wxVariant(static_cast<long>(std::floor(fraction * 100.0))), row, ProgressColumn);
}

void setRunRowTask(wxDataViewListCtrl* list, const wxString& text, int row)
{
    list->SetTextValue(text, row, TaskColumn);
}

// Call it once the row has its final Task text, as the failure is read from there. An image with
// some outputs written and others skipped still counts as done; one with nothing written and
// something skipped does not, and its bar goes back to empty.
bool finishRunRow(wxDataViewListCtrl* list, const ProcessorManager& manager, int row)
{
    const bool failed = runRowTellsFailure(list, row);
    const bool skipped = manager.writtenCount() == 0 && manager.skippedCount() > 0;
    const bool done = !failed && !skipped;
    setRunRowProgress(list, done ? 1.0 : 0.0, row);
    return done;
}

wxString formatElapsedTime(std::int64_t seconds)
{
    // For example, 3725 seconds give 01:02:05.
    return wxTimeSpan::Seconds(seconds).Format("%H:%M:%S");
}

RunDialog::RunDialog(wxWindow* parent, const wxString& title, long style, const JobListWriter& jobListWriter)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, style),
      m_jobListWriter(jobListWriter),
      m_timer(this)
{
    // Bound to this timer's id, so that another timer owned by the dialog does not drive the
    // clock.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { updateElapsedTime(); }, m_timer.GetId());
    Bind(wxEVT_CLOSE_WINDOW, &RunDialog::onClose, this);
    Bind(wxEVT_CHAR_HOOK, &RunDialog::onCharHook, this);
}

// The clock stops first, so that no tick comes during the teardown. The outputter is then
// destroyed here, while the dialog's other members still exist.
RunDialog::~RunDialog()
{
    m_timer.Stop();
    m_runGauge.stopTaskbar();
    m_outputter.reset();
}

void RunDialog::setContent(wxWindow* panel)
{
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND | wxALL, dipToPixels(15, this));
    SetSizer(sizer);
}

void RunDialog::createSaveJobListCheckBox(wxWindow* parent)
{
    m_saveJobListCheckBox = new wxCheckBox(parent, wxID_ANY, _("Save job list for each image"), wxDefaultPosition,
                                           wxDefaultSize, 0, wxDefaultValidator, "saveJobList");
}

wxSizer* RunDialog::createElapsedRow(wxWindow* parent)
{
    m_elapsedLabel =
        new wxStaticText(parent, wxID_ANY, _("Elapsed time:"), wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    m_elapsedTimeText = new wxStaticText(parent, wxID_ANY, "00:00:00", wxDefaultPosition, wxDefaultSize,
                                         wxALIGN_LEFT, "elapsedTime");
    m_elapsedLabel->Disable();
    m_elapsedTimeText->Disable();
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_elapsedLabel, 1);
    row->AddSpacer(dipToPixels(15, parent));
    row->Add(m_elapsedTimeText, 1);
    return row;
}

wxSizer* RunDialog::createButtonRow(wxWindow* parent, const wxString& startLabel)
{
    m_startButton = new wxButton(parent, wxID_OK, startLabel);
    m_startButton->SetDefault();
    m_cancelButton = new wxButton(parent, wxID_CANCEL, _("Cancel"));
    // With wxID_CANCEL as its id, the button also gets the Escape key from wxDialog, so Escape
    // asks the same question as a click.
    m_cancelButton->Bind(wxEVT_BUTTON, &RunDialog::onCancel, this);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_startButton);
    row->AddSpacer(dipToPixels(5, this));
    row->Add(m_cancelButton);
    return row;
}

// A run made of several outputters calls this once, before the first, so that all of them share
// one set of names. Without a new call, startOutputter goes on with the set it finds.
void RunDialog::beginRun()
{
    m_runNames = std::make_shared<RunNames>();
}

bool RunDialog::startOutputter(const std::vector<ProcessorManager*>& managers,
                               const std::vector<std::shared_ptr<const ReadVerdict>>& verdicts)
{
    if (!m_runNames) {
        beginRun();
    }
    // Destroys the outputter before it, so the pointers to that one are invalid from here on.
    m_outputter.reset(new Outputter(managers));
    m_outputter->setReadVerdicts(verdicts);
    m_outputter->setRunNames(m_runNames);
    // The handlers are virtual, so the derived dialog's versions get the events. They are bound
    // before start(), so that not even the first event is missed.
    m_outputter->Bind(EVT_OUTPUTTER_PROGRESS, &RunDialog::onOutputterProgress, this);
    m_outputter->Bind(EVT_OUTPUTTER_IMAGE_DONE, &RunDialog::onOutputterImageDone, this);
    m_outputter->Bind(EVT_OUTPUTTER_FINISHED, &RunDialog::onOutputterFinished, this);
    return m_outputter->start();
}

// Each tick works out the time from the start anew, so a late or lost tick does not add up to an
// error.
void RunDialog::startClock()
{
    m_startTime = wxGetLocalTime();
    m_timer.Start(1000, wxTIMER_CONTINUOUS);
}

void RunDialog::stopClock()
{
    m_timer.Stop();
}

void RunDialog::updateElapsedTime()
{
    m_elapsedTimeText->SetLabel(formatElapsedTime(wxGetLocalTime() - m_startTime));
}

void RunDialog::showRunning(const wxString& startLabel)
{
    m_runGauge.gauge()->Enable();
    m_elapsedLabel->Enable();
    m_elapsedTimeText->Enable();
    m_startButton->SetLabel(startLabel);
    // A disabled button takes the dialog's keys with it (a click gave it the
    // focus): they stay with the dialog's buttons, unless the list has them.
    wxWindow* focus = wxWindow::FindFocus();
    if (focus == nullptr || focus == m_startButton) {
        // Done before the Start button is disabled below, while the focus can still be moved in an
        // orderly way.
        m_cancelButton->SetFocus();
    }
    m_startButton->Disable();
    m_cancelButton->SetLabel(_("Abort"));
}

// The derived dialog has to be in its stopped state before it calls this: the last step closes an
// open question only if isStoppable() already says no. It also enables the Cancel button again,
// which a confirmed stop had left disabled.
void RunDialog::showStopped(const wxString& startLabel)
{
    stopClock();
    m_elapsedLabel->Disable();
    m_elapsedTimeText->SetLabel("00:00:00");
    m_elapsedTimeText->Disable();
    m_startButton->SetLabel(startLabel);
    m_startButton->Enable();
    m_cancelButton->SetLabel(_("Cancel"));
    m_cancelButton->Enable();
    endQuestionIfStopped();
}

void RunDialog::onCancel(wxCommandEvent&)
{
    // Disabled before the question opens, so that the close box, which tests this button, cannot
    // ask a second time.
    m_cancelButton->Disable();
    if (!isStoppable()) {
        EndDialog(wxID_CANCEL);
        return;
    }
    // A confirmed stop leaves the button disabled until the stopped state.
    wxMessageDialog question(this, _("Do you really want to cancel?"), _("Processing images"),
                             wxYES_NO | wxICON_QUESTION | wxCENTRE);
    // Points at a local object, so it is set only while ShowModal runs. Meanwhile
    // endQuestionIfStopped can close the question through it.
    m_question = &question;
    const int answer = question.ShowModal();
    m_question = nullptr;
    if (m_afterQuestion) {
        // The step put off runs after this handler has returned, and the exchange empties the slot
        // so that it runs once only.
        CallAfter(std::exchange(m_afterQuestion, nullptr));
    }
    // What it asked about ended meanwhile, and with it the question.
    if (!isStoppable()) {
        // The button is not enabled here, as showStopped does that for a run that has ended.
        return;
    }
    if (answer == wxID_YES) {
        stop();
    } else {
        m_cancelButton->Enable();
    }
}

// Runs the step at once, or puts it off while the question is open. There is room for one step: a
// second one replaces the first.
void RunDialog::afterQuestion(std::function<void()> next)
{
    if (m_question == nullptr) {
        next();
    } else {
        m_afterQuestion = std::move(next);
    }
}

// Closing the question makes ShowModal return in onCancel, which then finds nothing left to stop
// and ignores the answer.
void RunDialog::endQuestionIfStopped()
{
    if (!isStoppable()) {
        ModalDialogs::end(m_question);
    }
}

// Makes a plain Enter in the list press the Start button. Any other key, and Enter elsewhere, goes
// on to the usual handling.
void RunDialog::onCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const bool enter = (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers();
    wxWindow* focus = wxWindow::FindFocus();
    bool inList = false;
    // The focus may be on a window inside the list, so its parents are searched too.
    for (wxWindow* each = focus; each != nullptr && !inList; each = each->GetParent()) {
        inList = each == m_list;
    }
    if (!enter || !inList) {
        event.Skip();
        return;
    }
    // While Start is disabled the key is still used up here, so Enter does nothing in the list
    // during a run.
    if (m_startButton->IsEnabled()) {
        wxCommandEvent click(wxEVT_BUTTON, m_startButton->GetId());
        click.SetEventObject(m_startButton);
        m_startButton->ProcessWindowEvent(click);
    }
}

void RunDialog::onClose(wxCloseEvent& event)
{
    // A close that cannot be refused asks no question: it stops the run at once and ends the
    // dialog here only if no file is under way.
    if (!event.CanVeto()) {
        m_ending = true;
        if (isStoppable()) {
            stop();
        }
        if (!isProcessing()) {
            EndDialog(wxID_CANCEL);
        }
        return;
    }
    // A disabled Cancel button means that the question is open or a stop is under way, so the
    // close box does not start another.
    if (m_cancelButton->IsEnabled()) {
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        onCancel(click);
    }
    // onCancel returns only after the question was answered. If the run goes on, or its last file
    // is still under way, the dialog has to stay.
    if (isStoppable() || isProcessing()) {
        event.Veto();
    }
}
