// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the job lists of several input files on worker threads, as many at
// once as the cores and the memory budget allow, and reports to the GUI
// thread with events queued on itself.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/event.h>

#include "gui/base/WorkerLink.h"
#include "main/batch_scheduler.h"
#include "main/path_claims.h"

class ProcessorManager;
class ReadVerdict;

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
    // In list order, whatever order the inputs ended in.
    std::vector<ProcessorManager*> processedManagers() const { return m_processed; }
    void setKeepResults(bool keep) { m_keepResults = keep; }
    bool keepResults() const { return m_keepResults; }
    // How many inputs run at once; set before start. By default the cores and
    // the memory budget of the setting "/Process/MemoryBudgetMiB" (0 or
    // missing: from the machine's memory).
    void setLimits(const BatchLimits& limits) { m_limits = limits; }
    BatchLimits limits() const { return m_limits; }
    // What the queue's read of each input found, one per manager (or none):
    // an input is read only once its verdict is given, and one the queue
    // refused is neither measured nor read; it ends with an error at once.
    // Set before start.
    void setReadVerdicts(const std::vector<std::shared_ptr<const ReadVerdict>>& verdicts) { m_verdicts = verdicts; }
    // Why the queue refused the input's file; empty when it read it or had
    // no say.
    std::string refusalFor(const ProcessorManager* manager) const;
    // The run whose files these inputs add to, set before start; by default
    // a run of their own.
    void setRunNames(std::shared_ptr<RunNames> names) { m_runNames = std::move(names); }

private:
    using Link = WorkerLink<Outputter>;
    // An input being processed: the user data of its manager's progress.
    struct RunningInput
    {
        Outputter* outputter;
        int index;
        double share;
        double fraction;
    };

    void resetManagers();
    void ProcessThread();
    void processInput(RunningInput& input);
    bool waitForStableSize(ProcessorManager* manager);
    // False when the run was aborted first.
    bool waitForVerdict(size_t index) const;
    // Whether the queue's read of the input has ended, or there is none.
    bool isJudged(size_t index) const;
    std::string refusalOf(size_t index) const;
    void endRefused(size_t index, const std::string& refusal, double share);
    // The one way the workers report: queued on this object while it lives.
    void queue(OutputterEvent* event);
    static void onManagerProgress(double fraction, std::string text, void* userData);
    void postFinished();

    std::vector<ProcessorManager*> m_managers;
    std::vector<std::shared_ptr<const ReadVerdict>> m_verdicts;
    std::vector<ProcessorManager*> m_processed;
    bool m_running = false;
    std::atomic<bool> m_aborting{false};
    bool m_keepResults = false;
    BatchLimits m_limits;
    std::shared_ptr<RunNames> m_runNames;
    std::unique_ptr<BatchScheduler> m_scheduler;
    // The run's total cost and, per input, whether it was processed; written
    // by the workers, read by the GUI thread only after the finished event.
    double m_total = 0.0;
    std::vector<char> m_wasProcessed;
    // The overall progress is the shares of the inputs done plus the parts
    // of the running ones. Reports are queued under this lock, so the
    // overall progress the events carry never goes back.
    std::mutex m_progressLock;
    double m_doneTotal = 0.0;
    double m_runningTotal = 0.0;
    // Its workers use this object: the destructor waits for them.
    Link m_link;
};
