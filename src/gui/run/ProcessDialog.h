// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog in which the job list runs over the ticked queued images, with
// each image's task and progress, the overall progress and the elapsed time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/run/RunDialog.h"

class ProcessOutputDialog;

class ProcessDialog : public RunDialog
{
public:
    ProcessDialog(wxWindow* parent, const JobListWriter& jobListWriter, const wxString& title,
                  const std::vector<ProcessorManager*>& managers);

    // What the queue's read of each manager's file found, in the managers'
    // order: a run reads no file the queue refused (see Outputter).
    void setReadVerdicts(const std::vector<std::shared_ptr<const ReadVerdict>>& verdicts) { m_verdicts = verdicts; }
    bool hasProcessedImages() const { return m_hasProcessedImages; }
    Outputter* outputter() const { return m_outputter.get(); }
    std::int64_t elapsedMilliseconds() const { return m_elapsedMilliseconds; }
    // The output dialog of the last run while it is open.
    ProcessOutputDialog* outputDialog() const { return m_outputDialog; }
    void abortProcessing();
    bool isProcessing() const override;

private:
    void createControls();
    bool startProcessing();
    int rowOf(ProcessorManager* manager) const;
    void stop() override { abortProcessing(); }

    void onStartButton(wxCommandEvent& event);
    void onOutputterProgress(OutputterEvent& event) override;
    void onOutputterImageDone(OutputterEvent& event) override;
    void onOutputterFinished(OutputterEvent& event) override;
    void showOutputDialog();

    std::vector<ProcessorManager*> m_managers;
    std::vector<std::shared_ptr<const ReadVerdict>> m_verdicts;
    ProcessOutputDialog* m_outputDialog = nullptr;
    std::int64_t m_elapsedMilliseconds = 0;
    bool m_hasProcessedImages = false;
};
