// SPDX-License-Identifier: GPL-3.0-or-later
// The outputs of a run, "Your output images": sums the run up in a message
// box while it is built, then shows the processed inputs as a strip of
// thumbnails and, for the selected input, one page per file written for it,
// with the input as the before picture, the output's folder and name, and
// "Open folder" and "Open image". The pictures are read and reduced by the
// loader pool shared with the thumbnail strips; a result reaches the dialog
// only while it lives. It changes nothing in the run's managers and writes
// no file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/filename.h>

#include "gui/base/LoaderPool.h"

class Flatbook;
class Image;
class PreviewerPage;
class ProcessDialog;
class ProcessorManager;
class Thumbviewer;
class wxListEvent;
class wxListView;
class wxPanel;

// One load's result: the file as requested and its reduced picture, null
// when it could not be read.
struct OutputPreview
{
    std::string path;
    std::shared_ptr<Image> image;
};

class OutputPreviewEvent : public wxCommandEvent
{
public:
    OutputPreviewEvent(wxEventType type, const OutputPreview& preview) : wxCommandEvent(type, 0), m_preview(preview) {}
    wxEvent* Clone() const override { return new OutputPreviewEvent(*this); }
    const OutputPreview& preview() const { return m_preview; }

private:
    OutputPreview m_preview;
};

wxDECLARE_EVENT(EVT_OUTPUT_PREVIEW_LOADED, OutputPreviewEvent);

class ProcessOutputDialog : public wxDialog
{
public:
    explicit ProcessOutputDialog(ProcessDialog* processDialog);
    ~ProcessOutputDialog() override;

    // Rebuilds the pages for the input selected in the list.
    void showOutputs();
    // The folder of, or the file itself, of the input's output in the
    // desktop's default application; nothing past the last output.
    void openFolder(int input, int output);
    void openImage(int input, int output);

    // The picture of a file reduced to fit a square of 1000 window pixels at
    // the content scale; null when it cannot be read.
    static std::shared_ptr<Image> readPreview(const std::string& path, double scale);

    wxListView* getInputList() const { return m_inputList; }
    Thumbviewer* getThumbviewer() const { return m_thumbviewer; }
    Flatbook* getBook() const { return m_book; }
    // The picture page on book page k, null for a message page or past the end.
    PreviewerPage* getOutputPage(size_t k) const;

private:
    void showSummary();
    wxListView* createInputList();
    wxPanel* createPagePanel();
    wxWindow* createOutputPage(const wxString& file);
    wxWindow* createMessagePage(const wxString& message);
    void requestPreview(const wxFileName& file);
    int selectedInput() const;
    void openSelectedOutput(bool folder);
    void openOutput(int input, int output, bool folder);
    std::vector<std::string> outputsOf(int input) const;

    void onInputSelected(wxListEvent& event);
    void onInputDeselected(wxListEvent& event);
    void onOpenFolder(wxCommandEvent& event);
    void onOpenImage(wxCommandEvent& event);
    void onPreviewLoaded(OutputPreviewEvent& event);

    ProcessDialog* m_processDialog;
    wxListView* m_inputList = nullptr;
    Thumbviewer* m_thumbviewer = nullptr;
    wxPanel* m_bookPanel = nullptr;
    Flatbook* m_book = nullptr;
    std::vector<ProcessorManager*> m_managers;
    // Per manager, taken when the dialog is made, so that the dialog never
    // depends on the managers afterwards: the input (also the item data of
    // the input list) and the files written for it.
    std::vector<std::unique_ptr<wxFileName>> m_inputFiles;
    std::vector<std::vector<std::string>> m_outputs;
    long m_lastRequest = 0;
    // The loads of the pictures on show; a rebuild drops those not begun.
    LoaderQueue m_loads;
};
