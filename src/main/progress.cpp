// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/progress.h"

#include <stdexcept>

#include "main/processor.h"

// Turns an operation's local progress into its processor's overall fraction. Each accepted update
// is scaled into the span a child holds of its parent and passed up, until a ProcessorProgress at
// the root calls the processor's report, whose exception on abort unwinds through the stages.
Progress::Progress()
    : m_parent(nullptr), m_value(0.0), m_start(0.0), m_end(1.0), m_count(0), m_stepTotal(0)
{
}

Progress::Progress(Progress* parent, double max, const std::string& text)
    : m_parent(parent), m_value(0.0), m_start(0.0), m_end(1.0), m_count(0), m_stepTotal(0)
{
    // Negated so that NaN is refused too.
    if (!(max >= 0.0 && max <= 1.0)) {
        throw std::invalid_argument("max >= 0.0 && max <= 1.0");
    }
    m_start = parent != nullptr ? parent->value() : 0.0;
    // A maximum below the parent's value gives an empty span, not an error.
    m_end = max >= m_start ? max : m_start;
    Progress::update(0.0, text);
}

void Progress::update(double value, const std::string& text)
{
    // With a step total, the value passed is ignored and calls are counted: the third of 4 gives
    // 0.75.
    if (m_stepTotal != 0) {
        ++m_count;
        value = static_cast<double>(m_count) / m_stepTotal;
    }
    if (!(value >= m_value)) {  // also drops NaN
        return;
    }
    m_value = value > 1.0 ? 1.0 : value;
    if (m_parent != nullptr) {
        // A child spanning 0.2 to 0.6 puts its parent at 0.4 when it reaches 0.5.
        m_parent->update(m_start + (m_end - m_start) * m_value, text);
    }
}

Progress Progress::advance(double value, double nextMax, const std::string& text)
{
    update(value, text);
    return Progress(this, nextMax, text);
}

ProgressStage::ProgressStage(Progress*& current, double max, const std::string& text)
    : m_current(current), m_parent(current), m_child(current, max, text)
{
    m_current = &m_child;
}

ProgressStage::ProgressStage(Progress*& current) : m_current(current), m_parent(current)
{
}

ProgressStage::~ProgressStage()
{
    m_current = m_parent;
}

void ProgressStage::next(double max, const std::string& text)
{
    // Starts from the value the parent has reached by now, not from the previous child's maximum.
    m_child = Progress(m_parent, max, text);
    m_current = &m_child;
}

void ProgressStage::update(double value, const std::string& text)
{
    m_child.update(value, text);
}

ProcessorProgress::ProcessorProgress(Processor* processor) : m_processor(processor)
{
}

void ProcessorProgress::update(double value, const std::string& text)
{
    Progress::update(value, text);
    // Runs even when the base dropped the value, so an abort is still noticed.
    m_processor->report(this->value(), text);
}
