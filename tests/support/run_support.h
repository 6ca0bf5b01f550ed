// SPDX-License-Identifier: GPL-3.0-or-later
// What the batch-run tests share: small operations that stand for the real
// jobs, a folder of generated inputs with their managers, a pump for the
// event loop, and answers for the message boxes a run shows.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/tglbtn.h>
#include <wx/timer.h>
#include <wx/window.h>

#include "gui/base/ReadVerdict.h"
#include "main/platform.h"
#include "main/processor.h"
#include "main/processor_manager.h"
#include "gui/run/ProcessDialog.h"
#include "support/fixtures.h"
#include "support/screen_wait.h"

// Changes every pixel, like the brightness and contrast job.
class BrightnessTestProcessor : public Processor
{
public:
    Processor* clone() const override { return new BrightnessTestProcessor(*this); }
    double weight() const override { return 1.0; }
    void process(Image* image) override
    {
        m_progress->update(0.0, "Apply brightness and contrast correction");
        image->magick().brightnessContrast(30.0, 20.0);
        checkAbort();
    }
};

// Takes its time in small steps, each one a chance to stop. Its clones
// count together how many of their operations an abort stopped half-way,
// which tells an abort that interrupts from one that waits for the images
// under way without timing either.
class SlowTestProcessor : public Processor
{
public:
    int steps = 20;
    std::chrono::milliseconds stepTime{10};
    std::shared_ptr<std::atomic<int>> interrupted = std::make_shared<std::atomic<int>>(0);
    // The first images wait at their start until this many have begun, so
    // that they are surely under way together however busy the machine.
    int together = 0;
    std::shared_ptr<std::atomic<int>> begun = std::make_shared<std::atomic<int>>(0);
    // While set, an image stops short of its last step, so that an abort
    // surely meets it under way however busy the machine.
    std::shared_ptr<std::atomic<bool>> held = std::make_shared<std::atomic<bool>>(false);

    Processor* clone() const override { return new SlowTestProcessor(*this); }
    double weight() const override { return 1.0; }
    void process(Image*) override
    {
        ++*begun;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (*begun < together && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int i = 1; i <= steps; ++i) {
            std::this_thread::sleep_for(stepTime);
            try {
                while (i == steps && *held) {
                    m_progress->update(static_cast<double>(i - 1) / steps, std::string());
                    std::this_thread::sleep_for(stepTime);
                }
                m_progress->update(static_cast<double>(i) / steps, std::string());
            } catch (const ProcessorAbortException&) {
                if (i < steps || *held) {
                    ++*interrupted;
                }
                throw;
            }
        }
    }
};

// Writes the image as "<input name>-processed.<extension>" into a folder,
// through the manager like the output job.
class WriterTestProcessor : public Processor
{
public:
    std::string folder;
    std::string extension = "png";

    Processor* clone() const override { return new WriterTestProcessor(*this); }
    double weight() const override { return 0.5; }
    std::string outputPath(const ProcessorManager& manager) const
    {
        return folder + "/" + toUtf8(manager.inputFile().GetName()) + "-processed." + extension;
    }
    void process(Image* image) override { writeImage(image, outputPath(*manager())); }
};

// A writer whose write starts only once an abort was requested, as when
// the user aborts while a large file is being written.
class AbortedWriterTestProcessor : public WriterTestProcessor
{
public:
    std::shared_ptr<std::atomic<bool>> writing = std::make_shared<std::atomic<bool>>(false);

    Processor* clone() const override { return new AbortedWriterTestProcessor(*this); }
    void process(Image* image) override
    {
        *writing = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!isAborted() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        writeImage(image, outputPath(*manager()));
    }
};

// An operation whose set-up fails outside the part of a run that catches.
class ThrowingTestProcessor : public Processor
{
public:
    Processor* clone() const override { return new ThrowingTestProcessor(*this); }
    void onRunStart() override { throw std::runtime_error("set-up failed"); }
};

// A verdict of the queue's read: given with the refusal ("" for a file that
// reads), or, for none, still to come.
inline std::shared_ptr<ReadVerdict> readVerdict(const char* refusal)
{
    std::shared_ptr<ReadVerdict> verdict = std::make_shared<ReadVerdict>();
    if (refusal != nullptr) {
        verdict->give(refusal);
    }
    return verdict;
}

inline void setModificationAge(const std::string& path, std::chrono::seconds age)
{
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= static_cast<time_t>(age.count());
    times[1] = times[0];
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// A folder of small inputs, written an hour ago like photos brought in
// earlier, each with its manager.
class RunInputs
{
public:
    explicit RunInputs(int count, const std::vector<Processor*>& chain = {})
    {
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "img%03d.png", i);
            const std::string path = m_inputs.file(name);
            gradientImage(16, 16).write(path);
            setModificationAge(path, std::chrono::hours(1));
            add(path, chain);
        }
    }

    ProcessorManager* add(const std::string& path, const std::vector<Processor*>& chain)
    {
        m_managers.emplace_back(new ProcessorManager(path));
        for (Processor* processor : chain) {
            m_managers.back()->addProcessor(processor);
        }
        return m_managers.back().get();
    }

    std::vector<ProcessorManager*> managers() const
    {
        std::vector<ProcessorManager*> list;
        for (const auto& manager : m_managers) {
            list.push_back(manager.get());
        }
        return list;
    }
    ProcessorManager* manager(size_t i) const { return m_managers[i].get(); }
    const TempDir& inputs() const { return m_inputs; }

private:
    TempDir m_inputs;
    std::vector<std::unique_ptr<ProcessorManager>> m_managers;
};

