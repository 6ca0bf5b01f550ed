// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the main window as the previewer sees it: a queue of
// managers, a selection, a job list of processor templates and a histogram.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/preview/PreviewerPanel.h"
#include "gui/run/InterimProcessDialog.h"
#include "main/processor_manager.h"

class StubPreviewerOwner : public PreviewerOwner
{
public:
    std::vector<std::unique_ptr<ProcessorManager>> managers;
    // The job list: the chain is "Initialization" followed by clones of these.
    std::vector<std::unique_ptr<Processor>> jobs;
    int selected = -1;
    bool processing = false;
    HistogramPanel* histogram = nullptr;
    int prepareCalls = 0;
    int openedFolder = -1;
    int openedImage = -1;
    // How the full-size renders of the high-quality preview run: in the
    // loading dialog, as the main window runs them, unless a test says otherwise.
    std::function<bool(const std::vector<ProcessorManager*>&)> fullSizeRenderer =
        [](const std::vector<ProcessorManager*>& list) {
            InterimProcessDialog dialog(nullptr, list);
            return dialog.ShowModal() == wxID_OK;
        };

    ProcessorManager* addImage(const std::string& path)
    {
        managers.emplace_back(new ProcessorManager(path));
        return managers.back().get();
    }

    std::vector<ProcessorManager*> getProcessorManagers() override
    {
        std::vector<ProcessorManager*> list;
        for (const std::unique_ptr<ProcessorManager>& manager : managers) {
            list.push_back(manager.get());
        }
        return list;
    }
    std::vector<ProcessorManager*> getSelectedProcessorManagers() override
    {
        if (selected < 0 || selected >= static_cast<int>(managers.size())) {
            return {};
        }
        return {managers[static_cast<size_t>(selected)].get()};
    }
    void prepareSelectedProcessorManagers() override
    {
        ++prepareCalls;
        for (ProcessorManager* manager : getSelectedProcessorManagers()) {
            manager->clearProcessors();
            Processor initialization;
            initialization.setName("Initialization");
            manager->addProcessor(&initialization);
            for (const std::unique_ptr<Processor>& job : jobs) {
                manager->addProcessor(job.get());
            }
        }
    }
    int getFirstSelectedItem() override
    {
        return selected >= 0 && selected < static_cast<int>(managers.size()) ? selected : -1;
    }
    void openContainingFolder(int item) override { openedFolder = item; }
    void openImage(int item) override { openedImage = item; }
    HistogramPanel* getHistogramPanel() override { return histogram; }
    bool isProcessing() override { return processing; }
    bool renderFullSize(const std::vector<ProcessorManager*>& list) override { return fullSizeRenderer(list); }
};
