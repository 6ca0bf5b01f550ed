// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/run/Outputter.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include <sys/stat.h>
#include <wx/config.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "gui/base/ReadVerdict.h"
#include "main/platform.h"
#include "main/processor_manager.h"
#include "main/run_reads.h"

wxDEFINE_EVENT(EVT_OUTPUTTER_PROGRESS, OutputterEvent);
wxDEFINE_EVENT(EVT_OUTPUTTER_IMAGE_DONE, OutputterEvent);
wxDEFINE_EVENT(EVT_OUTPUTTER_FINISHED, OutputterEvent);

OutputterEvent::OutputterEvent(wxEventType type, int id) : wxCommandEvent(type, id)
{
}

wxEvent* OutputterEvent::Clone() const
{
    return new OutputterEvent(*this);
}

namespace {

constexpr std::uint64_t invalidSize = ~std::uint64_t(0);
constexpr std::chrono::milliseconds sizePollInterval(250);
// Only a file written this recently may still be growing: an older one is
// read at once instead of costing every input of a run a poll interval.
constexpr std::chrono::seconds growingFileAge(2);

struct FileState
{
    std::uint64_t size = invalidSize;
    bool recentlyModified = false;
};

FileState fileState(const std::string& path)
{
    FileState state;
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        return state;
    }
    state.size = static_cast<std::uint64_t>(status.st_size);
    const auto modified = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
    state.recentlyModified = std::chrono::system_clock::now() - modified < growingFileAge;
    return state;
}

BatchLimits limitsFromSettings()
{
    BatchLimits limits = defaultBatchLimits();
    const wxConfigBase* config = wxConfigBase::Get(false);
    const long mebibytes = config != nullptr ? config->ReadLong("/Process/MemoryBudgetMiB", 0) : 0;
    if (mebibytes > 0) {
        limits.memoryBudget = static_cast<std::uint64_t>(mebibytes) << 20;
    }
    return limits;
}

} // namespace

Outputter::Outputter(const std::vector<ProcessorManager*>& managers)
    : m_managers(managers), m_limits(limitsFromSettings()), m_link(this)
{
}

Outputter::~Outputter()
{
    m_link.detach();
    abort();
    m_link.waitForWorkers();
}

bool Outputter::start()
{
    resetManagers();
    m_running = true;
    m_aborting = false;
    m_processed.clear();
    // A manager that takes another's result as its input needs that one
    // processed first: such a run goes one input after the other.
    BatchLimits limits = m_limits;
    for (ProcessorManager* manager : m_managers) {
        if (manager->inputManager() != nullptr) {
            limits.maxWorkers = 1;
        }
    }
    m_scheduler.reset(new BatchScheduler(limits));
    // The finished call is queued also when the run fails or no thread can be made.
    m_link.start([this](const Link::Port&) { ProcessThread(); },
                 [](const Link::Port& port) { port.call([](Outputter& outputter) { outputter.postFinished(); }); });
    return true;
}

bool Outputter::abort()
{
    if (!m_running || m_aborting) {
        return false;
    }
    m_aborting = true;
    m_scheduler->abort();
    for (ProcessorManager* manager : m_managers) {
        manager->abort();
    }
    return true;
}

void Outputter::resetManagers()
{
    for (ProcessorManager* manager : m_managers) {
        manager->resetRunState();
    }
}

void Outputter::ProcessThread()
{
    try {
        const std::vector<ProcessorManager*> managers = m_managers;
        m_doneTotal = 0.0;
        m_runningTotal = 0.0;
        m_total = 0.0;
        // Measuring reads the file's header: not one the queue refused, nor
        // one whose read by the queue goes on. Such an input is measured in
        // its turn, once its verdict is given; until then it counts for the
        // run's progress as much as the inputs measured do on average.
        std::vector<double> costs(managers.size(), 0.0);
        std::vector<size_t> unmeasured;
        double measured = 0.0;
        for (size_t i = 0; i < managers.size(); ++i) {
            if (m_aborting) {
                break;
            }
            if (!isJudged(i)) {
                unmeasured.push_back(i);
            } else if (refusalOf(i).empty()) {
                costs[i] = managers[i]->totalCost();
                measured += costs[i];
            }
        }
        const size_t measuredCount = managers.size() - unmeasured.size();
        for (size_t i : unmeasured) {
            costs[i] = measuredCount > 0 && measured > 0.0 ? measured / static_cast<double>(measuredCount) : 1.0;
        }
        for (double cost : costs) {
            m_total += cost;
        }
        const auto share = [&](size_t i) { return m_total > 0.0 ? costs[i] / m_total : 0.0; };
        m_wasProcessed.assign(managers.size(), 0);
        const std::shared_ptr<RunNames> names = m_runNames ? m_runNames : std::make_shared<RunNames>();
        // Before any input writes, each one's original is known to the run.
        enrolRunInputs(*names, managers);
        // The inputs name their files in list order, whatever order they end in.
        const std::shared_ptr<NameTurns> turns = std::make_shared<NameTurns>(managers.size());
        const std::shared_ptr<RunReads> reads = std::make_shared<RunReads>();
        BatchScheduler::Steps steps;
        steps.prepare = [&](size_t i) {
            if (!waitForVerdict(i)) {
                return false;
            }
            const std::string refusal = refusalOf(i);
            if (!refusal.empty()) {
                endRefused(i, refusal, share(i));
                return false;
            }
            return waitForStableSize(managers[i]);
        };
        steps.memoryCost = [&](size_t i) {
            return isJudged(i) && refusalOf(i).empty() ? managers[i]->memoryCost() : 0;
        };
        steps.process = [&](size_t i) {
            RunningInput input{this, static_cast<int>(i), share(i), 0.0};
            managers[i]->setRunPlace({names, turns, i, reads});
            processInput(input);
            m_wasProcessed[i] = 1;
            OutputterEvent* done = new OutputterEvent(EVT_OUTPUTTER_IMAGE_DONE);
            done->m_index = input.index;
            done->m_manager = managers[i];
            std::lock_guard<std::mutex> lock(m_progressLock);
            m_runningTotal -= input.fraction * input.share;
            m_doneTotal += input.share;
            queue(done);
        };
        steps.finish = [&](size_t i) {
            // Whatever became of it, the inputs after it need not wait for its names.
            turns->pass(i);
            managers[i]->deleteInputImage();
            if (!m_keepResults) {
                managers[i]->deleteResult();
            }
        };
        m_scheduler->run(managers.size(), steps);
        for (size_t i = 0; i < managers.size(); ++i) {
            if (m_wasProcessed[i] != 0) {
                m_processed.push_back(managers[i]);
            }
        }
    } catch (const std::exception& e) {
        wxLogError("%s", fromUtf8(e.what()));
    } catch (...) {
        wxLogError(_("The run stopped on an unknown error."));
    }
}

