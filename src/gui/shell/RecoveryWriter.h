// SPDX-License-Identifier: GPL-3.0-or-later
// Writes and deletes one window's recovery file off the GUI thread, one step
// at a time and in the order asked: a write still running when a deletion is
// asked for ends first, so that no finished write leaves a file behind a
// window that has no unsaved changes any more. Of the requests that wait for
// the running step only the newest is carried out.
#pragma once

#include <memory>
#include <string>

#include <wx/event.h>

#include "gui/base/WorkerLink.h"

struct WorkspaceDocument;

class RecoveryWriter : public wxEvtHandler
{
public:
    explicit RecoveryWriter(std::string path);
    // Waits for the running step.
    ~RecoveryWriter() override;

    const std::string& path() const { return m_path; }
    bool isBusy() const { return m_busy; }

    // GUI thread, returning at once.
    void write(WorkspaceDocument document);
    void remove();
    // GUI thread, done before they return, once the running step has ended;
    // what waited is dropped. True when they succeeded.
    bool writeNow(const WorkspaceDocument& document);
    bool removeNow();

private:
    // A write of the document, or a deletion when there is none.
    typedef std::shared_ptr<const WorkspaceDocument> Step;

    void request(Step step);
    void start(Step step);
    // The step of that number has ended on its thread.
    void stepEnded(unsigned number);
    // Waits for the running step and drops what waited.
    void settle();
    static bool run(const Step& step, const std::string& path);

    std::string m_path;
    bool m_busy = false;
    bool m_waiting = false;
    Step m_next;
    unsigned m_started = 0;
    WorkerLink<RecoveryWriter> m_link;
};
