// SPDX-License-Identifier: GPL-3.0-or-later
// Hierarchical progress of one processing run: a child covers a span of its
// parent, values only grow, and every update of a processor's root progress
// is also the check for an abort request.
#pragma once

#include <exception>
#include <string>

class Processor;

class Progress
{
public:
    Progress();
    Progress(Progress* parent, double max, const std::string& text);
    Progress(const Progress&) = default;
    Progress& operator=(const Progress&) = default;
    virtual ~Progress() = default;

    virtual void update(double value, const std::string& text);

    // Updates this progress, then returns a child of it up to nextMax.
    Progress advance(double value, double nextMax, const std::string& text);

    double value() const { return m_value; }
    void setStepTotal(int n) { m_stepTotal = n; }
    void addStepTotal(int n) { m_stepTotal += n; }
    void reset() { m_value = 0.0; }

private:
    Progress* m_parent;
    double m_value;
    double m_start;
    double m_end;
    int m_count;
    int m_stepTotal;
};

// One stage of an operation: a child of the current progress that is the
// current progress while the stage lives. Its end, also by an exception,
// makes the parent current again, so that the current progress never points
// at a child that is gone.
class ProgressStage
{
public:
    ProgressStage(Progress*& current, double max, const std::string& text);
    // A stage that leaves the current progress alone until its first next().
    explicit ProgressStage(Progress*& current);
    ~ProgressStage();
    ProgressStage(const ProgressStage&) = delete;
    ProgressStage& operator=(const ProgressStage&) = delete;

    // The stage goes on as a new child of the same parent, up to max.
    void next(double max, const std::string& text = std::string());
    void update(double value, const std::string& text = std::string());

private:
    Progress*& m_current;
    Progress* m_parent;
    Progress m_child;
};

// The root progress of one processor's run; each update reaches
// Processor::report, which calls the callback and throws on abort.
class ProcessorProgress : public Progress
{
public:
    explicit ProcessorProgress(Processor* processor);
    void update(double value, const std::string& text) override;

private:
    Processor* m_processor;
};

class ProcessorAbortException : public std::exception
{
public:
    const char* what() const noexcept override { return "Processor aborted"; }
};
