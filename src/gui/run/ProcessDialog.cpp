#include "gui/run/ProcessDialog.h"

#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/appprogress.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dataview.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "gui/run/Outputter.h"
#include "gui/base/ThemeColours.h"
#include "gui/base/fonts.h"
#include "gui/run/ProcessOutputDialog.h"
#include "main/platform.h"
#include "main/processor_manager.h"
#include "main/safe_file.h"
#include "gui/base/bitmaps.h"
#include "main/utils.h"

wxGauge* RunGauge::create(wxWindow* parent)
{
    m_gauge = new wxGauge(parent, wxID_ANY, range, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL);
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

wxDataViewListCtrl* createRunList(wxWindow* parent, bool tickable)
{
    wxDataViewListCtrl* list =
        new wxDataViewListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxDV_ROW_LINES | wxBORDER_THEME);
    list->AppendToggleColumn(wxEmptyString, tickable ? wxDATAVIEW_CELL_ACTIVATABLE : wxDATAVIEW_CELL_INERT,
                             dipToPixels(30, parent), wxALIGN_CENTER, wxDATAVIEW_COL_RESIZABLE);
    list->AppendTextColumn(_("Input filename"), wxDATAVIEW_CELL_INERT, dipToPixels(270, parent), wxALIGN_LEFT,
                           wxDATAVIEW_COL_RESIZABLE);
    list->AppendTextColumn(_("Task"), wxDATAVIEW_CELL_INERT, dipToPixels(270, parent), wxALIGN_LEFT,
                           wxDATAVIEW_COL_RESIZABLE);
    list->AppendProgressColumn(_("Progress"), wxDATAVIEW_CELL_INERT, dipToPixels(80, parent), wxALIGN_CENTER,
                               wxDATAVIEW_COL_RESIZABLE);
    return list;
}

void setRunRowProgress(wxDataViewListCtrl* list, double fraction, int row)
{
    list->SetValue(wxVariant(static_cast<long>(std::floor(fraction * 100.0))), row, ProgressColumn);
}

void setRunRowTask(wxDataViewListCtrl* list, const wxString& text, int row)
{
    list->SetTextValue(text, row, TaskColumn);
}

void saveJobListBeside(const JobListWriter& writer, ProcessorManager* manager, int imageIndex)
{
    if (!writer.write) {
        return;
    }
    const std::string path = toUtf8(manager->inputFile().GetFullPath()) + "." + writer.extension;
    std::string error;
    if (!writeFileAtomically(
            path, [&writer, imageIndex](wxOutputStream& out) { return writer.write(out, imageIndex); }, &error)) {
        wxLogError(_("Unable to write the job list file \"%s\": %s"), fromUtf8(path), fromUtf8(error));
    }
}

bool confirmCancel(wxWindow* parent)
{
    return wxMessageBox(_("Do you really want to cancel?"), _("Processing images"), wxYES_NO | wxICON_QUESTION | wxCENTRE,
                        parent) == wxYES;
}

wxString formatElapsedTime(std::int64_t seconds)
{
    return wxTimeSpan::Seconds(seconds).Format("%H:%M:%S");
}

wxSizer* createElapsedRow(wxWindow* parent, wxStaticText** label, wxStaticText** time)
{
    *label = new wxStaticText(parent, wxID_ANY, _("Elapsed time:"), wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    *time = new wxStaticText(parent, wxID_ANY, "00:00:00", wxDefaultPosition, wxDefaultSize, wxALIGN_LEFT,
                             "elapsedTime");
    (*label)->Disable();
    (*time)->Disable();
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(*label, 1);
    row->AddSpacer(dipToPixels(15, parent));
    row->Add(*time, 1);
    return row;
}

void resetElapsedRow(wxStaticText* label, wxStaticText* time)
{
    label->Disable();
    time->SetLabel("00:00:00");
    time->Disable();
}

void ProcessElapsedTimer::Notify()
{
    m_dialog->updateElapsedTime();
}

ProcessDialog::ProcessDialog(wxWindow* parent, const JobListWriter& jobListWriter, const wxString& title,
                             const std::vector<ProcessorManager*>& managers)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER | wxFRAME_FLOAT_ON_PARENT),
      m_managers(managers),
      m_jobListWriter(jobListWriter),
      m_timer(new ProcessElapsedTimer(this))
{
    createControls();
    m_startButton->Bind(wxEVT_BUTTON, &ProcessDialog::onStartButton, this);
    m_cancelButton->Bind(wxEVT_BUTTON, &ProcessDialog::onCancel, this);
    Bind(wxEVT_CLOSE_WINDOW, &ProcessDialog::onClose, this);
    CentreOnScreen();
}

ProcessDialog::~ProcessDialog()
{
    m_timer->Stop();
    m_timer.reset();
    m_runGauge.stopTaskbar();
    m_outputter.reset();
}