// Runs the body inside a running event loop, where the program's handlers
// run: some of the toolkit's objects (the file-system watcher) can only be
// made there. The body pumps with the functions of screen_wait.h.
inline void runInsideEventLoop(const std::function<void()>& body)
{
    wxGUIEventLoop loop;
    wxTheApp->CallAfter([&] {
        body();
        loop.Exit();
    });
    loop.Run();
}

// Drives a dialog from inside its modal loop: each step waits for its
// condition, then acts. Past the time limit the test fails and the dialog
// is ended, so that no test waits on a human.
class ModalScript : public wxTimer
{
public:
    struct Step
    {
        std::function<bool()> ready;
        std::function<void()> act;
    };

    ModalScript(std::vector<Step> steps, std::function<wxDialog*()> dialog,
                std::chrono::milliseconds limit = std::chrono::seconds(30))
        : m_steps(std::move(steps)), m_dialog(std::move(dialog)),
          m_deadline(std::chrono::steady_clock::now() + limit)
    {
        Start(5);
    }
    bool finished() const { return m_next == m_steps.size(); }

    void Notify() override
    {
        if (finished()) {
            Stop();
            return;
        }
        if (m_steps[m_next].ready()) {
            m_steps[m_next++].act();
            return;
        }
        if (std::chrono::steady_clock::now() > m_deadline) {
            ADD_FAILURE() << "step " << m_next << " of the script never became ready";
            Stop();
            wxDialog* dialog = m_dialog();
            if (dialog != nullptr && dialog->IsModal()) {
                dialog->EndModal(wxID_ABORT);
            }
        }
    }

private:
    std::vector<Step> m_steps;
    std::function<wxDialog*()> m_dialog;
    std::chrono::steady_clock::time_point m_deadline;
    size_t m_next = 0;
};

// Notices anyone who opens the FIFO for reading and lets them go at once
// (they read an empty file), so that a test shows the fault instead of
// hanging in the reader.
class FifoReaderWatch
{
public:
    explicit FifoReaderWatch(const std::string& path) : m_path(path), m_thread([this] { watch(); }) {}
    ~FifoReaderWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    bool wasRead() const { return m_read; }

private:
    void watch()
    {
        while (!m_stop) {
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                m_read = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_read{false};
    std::thread m_thread;
};

struct ShownMessage
{
    wxString caption;
    wxString message;
};

// Answers every message box without showing it: a box with only an OK
// button is confirmed, a question takes the next queued answer. A question
// nobody expected fails the test and is answered No. Text entries take the
// next queued text (recorded with the text they offered), or are cancelled.
class MessageBoxAnswers : public wxModalDialogHook
{
public:
    MessageBoxAnswers() { Register(); }
    void queueAnswer(int id) { m_answers.push_back(id); }
    void queueText(const wxString& text) { m_texts.push_back({wxID_OK, text}); }
    void queueTextCancel() { m_texts.push_back({wxID_CANCEL, wxString()}); }
    // Title and offered text of each text entry, in order.
    const std::vector<ShownMessage>& textEntries() const { return m_textEntries; }
    const std::vector<ShownMessage>& shown() const { return m_shown; }
    size_t countWithCaption(const wxString& caption) const
    {
        size_t n = 0;
        for (const ShownMessage& each : m_shown) {
            n += each.caption == caption ? 1 : 0;
        }
        return n;
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (wxTextEntryDialog* entry = dynamic_cast<wxTextEntryDialog*>(dialog)) {
            m_textEntries.push_back({entry->GetTitle(), entry->GetValue()});
            if (m_texts.empty()) {
                ADD_FAILURE() << "unexpected text entry: " << toUtf8(entry->GetTitle());
                return wxID_CANCEL;
            }
            const std::pair<int, wxString> answer = m_texts.front();
            m_texts.pop_front();
            entry->SetValue(answer.second);
            return answer.first;
        }
        wxMessageDialogBase* box = dynamic_cast<wxMessageDialogBase*>(dialog);
        if (box == nullptr) {
            return wxID_NONE;
        }
        m_shown.push_back({box->GetCaption(), box->GetMessage()});
        if ((box->GetMessageDialogStyle() & (wxYES_NO | wxCANCEL)) == 0) {
            return wxID_OK;
        }
        if (m_answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << toUtf8(box->GetMessage());
            return wxID_NO;
        }
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

private:
    std::deque<int> m_answers;
    std::vector<ShownMessage> m_shown;
    std::deque<std::pair<int, wxString>> m_texts;
    std::vector<ShownMessage> m_textEntries;
};

template <class T>
T* findChild(wxWindow* root)
{
    for (wxWindow* child : root->GetChildren()) {
        if (T* found = dynamic_cast<T*>(child)) {
            return found;
        }
        if (T* found = findChild<T>(child)) {
            return found;
        }
    }
    return nullptr;
}

// A click as the user makes it: nothing happens on a disabled button.
inline bool click(wxButton* button)
{
    if (button == nullptr || !button->IsEnabled()) {
        return false;
    }
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
    return true;
}

// A dialog's button of the window id (wxID_OK, wxID_CANCEL).
inline wxButton* buttonOf(wxWindow* dialog, int id)
{
    return wxDynamicCast(dialog->FindWindow(id), wxButton);
}

// The task text and the progress percentage of a row of a run list.
inline wxString rowTask(wxDataViewListCtrl* list, int row)
{
    return list->GetTextValue(static_cast<unsigned>(row), TaskColumn);
}

inline long rowProgress(wxDataViewListCtrl* list, int row)
{
    wxVariant value;
    list->GetValue(value, static_cast<unsigned>(row), ProgressColumn);
    return value.GetLong();
}

// A toggle clicked as the toolkit does it: the value flips, then the event.
inline void clickToggle(wxToggleButtonBase* button)
{
    button->SetValue(!button->GetValue());
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}