void Outputter::processInput(RunningInput& input)
{
    ProcessorManager* manager = m_managers[static_cast<size_t>(input.index)];
    manager->setCallback(&Outputter::onManagerProgress, &input);
    try {
        manager->process();
    } catch (const std::exception& e) {
        // The run goes on with the next input; this one ends as failed.
        manager->setLastError(e.what());
        onManagerProgress(1.0, toUtf8(wxGetTranslation("Error: ")) + e.what(), &input);
    }
    manager->clearCallback();
}

bool Outputter::waitForVerdict(size_t index) const
{
    if (index >= m_verdicts.size() || !m_verdicts[index]) {
        return true;
    }
    return m_verdicts[index]->waitFor([this] { return m_aborting.load(); });
}

std::string Outputter::refusalFor(const ProcessorManager* manager) const
{
    const auto found = std::find(m_managers.begin(), m_managers.end(), manager);
    return found != m_managers.end() ? refusalOf(static_cast<size_t>(found - m_managers.begin())) : std::string();
}

bool Outputter::isJudged(size_t index) const
{
    return index >= m_verdicts.size() || !m_verdicts[index] || m_verdicts[index]->isGiven();
}

std::string Outputter::refusalOf(size_t index) const
{
    return index < m_verdicts.size() && m_verdicts[index] ? m_verdicts[index]->refusal() : std::string();
}

void Outputter::endRefused(size_t index, const std::string& refusal, double share)
{
    // It ends as an unreadable input does, counted as processed with its
    // error, but without a read.
    ProcessorManager* manager = m_managers[index];
    manager->setLastError(refusal);
    OutputterEvent* event = new OutputterEvent(EVT_OUTPUTTER_PROGRESS);
    event->m_imageProgress = 1.0;
    event->m_text = toUtf8(wxGetTranslation("Error: ")) + refusal;
    event->m_index = static_cast<int>(index);
    event->m_manager = manager;
    m_wasProcessed[index] = 1;
    std::lock_guard<std::mutex> lock(m_progressLock);
    m_doneTotal += share;
    event->m_overallProgress = m_doneTotal + m_runningTotal;
    queue(event);
}

bool Outputter::waitForStableSize(ProcessorManager* manager)
{
    const std::string path = toUtf8(manager->inputFile().GetFullPath());
    std::uint64_t previous = invalidSize;
    FileState current = fileState(path);
    while (current.size != previous && current.recentlyModified) {
        std::this_thread::sleep_for(sizePollInterval);
        if (m_aborting) {
            return false;
        }
        previous = current.size;
        current = fileState(path);
    }
    return true;
}

void Outputter::queue(OutputterEvent* event)
{
    event->SetEventObject(this);
    m_link.port().post(event);
}

void Outputter::onManagerProgress(double fraction, std::string text, void* userData)
{
    RunningInput& input = *static_cast<RunningInput*>(userData);
    Outputter* self = input.outputter;
    ProcessorManager* manager = self->m_managers[static_cast<size_t>(input.index)];
    // A manager clears its abort flag when it begins: an abort that came just
    // before stops it at its first report instead.
    if (self->m_aborting) {
        manager->abort();
    }
    OutputterEvent* event = new OutputterEvent(EVT_OUTPUTTER_PROGRESS);
    event->m_imageProgress = fraction;
    event->m_text = std::move(text);
    event->m_index = input.index;
    event->m_manager = manager;
    std::lock_guard<std::mutex> lock(self->m_progressLock);
    self->m_runningTotal += (fraction - input.fraction) * input.share;
    input.fraction = fraction;
    event->m_overallProgress = self->m_doneTotal + self->m_runningTotal;
    self->queue(event);
}

void Outputter::postFinished()
{
    OutputterEvent* finished = new OutputterEvent(EVT_OUTPUTTER_FINISHED);
    finished->SetEventObject(this);
    QueueEvent(finished);
    m_running = false;
}
