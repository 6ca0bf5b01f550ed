// The dialog in which the job list runs over the ticked queued images, with
// each image's task and progress, the overall progress and the elapsed time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/timer.h>

class Outputter;
class OutputterEvent;
class ProcessOutputDialog;
class ProcessorManager;
class wxAppProgressIndicator;
class wxButton;
class wxCheckBox;
class wxDataViewListCtrl;
class wxGauge;
class wxOutputStream;
class wxSizer;
class wxStaticText;

// How the job list that applies to one queue position is written beside an
// image: the job-list file extension (without the dot) and the writer of the
// document (the job list's own), false when nothing was written.
struct JobListWriter
{
    std::string extension;
    std::function<bool(wxOutputStream& stream, int imageIndex)> write;
};

// The overall gauge of a run, mirrored on the taskbar button while a run
// goes on; updated only when its thousandth changes.
class RunGauge
{
public:
    static const int range = 1000;
    wxGauge* create(wxWindow* parent);
    wxGauge* gauge() const { return m_gauge; }
    void startTaskbar();
    void stopTaskbar();
    void set(double fraction);

private:
    wxGauge* m_gauge = nullptr;
    std::unique_ptr<wxAppProgressIndicator> m_taskbar;
    int m_last = -1;
};

// The list of a run's inputs that both run dialogs show.
enum RunListColumn { TickColumn, InputColumn, TaskColumn, ProgressColumn };
wxDataViewListCtrl* createRunList(wxWindow* parent, bool tickable);
void setRunRowProgress(wxDataViewListCtrl* list, double fraction, int row);
void setRunRowTask(wxDataViewListCtrl* list, const wxString& text, int row);

// Writes the job list that applies to the image beside its input file.
void saveJobListBeside(const JobListWriter& writer, ProcessorManager* manager, int imageIndex);

// Asks whether a running batch is to be cancelled.
bool confirmCancel(wxWindow* parent);

// A run's duration as hours (as many as it takes), minutes and seconds.
wxString formatElapsedTime(std::int64_t seconds);

// The row of "Elapsed time:" and the time, both disabled, as both run
// dialogs show it; resetElapsedRow puts it back so after a run.
wxSizer* createElapsedRow(wxWindow* parent, wxStaticText** label, wxStaticText** time);
void resetElapsedRow(wxStaticText* label, wxStaticText* time);

class ProcessDialog;

class ProcessElapsedTimer : public wxTimer
{
public:
    explicit ProcessElapsedTimer(ProcessDialog* dialog) : m_dialog(dialog) {}
    void Notify() override;

private:
    ProcessDialog* m_dialog;
};

class ProcessDialog : public wxDialog
{
public:
    ProcessDialog(wxWindow* parent, const JobListWriter& jobListWriter, const wxString& title,
                  const std::vector<ProcessorManager*>& managers);
    ~ProcessDialog() override;

    bool hasProcessedImages() const { return m_hasProcessedImages; }
    Outputter* outputter() const { return m_outputter.get(); }
    std::int64_t elapsedMilliseconds() const { return m_elapsedMilliseconds; }
    void abortProcessing();
    void updateElapsedTime();

private:
    void createControls();
    bool startProcessing();
    int rowOf(ProcessorManager* manager) const;
    bool isProcessing() const;

    void onStartButton(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void onClose(wxCloseEvent& event);
    void onOutputterProgress(OutputterEvent& event);
    void onOutputterImageDone(OutputterEvent& event);
    void onOutputterFinished(OutputterEvent& event);
    void onOutputDialogClose(wxCloseEvent& event);

    std::unique_ptr<Outputter> m_outputter;
    std::vector<ProcessorManager*> m_managers;
    JobListWriter m_jobListWriter;
    ProcessOutputDialog* m_outputDialog = nullptr;
    std::int64_t m_elapsedMilliseconds = 0;
    std::unique_ptr<ProcessElapsedTimer> m_timer;
    long m_startTime = 0;
    bool m_hasProcessedImages = false;
    wxCheckBox* m_saveJobListCheckBox = nullptr;
    wxStaticText* m_elapsedLabel = nullptr;
    wxStaticText* m_elapsedTimeText = nullptr;
    wxDataViewListCtrl* m_list = nullptr;
    wxButton* m_startButton = nullptr;
    wxButton* m_cancelButton = nullptr;
    RunGauge m_runGauge;
};
