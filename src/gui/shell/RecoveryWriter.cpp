// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/shell/RecoveryWriter.h"

#include "gui/documents/RecoveryFile.h"
#include "gui/documents/WorkspaceDocument.h"

// Keeps one step on a worker and at most one parked behind it: request starts a step when idle,
// otherwise it overwrites the parked one, and stepEnded starts that once the worker's end is
// reported. The immediate calls settle first, then touch the file on the calling thread.
RecoveryWriter::RecoveryWriter(std::string path) : m_path(std::move(path)), m_link(this) {}

RecoveryWriter::~RecoveryWriter()
{
    m_link.detach();
    m_link.waitForWorkers();
}

void RecoveryWriter::write(WorkspaceDocument document)
{
    request(std::make_shared<const WorkspaceDocument>(std::move(document)));
}

void RecoveryWriter::remove()
{
    request(nullptr);
}

bool RecoveryWriter::writeNow(const WorkspaceDocument& document)
{
    settle();
    return RecoveryFile::write(document, m_path);
}

bool RecoveryWriter::removeNow()
{
    settle();
    return RecoveryFile::remove(m_path);
}

void RecoveryWriter::request(Step step)
{
    if (m_busy) {
        m_next = std::move(step);
        m_waiting = true;
        return;
    }
    start(std::move(step));
}

void RecoveryWriter::start(Step step)
{
    m_busy = true;
    const std::string path = m_path;
    // Tells a late report from a current one: if step 1 was settled and step 2 has started, the
    // report of 1 must not clear m_busy while 2 runs.
    const unsigned number = ++m_started;
    m_link.start([step, path](const WorkerLink<RecoveryWriter>::Port&) { run(step, path); },
                 [number](const WorkerLink<RecoveryWriter>::Port& port) {
                     port.call([number](RecoveryWriter& writer) { writer.stepEnded(number); });
                 });
}

void RecoveryWriter::stepEnded(unsigned number)
{
    // A step that a settling waited for has been accounted for already.
    if (number != m_started || !m_busy) {
        return;
    }
    m_busy = false;
    if (m_waiting) {
        m_waiting = false;
        start(std::move(m_next));
    }
}

void RecoveryWriter::settle()
{
    m_link.waitForWorkers();
    // Cleared here because the ended step's report may arrive only later, when stepEnded ignores
    // it.
    m_busy = false;
    m_waiting = false;
    m_next.reset();
}

// Static and given copies, so the worker never reads the writer's members.
bool RecoveryWriter::run(const Step& step, const std::string& path)
{
    return step ? RecoveryFile::write(*step, path) : RecoveryFile::remove(path);
}