void ProcessDialog::createControls()
{
    SetSize(dipToPixels(700, this), dipToPixels(400, this));
    SetBackgroundColour(*colourBackground);
    SetFont(*fontNormal);

    wxPanel* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    panel->SetDoubleBuffered(true);

    m_list = createRunList(panel, true);
    for (ProcessorManager* manager : m_managers) {
        wxVector<wxVariant> row;
        row.push_back(wxVariant(true));
        row.push_back(wxVariant(fromUtf8(manager->inputPath())));
        row.push_back(wxVariant(_("Idle")));
        row.push_back(wxVariant(0L));
        m_list->AppendItem(row);
    }

    m_saveJobListCheckBox = new wxCheckBox(panel, wxID_ANY, _("Save job list for each image"));
    m_runGauge.create(panel);
    m_runGauge.gauge()->Disable();
    wxSizer* elapsedRow = createElapsedRow(panel, &m_elapsedLabel, &m_elapsedTimeText);
    m_startButton = new wxButton(panel, wxID_OK, _("Start"));
    m_startButton->SetDefault();
    m_cancelButton = new wxButton(panel, wxID_CANCEL, _("Cancel"));

    wxBoxSizer* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->Add(m_startButton);
    buttonRow->AddSpacer(dipToPixels(5, this));
    buttonRow->Add(m_cancelButton);

    wxBoxSizer* panelSizer = new wxBoxSizer(wxVERTICAL);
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

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND | wxALL, dipToPixels(15, this));
    SetSizer(sizer);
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
    if (m_outputDialog != nullptr) {
        m_outputDialog->Destroy();
        m_outputDialog = nullptr;
    }
    m_outputter.reset();
    m_runGauge.startTaskbar();

    std::vector<ProcessorManager*> run;
    for (size_t r = 0; r < m_managers.size(); ++r) {
        const int row = static_cast<int>(r);
        setRunRowProgress(m_list, 0.0, row);
        m_runGauge.set(0.0);
        if (m_list->GetToggleValue(row, TickColumn)) {
            setRunRowTask(m_list, _("Waiting..."), row);
            run.push_back(m_managers[r]);
        } else {
            setRunRowTask(m_list, _("Skipped"), row);
        }
    }
    if (run.empty()) {
        m_runGauge.stopTaskbar();
        wxMessageBox(_("Please select images to process"), _("No image selected"), wxOK | wxCENTRE, this);
        return false;
    }

    m_outputter.reset(new Outputter(run));
    m_outputter->Bind(EVT_OUTPUTTER_PROGRESS, &ProcessDialog::onOutputterProgress, this);
    m_outputter->Bind(EVT_OUTPUTTER_IMAGE_DONE, &ProcessDialog::onOutputterImageDone, this);
    m_outputter->Bind(EVT_OUTPUTTER_FINISHED, &ProcessDialog::onOutputterFinished, this);
    m_outputter->start();

    m_startTime = wxGetLocalTime();
    m_timer->Start(1000, wxTIMER_CONTINUOUS);
    return true;
}

void ProcessDialog::updateElapsedTime()
{
    m_elapsedTimeText->SetLabel(formatElapsedTime(wxGetLocalTime() - m_startTime));
}

void ProcessDialog::onStartButton(wxCommandEvent&)
{
    if (!startProcessing()) {
        return;
    }
    m_runGauge.gauge()->Enable();
    m_elapsedLabel->Enable();
    m_elapsedTimeText->Enable();
    m_saveJobListCheckBox->Disable();
    m_startButton->Disable();
    m_cancelButton->SetLabel(_("Abort"));
}

void ProcessDialog::onCancel(wxCommandEvent&)
{
    if (!isProcessing()) {
        EndDialog(wxID_CANCEL);
        return;
    }
    m_cancelButton->Disable();
    if (confirmCancel(this)) {
        abortProcessing();
    } else {
        m_cancelButton->Enable();
    }
}

void ProcessDialog::onClose(wxCloseEvent& event)
{
    // The dialog never ends while its worker runs: a close is a click on
    // the Cancel/Abort button, and nothing while that button is disabled.
    if (!event.CanVeto()) {
        abortProcessing();
        if (!isProcessing()) {
            EndDialog(wxID_CANCEL);
        }
        return;
    }
    if (m_cancelButton->IsEnabled()) {
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        onCancel(click);
    }
    if (isProcessing()) {
        event.Veto();
    }
}

void ProcessDialog::onOutputterProgress(OutputterEvent& event)
{
    const int row = rowOf(event.m_manager);
    if (row >= 0) {
        if (!event.m_text.empty()) {
            setRunRowTask(m_list, fromUtf8(event.m_text), row);
        }
        setRunRowProgress(m_list, event.m_imageProgress, row);
    }
    m_runGauge.set(event.m_overallProgress);
    event.Skip();
}

void ProcessDialog::onOutputterImageDone(OutputterEvent& event)
{
    if (m_saveJobListCheckBox->IsChecked()) {
        saveJobListBeside(m_jobListWriter, event.m_manager, rowOf(event.m_manager));
    }
    event.Skip();
}

void ProcessDialog::onOutputterFinished(OutputterEvent& event)
{
    m_timer->Stop();
    m_runGauge.set(1.0);
    m_runGauge.stopTaskbar();
    m_elapsedMilliseconds = (static_cast<std::int64_t>(wxGetLocalTime()) - m_startTime) * 1000;

    if (!m_outputter->processedManagers().empty()) {
        m_hasProcessedImages = true;
        // A dialog that its owner is destroying sums nothing up.
        if (!IsBeingDeleted()) {
            m_outputDialog = new ProcessOutputDialog(this);
            m_outputDialog->Bind(wxEVT_CLOSE_WINDOW, &ProcessDialog::onOutputDialogClose, this);
            m_outputDialog->Show();
        }
    }

    resetElapsedRow(m_elapsedLabel, m_elapsedTimeText);
    m_saveJobListCheckBox->Enable();
    m_startButton->Enable();
    m_cancelButton->SetLabel(_("Cancel"));
    m_cancelButton->Enable();
    event.Skip();
}

void ProcessDialog::onOutputDialogClose(wxCloseEvent&)
{
    if (m_outputDialog != nullptr) {
        m_outputDialog->Destroy();
        m_outputDialog = nullptr;
    }
}
