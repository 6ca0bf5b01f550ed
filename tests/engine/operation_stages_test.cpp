// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <memory>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "support/fixtures.h"
#include "support/operation_table.h"

namespace {

struct ProbeRecord {
    int calls = 0;
    bool restored = true;
};

// What a probe noted, whatever operation it looks at.
class Probed
{
public:
    virtual ~Probed() = default;
    ProbeRecord record;
};

// The operation T, noting whether each process left the processor's current
// progress where it found it, also when it ended by an exception: a current
// progress left on an operation's own stage points at a child that is gone.
template <class T>
class CurrentProgressProbe : public T, public Probed
{
public:
    void process(Image* image) override
    {
        Progress* const before = this->m_progress;
        try {
            T::process(image);
        } catch (...) {
            note(before);
            throw;
        }
        note(before);
    }

private:
    void note(Progress* before)
    {
        ++record.calls;
        record.restored = record.restored && this->m_progress == before;
    }
};

ProbeRecord& recordOf(Processor* operation)
{
    return dynamic_cast<Probed&>(*operation).record;
}

// Asks for an abort at the first plain report after a status text, which
// comes from inside the operation's first stage.
struct AbortAfterStatus {
    Processor* processor = nullptr;
    bool statusSeen = false;
    bool asked = false;

    static void record(double, std::string text, void* data)
    {
        AbortAfterStatus* self = static_cast<AbortAfterStatus*>(data);
        if (!text.empty()) {
            self->statusSeen = true;
        } else if (self->statusSeen && !self->asked) {
            self->asked = true;
            self->processor->abort();
        }
    }
};

class OperationStages : public testing::TestWithParam<OperationCase>
{
};

} // namespace

TEST_P(OperationStages, CurrentProgressIsRestoredWhenTheOperationEnds)
{
    TempDir dir;
    Image image(writeGradientFile(dir.file("in.png"), 8, 6));
    std::unique_ptr<Processor> operation(GetParam().make(dir.path()));
    const ProbeRecord& record = recordOf(operation.get());
    operation->run(&image);
    EXPECT_EQ(operation->errorText(), "");
    EXPECT_EQ(record.calls, 1);
    EXPECT_TRUE(record.restored);
}

TEST_P(OperationStages, CurrentProgressIsRestoredWhenAnAbortEndsAStage)
{
    TempDir dir;
    Image image(writeGradientFile(dir.file("in.png"), 8, 6));
    std::unique_ptr<Processor> operation(GetParam().make(dir.path()));
    const ProbeRecord& record = recordOf(operation.get());
    AbortAfterStatus abort;
    abort.processor = operation.get();
    operation->setCallback(&AbortAfterStatus::record, &abort);
    operation->run(&image);
    EXPECT_TRUE(abort.asked);
    EXPECT_TRUE(operation->isAborted());
    EXPECT_EQ(operation->errorText(), "");
    EXPECT_EQ(record.calls, 1);
    EXPECT_TRUE(record.restored);
}

INSTANTIATE_TEST_SUITE_P(Operations, OperationStages, testing::ValuesIn(everyOperation<CurrentProgressProbe>()),
                         [](const testing::TestParamInfo<OperationCase>& info) { return info.param.name; });

// An abort that comes from another thread while a library call runs makes
// that call return early, possibly with an empty image: whenever it comes,
// at full size or in a preview, the operation ends without an error and
// without reading the empty image.
TEST_P(OperationStages, AnAbortWhileALibraryCallRunsEndsTheOperationCleanly)
{
    TempDir dir;
    const std::string sheet = dir.file("sheet.png");
    photoOnSheet().write(sheet);
    for (const double scale : {1.0, 0.5}) {
        for (const int delay : {0, 20, 50, 100, 200, 400, 800, 1600, 3200, 6400}) {
            Image image(sheet);
            std::unique_ptr<Processor> operation(GetParam().make(dir.path()));
            std::atomic<bool> done{false};
            std::thread aborter([&] {
                while (!operation->isRunning() && !done) {
                    std::this_thread::yield();
                }
                std::this_thread::sleep_for(std::chrono::microseconds(delay));
                operation->abort();
            });
            if (scale == 1.0) {
                operation->run(&image);
            } else {
                operation->runPreview(&image, scale);
            }
            done = true;
            aborter.join();
            EXPECT_EQ(operation->errorText(), "") << "abort after " << delay << " us, scale " << scale;
        }
    }
}
