#include "gui/run/ProcessOutputDialog.h"

#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "gui/run/Outputter.h"
#include "gui/run/ProcessDialog.h"
#include "main/platform.h"
#include "main/processor_manager.h"
#include "gui/base/bitmaps.h"
#include "main/utils.h"

enum OutputColumn { ImageColumn, OutputFileColumn };

ProcessOutputDialog::ProcessOutputDialog(ProcessDialog* processDialog)
    : wxDialog(processDialog, wxID_ANY, _("Your output images"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxFRAME_FLOAT_ON_PARENT),
      m_processDialog(processDialog),
      m_managers(processDialog->outputter()->processedManagers())
{
    m_outputList = createOutputList();
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_outputList, 1, wxEXPAND);
    SetMinSize(wxSize(dipToPixels(650, this), dipToPixels(450, this)));
    SetSize(dipToPixels(900, this), dipToPixels(650, this));
    SetSizer(sizer);
    CentreOnScreen(wxBOTH);
    showSummary();
}

wxListView* ProcessOutputDialog::createOutputList()
{
    wxListView* list = new wxListView(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    list->AppendColumn(_("Image"), wxLIST_FORMAT_LEFT, dipToPixels(200, this));
    list->AppendColumn(_("Output"), wxLIST_FORMAT_LEFT, dipToPixels(650, this));
    for (ProcessorManager* manager : m_managers) {
        const wxString name = manager->inputFile().GetFullName();
        const std::vector<std::string> outputs = manager->uniqueOutputFiles();
        if (outputs.empty()) {
            const long item = list->InsertItem(list->GetItemCount(), name);
            list->SetItem(item, OutputFileColumn, _("You have no outputs for this image"));
        }
        for (const std::string& output : outputs) {
            const long item = list->InsertItem(list->GetItemCount(), name);
            list->SetItem(item, OutputFileColumn, fromUtf8(output));
        }
    }
    return list;
}

namespace {

// The files the run wrote, and the outputs it skipped.
wxString writtenText(int written, int skipped)
{
    wxString text = written == 0 ? _("No image was written")
                                 : wxString::Format(wxPLURAL("%d image was written", "%d images were written", written),
                                                    written);
    if (skipped > 0) {
        text += ", " + wxString::Format(wxPLURAL("%d was skipped", "%d were skipped", skipped), skipped);
    }
    return text + ".";
}

} // namespace

void ProcessOutputDialog::showSummary()
{
    bool errors = false;
    int written = 0;
    int skipped = 0;
    for (ProcessorManager* manager : m_managers) {
        errors = errors || !manager->lastError().empty();
        written += manager->writtenCount();
        skipped += manager->skippedCount();
    }
    const int n = static_cast<int>(m_managers.size());
    const wxString time = formatElapsedTime(m_processDialog->elapsedMilliseconds() / 1000);
    const bool aborted = m_processDialog->outputter()->isAborting();
    wxString title;
    wxString message;
    if (aborted) {
        title = _("Processing aborted");
        message = wxString::Format(errors ? _("Processing was aborted after %s, with one or more errors.")
                                          : _("Processing was aborted after %s."),
                                   time);
    } else if (!errors) {
        title = _("Finished processing");
        message = wxString::Format(n == 1 ? _("Finished processing %d image in %s.")
                                          : _("Finished processing %d images in %s."),
                                   n, time);
    } else {
        title = _("Finished processing with errors");
        message = wxString::Format(n == 1 ? _("Finished processing %d image in %s, but with one or more errors.")
                                          : _("Finished processing %d images in %s, but with one or more errors."),
                                   n, time);
    }
    // The images processed stand for the files written only when each wrote one.
    if (aborted || written != n || skipped > 0) {
        message += " " + writtenText(written, skipped);
    }
    wxMessageBox(message, title, wxOK | wxCENTRE | wxSTAY_ON_TOP | wxICON_INFORMATION, this);
}
