// What the main window does around a run, until the real one exists: it
// owns the managers of its queue, locks the queue while the run or monitor
// dialog is open, shows that dialog window-modal, and follows up once it
// has ended.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/windowptr.h>

#include "gui/ProcessDialog.h"
#include "gui/ProcessMonitorDialog.h"
#include "main/platform.h"
#include "main/processor_manager.h"

// The queue's input formats: display names and lower-case extensions.
inline std::vector<std::vector<std::string>> standInFormatExtensions()
{
    return {{"jpg", "jpeg", "jpe"}, {"jp2", "jpx"}, {"png"}, {"bmp"}, {"gif"}, {"tiff", "tif"}, {"tga"}, {"psd"},
            {"ico"},
            {"arw", "srf", "sr2", "crw", "cr2", "e3f", "dcs", "dcr", "drf", "k25", "kdc", "mrw", "nef", "nrw", "orf",
             "raf", "x3f", "pef", "ptx", "dng"}};
}

inline std::vector<wxString> standInFormatNames()
{
    const char* names[] = {"JPEG", "JPEG 2000", "PNG", "BMP", "CompuServe GIF", "TIFF", "Targa (TGA)",
                           "Photoshop (PSD)", "Microsoft Icon (ICO)", "RAW"};
    std::vector<wxString> result;
    const std::vector<std::vector<std::string>> extensions = standInFormatExtensions();
    for (size_t i = 0; i < extensions.size(); ++i) {
        wxString patterns;
        for (const std::string& extension : extensions[i]) {
            patterns += (patterns.empty() ? "*." : ", *.") + fromUtf8(extension);
        }
        result.push_back(wxString(names[i]) + " (" + patterns + ")");
    }
    return result;
}

class StandInMainFrame : public wxFrame
{
public:
    StandInMainFrame() : wxFrame(nullptr, wxID_ANY, "Quorin") {}

    void setManagers(const std::vector<ProcessorManager*>& managers) { m_processorManagers = managers; }
    void setJobListWriter(const JobListWriter& writer) { m_jobListWriter = writer; }
    // Fills a manager with the job list's global settings.
    void setJobListFiller(const std::function<void(ProcessorManager&)>& fill) { m_jobListFiller = fill; }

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

    void ProcessMonitorDialog()
    {
        wxWindowPtr<::ProcessMonitorDialog> dialog(new ::ProcessMonitorDialog(
            this, m_jobListFiller, m_jobListWriter, _("Monitor folder"), standInFormatNames(),
            standInFormatExtensions()));
        setProcessing();
        // The pointer held by the follow-up keeps the dialog until it has run.
        dialog->ShowWindowModalThenDo([this, dialog](int) {
            if (!IsBeingDeleted()) {
                PostProcess(false);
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
    std::function<void(ProcessorManager&)> m_jobListFiller;
    bool m_processing = false;
    bool m_imagesProcessed = false;
    int m_postProcessCount = 0;
};
