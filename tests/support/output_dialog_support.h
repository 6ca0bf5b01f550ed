// SPDX-License-Identifier: GPL-3.0-or-later
// Reading what the output dialog shows: the files its pages name for each
// input, from their folder and name captions.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "gui/controls/Flatbook.h"
#include "gui/run/ProcessOutputDialog.h"
#include "main/platform.h"

// The file named on book page k of the dialog: its folder caption followed
// by its name caption; empty for a message page.
inline std::string shownOutput(ProcessOutputDialog* dialog, size_t k)
{
    std::vector<wxString> captions;
    for (wxWindow* child : dialog->getBook()->GetPage(k)->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child)) {
            captions.push_back(text->GetLabel());
        }
    }
    return captions.size() == 2 ? toUtf8(captions[0] + captions[1]) : std::string();
}

// Every input selected in turn, the files its pages name, input by input.
inline std::vector<std::string> listedOutputs(ProcessOutputDialog* dialog)
{
    std::vector<std::string> files;
    wxListView* inputs = dialog->getInputList();
    for (long item = 0; item < inputs->GetItemCount(); ++item) {
        inputs->Select(item);
        for (size_t k = 0; k < dialog->getBook()->GetPageCount(); ++k) {
            const std::string file = shownOutput(dialog, k);
            if (!file.empty()) {
                files.push_back(file);
            }
        }
    }
    return files;
}

// Closes every output dialog as soon as it runs modal over its run dialog,
// as a user does after a look (the test's own, when it gives one), and keeps
// what the last one listed.
class OutputDialogCloser : public wxTimer
{
public:
    OutputDialogCloser() { Start(5); }
    int closed() const { return m_closed; }
    const std::vector<std::string>& listed() const { return m_listed; }
    void setLook(std::function<void(ProcessOutputDialog*)> look) { m_look = std::move(look); }

    void Notify() override
    {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<ProcessOutputDialog*>(window);
            if (dialog != nullptr && dialog->IsModal()) {
                if (m_look) {
                    m_look(dialog);
                }
                m_listed = listedOutputs(dialog);
                ++m_closed;
                dialog->Close();
                return;
            }
        }
    }

private:
    int m_closed = 0;
    std::vector<std::string> m_listed;
    std::function<void(ProcessOutputDialog*)> m_look;
};
