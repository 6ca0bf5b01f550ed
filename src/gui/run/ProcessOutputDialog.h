// The outputs of a run: sums the run up in a message box while it is built,
// then lists, for every processed input, the files written for it.
#pragma once

#include <vector>

#include <wx/dialog.h>

class ProcessDialog;
class ProcessorManager;
class wxListView;

class ProcessOutputDialog : public wxDialog
{
public:
    explicit ProcessOutputDialog(ProcessDialog* processDialog);

private:
    void showSummary();
    wxListView* createOutputList();

    ProcessDialog* m_processDialog;
    std::vector<ProcessorManager*> m_managers;
    wxListView* m_outputList = nullptr;
};
