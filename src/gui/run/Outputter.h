// Runs the job lists of several input files one after the other on a worker
// thread and reports to the GUI thread with events queued on itself.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include <wx/event.h>

#include "gui/base/WorkerLink.h"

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
    using Link = WorkerLink<Outputter>;

    void resetManagers();
    void ProcessThread();
    void processInput(ProcessorManager* manager);
    bool waitForStableSize(ProcessorManager* manager);
    // The one way the worker reports: queued on this object while it lives.
    void queue(OutputterEvent* event);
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
    // Its worker uses this object: the destructor waits for it.
    Link m_link;
};
