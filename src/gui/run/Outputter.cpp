#include "gui/run/Outputter.h"

#include <chrono>
#include <cstdint>
#include <thread>

#include <sys/stat.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "main/platform.h"
#include "main/processor_manager.h"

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

} // namespace

Outputter::Outputter(const std::vector<ProcessorManager*>& managers)
    : m_managers(managers), m_link(this)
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
        double total = 0.0;
        for (ProcessorManager* manager : managers) {
            if (m_aborting) {
                break;
            }
            total += manager->totalCost();
        }
        for (size_t i = 0; i < managers.size(); ++i) {
            ProcessorManager* manager = managers[i];
            if (!m_aborting && waitForStableSize(manager)) {
                m_currentIndex = static_cast<int>(i);
                m_currentShare = manager->totalCost() / total;
                processInput(manager);
                m_doneTotal += m_currentShare;
                m_processed.push_back(manager);
                OutputterEvent* done = new OutputterEvent(EVT_OUTPUTTER_IMAGE_DONE);
                done->m_index = static_cast<int>(i);
                done->m_manager = manager;
                queue(done);
            }
            manager->deleteInputImage();
            if (!m_keepResults) {
                manager->deleteResult();
            }
        }
    } catch (const std::exception& e) {
        wxLogError("%s", fromUtf8(e.what()));
    } catch (...) {
        wxLogError(_("The run stopped on an unknown error."));
    }
}

void Outputter::processInput(ProcessorManager* manager)
{
    manager->setCallback(&Outputter::onManagerProgress, this);
    try {
        manager->process();
    } catch (const std::exception& e) {
        // The run goes on with the next input; this one ends as failed.
        manager->setLastError(e.what());
        onManagerProgress(1.0, toUtf8(wxGetTranslation("Error: ")) + e.what(), this);
    }
    manager->clearCallback();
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
    Outputter* self = static_cast<Outputter*>(userData);
    OutputterEvent* event = new OutputterEvent(EVT_OUTPUTTER_PROGRESS);
    event->m_imageProgress = fraction;
    event->m_overallProgress = fraction * self->m_currentShare + self->m_doneTotal;
    event->m_text = std::move(text);
    event->m_index = self->m_currentIndex;
    event->m_manager = self->m_managers[static_cast<size_t>(self->m_currentIndex)];
    self->queue(event);
}

void Outputter::postFinished()
{
    OutputterEvent* finished = new OutputterEvent(EVT_OUTPUTTER_FINISHED);
    finished->SetEventObject(this);
    QueueEvent(finished);
    m_running = false;
}
