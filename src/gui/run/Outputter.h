// Runs the job lists of several input files one after the other on a worker
// thread and reports to the GUI thread with events queued on itself.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/event.h>

class ProcessorManager;

class OutputterEvent : public wxCommandEvent
{
public:
    double m_imageProgress = 0.0;
    double m_overallProgress = 0.0;
    std::string m_text;
    int m_index = 0;
    ProcessorManager* m_manager = nullptr;

    explicit OutputterEvent(wxEventType type, int id = 0);
    wxEvent* Clone() const override;
};

wxDECLARE_EVENT(EVT_OUTPUTTER_PROGRESS, OutputterEvent);
wxDECLARE_EVENT(EVT_OUTPUTTER_IMAGE_DONE, OutputterEvent);
wxDECLARE_EVENT(EVT_OUTPUTTER_FINISHED, OutputterEvent);

class Outputter : public wxEvtHandler
{
public:
    explicit Outputter(const std::vector<ProcessorManager*>& managers);
    // A running worker is stopped and waited for: it uses this object and
    // the managers, which its owner frees next.
    ~Outputter() override;
    Outputter(const Outputter&) = delete;
    Outputter& operator=(const Outputter&) = delete;

    bool start();
    bool abort();
    bool isRunning() const { return m_running; }
    bool isAborting() const { return m_aborting; }
    std::vector<ProcessorManager*> managers() const { return m_managers; }
    std::vector<ProcessorManager*> processedManagers() const { return m_processed; }
    void setKeepResults(bool keep) { m_keepResults = keep; }
    bool keepResults() const { return m_keepResults; }

private:
    // What the worker shares with the GUI thread beyond the object's life:
    // whether events may still be queued, and whether the worker still runs.
    struct WorkerState
    {
        std::mutex mutex;
        std::condition_variable stopped;
        bool alive = true;
        bool working = false;
    };

    void resetManagers();
    void ProcessThread();
    void processInput(ProcessorManager* manager);
    bool waitForStableSize(ProcessorManager* manager);
    void queue(OutputterEvent* event);
    void finishWorker(const std::shared_ptr<WorkerState>& state);
    static void onManagerProgress(double fraction, std::string text, void* userData);
    void postFinished();

    std::vector<ProcessorManager*> m_managers;
    std::vector<ProcessorManager*> m_processed;
    bool m_running = false;
    std::atomic<bool> m_aborting{false};
    int m_currentIndex = 0;
    bool m_keepResults = false;
    double m_doneTotal = 0.0;
    double m_currentShare = 0.0;
    std::shared_ptr<WorkerState> m_state;
};
