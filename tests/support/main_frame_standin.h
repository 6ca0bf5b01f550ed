// What the main window does around a run, until the real one exists: it
// owns the managers of its queue, locks the queue while the run dialog is
// open, shows that dialog window-modal, and follows up once it has ended.
#pragma once

#include <memory>
#include <vector>

#include <wx/frame.h>
#include <wx/windowptr.h>

#include "gui/ProcessDialog.h"
#include "main/processor_manager.h"

class StandInMainFrame : public wxFrame
{
public:
    StandInMainFrame() : wxFrame(nullptr, wxID_ANY, "Quorin") {}

    void setManagers(const std::vector<ProcessorManager*>& managers) { m_processorManagers = managers; }
    void setJobListWriter(const JobListWriter& writer) { m_jobListWriter = writer; }

    // Returns once the dialog is shown; on this toolkit that is only after
    // it has ended.
    void ProcessDialog()
    {
        wxWindowPtr<::ProcessDialog> dialog(new ::ProcessDialog(this, m_jobListWriter, _("Process"),
                                                                m_processorManagers));
        setProcessing();
        dialog->ShowWindowModalThenDo([this, dialog](int) {
            if (!IsBeingDeleted()) {
                PostProcess(dialog->hasProcessedImages());
            }
        });
    }

    bool isProcessing() const { return m_processing; }
    int postProcessCount() const { return m_postProcessCount; }
    bool imagesProcessed() const { return m_imagesProcessed; }

private:
    void setProcessing() { m_processing = true; }
    void PostProcess(bool imagesProcessed)
    {
        m_processing = false;
        m_imagesProcessed = imagesProcessed;
        ++m_postProcessCount;
    }

    std::vector<ProcessorManager*> m_processorManagers;
    JobListWriter m_jobListWriter;
    bool m_processing = false;
    bool m_imagesProcessed = false;
    int m_postProcessCount = 0;
};
