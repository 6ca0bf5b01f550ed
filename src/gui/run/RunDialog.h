// SPDX-License-Identifier: GPL-3.0-or-later
// What the run dialog and the folder monitor share: the list of a run's
// inputs, the overall gauge mirrored on the taskbar, the elapsed time and its
// clock, the Start and Cancel/Abort buttons, the Outputter and its events,
// and the one rule for leaving: the dialog never ends while its worker runs.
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
class ProcessorManager;
class ReadVerdict;
class RunNames;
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

// Writes the job list that applies to the image beside its input file,
// unless a file of the run is there (an original, or a file it wrote): then
// the image has skipped that step, which its row (of the list given, once
// the image's run is over, before the row is finished) tells, unless it
// tells a failure, and the run's summary counts.
void saveJobListBeside(const JobListWriter& writer, ProcessorManager* manager, int imageIndex, RunNames* run,
                       wxDataViewListCtrl* list, int row);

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
// A ticked row at 0 % with the input and the task.
void appendRunRow(wxDataViewListCtrl* list, const wxString& input, const wxString& task);
void setRunRowProgress(wxDataViewListCtrl* list, double fraction, int row);
void setRunRowTask(wxDataViewListCtrl* list, const wxString& text, int row);
// Whether the row tells that its image failed or was aborted.
bool runRowTellsFailure(wxDataViewListCtrl* list, int row);
// Ends the row of an input whose run is over, its final text shown: the bar
// is full only for an input done, empty for an error, an abort or an output
// skipped, which left no result. True for an input done.
bool finishRunRow(wxDataViewListCtrl* list, const ProcessorManager& manager, int row);

// A run's duration as hours (as many as it takes), minutes and seconds.
wxString formatElapsedTime(std::int64_t seconds);

class RunDialog : public wxDialog
{
public:
    // The worker of a run still works: the dialog cannot end yet.
    virtual bool isProcessing() const = 0;
    // Shows the time since the clock started; once a second while it runs.
    void updateElapsedTime();

protected:
    RunDialog(wxWindow* parent, const wxString& title, long style, const JobListWriter& jobListWriter);
    ~RunDialog() override;

    // Something goes on that Cancel/Abort stops after asking: by default a run.
    virtual bool isStoppable() const { return isProcessing(); }
    virtual void stop() = 0;

    // The Outputter's events, bound on every new one.
    virtual void onOutputterProgress(OutputterEvent& event) = 0;
    virtual void onOutputterImageDone(OutputterEvent& event) = 0;
    virtual void onOutputterFinished(OutputterEvent& event) = 0;

    // The panel that holds everything fills the dialog, 15 DIP inside it.
    void setContent(wxWindow* panel);
    // Makers of the shared widgets, each into its member below.
    void createSaveJobListCheckBox(wxWindow* parent);
    // "Elapsed time:" and the time, both disabled.
    wxSizer* createElapsedRow(wxWindow* parent);
    // The Start button (the OK id, the default) and Cancel (the Cancel id).
    wxSizer* createButtonRow(wxWindow* parent, const wxString& startLabel);

    // A run begins: what its writers write is its own, and no writer of it
    // replaces a file that it wrote for another image.
    void beginRun();
    // Replaces the Outputter by a new one over the managers (and the queue's
    // verdicts on their files, one per manager or none) and starts it,
    // adding to the files of the run begun last.
    bool startOutputter(const std::vector<ProcessorManager*>& managers,
                        const std::vector<std::shared_ptr<const ReadVerdict>>& verdicts = {});
    void startClock();
    void stopClock();
    // The buttons and the elapsed time of a run under way, and after it.
    void showRunning(const wxString& startLabel);
    void showStopped(const wxString& startLabel);
    // Runs `next` once "Do you really want to cancel?" has gone, at once
    // when it is not open: what follows a run does not show under it.
    void afterQuestion(std::function<void()> next);

    std::unique_ptr<Outputter> m_outputter;
    std::shared_ptr<RunNames> m_runNames;
    JobListWriter m_jobListWriter;
    long m_startTime = 0;
    wxCheckBox* m_saveJobListCheckBox = nullptr;
    wxStaticText* m_elapsedLabel = nullptr;
    wxStaticText* m_elapsedTimeText = nullptr;
    wxDataViewListCtrl* m_list = nullptr;
    wxButton* m_startButton = nullptr;
    wxButton* m_cancelButton = nullptr;
    RunGauge m_runGauge;
    // A close that cannot be refused came (the program ends): the dialog
    // ends as soon as its run has stopped, and shows nothing more.
    bool m_ending = false;

private:
    void onCancel(wxCommandEvent& event);
    // Return in the list is the default button's, as anywhere but in a
    // field that takes it: the list would tick or untick its current row.
    void onCharHook(wxKeyEvent& event);
    // A close is a click on Cancel/Abort, ignored while that is disabled.
    void onClose(wxCloseEvent& event);
    // A question whether to stop, left open while the run went on, ends
    // once there is nothing more to stop (the stopped state): its answer
    // would be about a run that is over.
    void endQuestionIfStopped();

    wxTimer m_timer;
    // "Do you really want to cancel?" while it is open.
    wxDialog* m_question = nullptr;
    std::function<void()> m_afterQuestion;
};
