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
