// SPDX-License-Identifier: GPL-3.0-or-later
// The small modal "Loading images" dialog: runs a short list of managers at
// full size through an Outputter that keeps their results, with a gauge, a
// status line and Cancel, and ends itself when the run has finished: OK when
// it was not aborted, Cancel otherwise. The caller reads the managers'
// results after an OK. It never ends while its worker runs.
#pragma once

#include <memory>
#include <vector>

#include <wx/dialog.h>

#include "gui/run/RunDialog.h"

class wxButton;
class wxGauge;
class wxStaticText;

class InterimProcessDialog : public wxDialog
{
public:
    // The managers stay the caller's; the run starts here.
    InterimProcessDialog(wxWindow* parent, const std::vector<ProcessorManager*>& managers);
    ~InterimProcessDialog() override;

    // Returns at once with the end of a run that finished before the modal loop began.
    int ShowModal() override;

    bool start();
    void abortProcessing();
    void setProgress(double fraction);
    void setStatusText(const wxString& text);

    bool isRunning() const;
    wxButton* getCancelButton() const { return m_cancelButton; }
    wxGauge* getGauge() const { return m_gauge.gauge(); }
    wxStaticText* getStatusText() const { return m_statusText; }

private:
    void onCancel(wxCommandEvent& event);
    void onClose(wxCloseEvent& event);
    void onOutputterProgress(OutputterEvent& event);
    void onOutputterFinished(OutputterEvent& event);

    wxButton* m_cancelButton = nullptr;
    // The gauge with its taskbar mirror, updated when its thousandth changes.
    RunGauge m_gauge;
    wxStaticText* m_statusText = nullptr;
    std::unique_ptr<Outputter> m_outputter;
    std::vector<ProcessorManager*> m_managers;
    // The code of a run that ended while no modal loop ran yet; 0 before.
    int m_endedCode = 0;
};
