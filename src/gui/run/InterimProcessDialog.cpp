// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/run/InterimProcessDialog.h"

#include <algorithm>

#include <wx/appprogress.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/base/ThemeColours.h"
#include "gui/run/Outputter.h"
#include "main/platform.h"
#include "main/processor_manager.h"

// Runs the managers through one Outputter and turns its queued events into gauge, status text and
// an end code. The constructor builds the widgets and only then calls start(), since start()
// already moves the gauge and the handlers write to the widgets. Cancel and closing only ask for
// an abort while the run goes on; the finished event ends the dialog, or leaves its code for
// ShowModal() when no modal loop runs yet.
InterimProcessDialog::InterimProcessDialog(wxWindow* parent, const std::vector<ProcessorManager*>& managers)
    : wxDialog(parent, wxID_ANY, _("Loading images"), wxDefaultPosition, wxSize(wxWindow::FromDIP(400, parent), -1),
               wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER | wxFRAME_FLOAT_ON_PARENT),
      m_managers(managers)
{
    setFixedColours(this, *colourBackground);
    m_gauge.create(this);
    // The row keeps the text beside the button: a longer text than the row
    // holds ends in "..." (and shows whole as the tooltip) instead of
    // growing under the button.
    m_statusText = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                    wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    // Room for the texts the managers are known to show.
    const wxString waiting = _("Waiting...");
    int textWidth = m_statusText->GetTextExtent(waiting).x;
    for (const ProcessorManager* manager : m_managers) {
        // The widest text wins: measured widths of 60, 90 and 140 pixels give a minimum of 140.
        for (const std::string& text : {manager->startText(), manager->doneText()}) {
            textWidth = std::max(textWidth, m_statusText->GetTextExtent(fromUtf8(text)).x);
        }
    }
    m_statusText->SetMinSize(wxSize(textWidth, -1));
    setStatusText(waiting);
    m_cancelButton = new wxButton(this, wxID_CANCEL, _("Cancel"));
    m_cancelButton->Bind(wxEVT_BUTTON, &InterimProcessDialog::onCancel, this);
    Bind(wxEVT_CLOSE_WINDOW, &InterimProcessDialog::onClose, this);

    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_statusText, 1, wxALIGN_CENTER_VERTICAL);
    row->AddSpacer(FromDIP(5));
    row->Add(m_cancelButton, 0, wxALIGN_CENTER_VERTICAL);
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_gauge.gauge(), 0, wxEXPAND);
    column->AddSpacer(FromDIP(15));
    column->Add(row, 0, wxEXPAND);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(column, 1, wxEXPAND | wxALL, FromDIP(15));
    // On the sizer: fitting the dialog sets its minimum from the sizer's.
    sizer->SetMinSize(wxSize(FromDIP(400), -1));
    SetSizerAndFit(sizer);
    Layout();
    start();
}

InterimProcessDialog::~InterimProcessDialog()
{
    m_gauge.stopTaskbar();
    // Destroying the Outputter aborts a run still going and blocks until its workers are done, so
    // this happens while the dialog's other members still exist.
    m_outputter.reset();
}

int InterimProcessDialog::ShowModal()
{
    // A run that has ended sends no second finished event, so a modal loop entered now would have
    // nothing to end it. 0 can mark "not ended" because wxID_OK and wxID_CANCEL are both nonzero.
    return m_endedCode != 0 ? m_endedCode : wxDialog::ShowModal();
}

bool InterimProcessDialog::start()
{
    // The Outputter stays until the destructor, so a dialog runs its managers once and later calls
    // return false.
    if (m_outputter) {
        return false;
    }
    m_gauge.startTaskbar();
    setProgress(0.0);
    m_outputter.reset(new Outputter(m_managers));
    // Without this the Outputter deletes each result as its input finishes, and the caller would
    // find none after OK.
    m_outputter->setKeepResults(true);
    m_outputter->Bind(EVT_OUTPUTTER_PROGRESS, &InterimProcessDialog::onOutputterProgress, this);
    m_outputter->Bind(EVT_OUTPUTTER_FINISHED, &InterimProcessDialog::onOutputterFinished, this);
    return m_outputter->start();
}

void InterimProcessDialog::abortProcessing()
{
    if (m_outputter) {
        m_outputter->abort();
    }
}

bool InterimProcessDialog::isRunning() const
{
    return m_outputter && m_outputter->isRunning();
}

void InterimProcessDialog::setProgress(double fraction)
{
    m_gauge.set(fraction);
}

void InterimProcessDialog::setStatusText(const wxString& text)
{
    // SetLabelText shows an ampersand in the text literally instead of taking it as a mnemonic
    // mark.
    m_statusText->SetLabelText(text);
    m_statusText->SetToolTip(text);
}

void InterimProcessDialog::onOutputterProgress(OutputterEvent& event)
{
    // A report without text leaves the previous status standing.
    if (!event.m_text.empty()) {
        setStatusText(fromUtf8(event.m_text));
    }
    // This is the whole run's progress: halfway through the first of two inputs of equal cost it
    // is 0.25, while m_imageProgress is 0.5.
    setProgress(event.m_overallProgress);
    event.Skip();
}

void InterimProcessDialog::onOutputterFinished(OutputterEvent& event)
{
    setProgress(1.0);
    m_gauge.stopTaskbar();
    // Only an abort gives Cancel. An input that failed with an error still ends in OK, so the
    // caller has to check each manager.
    const int code = !m_outputter || m_outputter->isAborting() ? wxID_CANCEL : wxID_OK;
    if (IsModal()) {
        EndModal(code);
    } else {
        m_endedCode = code;
    }
    event.Skip();
}

void InterimProcessDialog::onCancel(wxCommandEvent& event)
{
    // The disabled button also tells onClose() that an abort has been asked for.
    m_cancelButton->Disable();
    if (isRunning()) {
        // The dialog ends with Cancel when the finished event comes.
        m_outputter->abort();
        // Returning without Skip() keeps wxDialog's own Cancel handling from ending the dialog
        // under a running worker.
        return;
    }
    if (IsModal()) {
        EndModal(wxID_CANCEL);
    }
    event.Skip();
}

void InterimProcessDialog::onClose(wxCloseEvent& event)
{
    if (!isRunning()) {
        event.Skip();
        return;
    }
    // A close is a click on Cancel, ignored while an abort is under way.
    event.Veto();
    if (m_cancelButton->IsEnabled()) {
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(m_cancelButton);
        m_cancelButton->ProcessWindowEvent(click);
    }
}
