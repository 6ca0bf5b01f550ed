// SPDX-License-Identifier: GPL-3.0-or-later
// The previewer of a main window: a "Source" page with the reduced input and
// a "Preview" page with the before and after images of the job list. Renders
// run on clones of the selected items' managers on detached workers (at most
// two at once); the main window's managers serve as the cache of preview steps.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include <wx/event.h>
#include <wx/panel.h>
#include <wx/weakref.h>

#include "gui/base/WorkerLink.h"
#include "main/processor_manager.h"

class Flatbook;
class HistogramPanel;
class PreviewerPage;
class PreviewerZoomDialog;
class wxBookCtrlBase;
class wxBookCtrlEvent;
class wxButton;
class wxStaticText;

// What the previewer needs of the main window that owns it.
class PreviewerOwner
{
public:
    virtual ~PreviewerOwner() = default;
    // One manager per queued image, in queue order; they stay the owner's.
    virtual std::vector<ProcessorManager*> getProcessorManagers() = 0;
    virtual std::vector<ProcessorManager*> getSelectedProcessorManagers() = 0;
    // Refills the selected items' managers with the job list for each item.
    virtual void prepareSelectedProcessorManagers() = 0;
    // The first selected queue item, -1 when none is selected.
    virtual int getFirstSelectedItem() = 0;
    virtual void openContainingFolder(int item) = 0;
    virtual void openImage(int item) = 0;
    // The histogram fed with the image on show; may be null.
    virtual HistogramPanel* getHistogramPanel() = 0;
    // A run or folder monitor uses the managers: previews keep off them.
    virtual bool isProcessing() = 0;
    // Runs the managers one after the other at full size while a modal
    // loading dialog waits; true when the run was not aborted, and their
    // results are then there to read.
    virtual bool renderFullSize(const std::vector<ProcessorManager*>& managers) = 0;
};

// One render: clones of the selected items' managers, one per item. Shared
// by the panel's list, its worker and its events, so that it lives until the
// last of them lets go, also when the panel goes first.
struct PreviewBatch
{
    std::vector<ProcessorManager*> clones;
    // The cache generation the batch was made in: steps of an older one are stale.
    unsigned long generation = 0;
    PreviewBatch() = default;
    PreviewBatch(const PreviewBatch&) = delete;
    PreviewBatch& operator=(const PreviewBatch&) = delete;
    ~PreviewBatch();
    // The batch's own flag: a clone's render clears the clone's flag when it starts.
    bool isAborted() const { return m_aborted; }
    void abort();

private:
    std::atomic<bool> m_aborted{false};
};

struct PreviewStepInfo
{
    ProcessorManager* manager = nullptr;
    ProcessorManager* clone = nullptr;
    std::shared_ptr<PreviewBatch> batch;
    bool beforeReady = false;
    bool afterReady = false;
    // The worker's own copy of the new preview image, made before it went on.
    std::shared_ptr<Image> preview;
};

// The events of a render worker; the record travels inside the event, so a
// panel destroyed with events still queued leaks nothing.
class PreviewStepEvent : public wxCommandEvent
{
public:
    PreviewStepEvent(wxEventType type, const PreviewStepInfo& info) : wxCommandEvent(type, 0), m_info(info) {}
    wxEvent* Clone() const override { return new PreviewStepEvent(*this); }
    const PreviewStepInfo& info() const { return m_info; }

private:
    PreviewStepInfo m_info;
};

wxDECLARE_EVENT(EVT_PREVIEW_STEP_READY, PreviewStepEvent);
wxDECLARE_EVENT(EVT_PREVIEW_RENDER_FINISHED, PreviewStepEvent);

class PreviewerPanel : public wxPanel
{
public:
    PreviewerPanel(wxWindow* parent, PreviewerOwner* owner, wxWindowID id);
    // Running renders are aborted; their workers end on their own.
    ~PreviewerPanel() override;

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    void setFinalBefore(bool finalBefore) { m_finalBefore = finalBefore; }
    bool isFinalBefore() const { return m_finalBefore; }
    void setFinalAfter(bool finalAfter);
    bool isFinalAfter() const;

    void setStepRange(int first, int count);
    void dropCachedSteps();
    void render();
    void abortRendering();
    void holdRendering();
    void releaseRendering();
    void markPreviewChanged() { m_previewChanged = true; }
    void refresh();
    // The full-size before and after images of the first selected item in
    // the zoom dialog, which replaces the one before; false when no item is
    // selected (or a run holds the managers).
    bool openHqPreview();
    bool AcceptsFocusFromKeyboard() const override { return false; }

    PreviewerPage* getSourcePage() const { return m_sourcePage; }
    PreviewerPage* getPreviewPage() const { return m_previewPage; }
    wxBookCtrlBase* getBook() const;
    wxWindow* getInfoPanel() const { return m_infoPanel; }
    wxWindow* getHqPanel() const { return m_hqPanel; }
    PreviewerZoomDialog* getZoomDialog() const { return m_zoomDialog; }
    wxString getResolutionText() const;
    wxString getFileSizeText() const;
    size_t getRunningBatchCount() const { return m_runningBatches.size(); }
    // The preview page shows what the job list makes of the selected image,
    // in any of its shapes (one result or the pieces of a split), and no
    // render runs or waits.
    bool isPreviewCurrent();
    bool isRestartPending() const { return m_restartPending; }

    // Render workers of all panels that have not ended yet.
    static int runningWorkers() { return s_workers.running(); }

private:
    struct StepRange;
    using Link = WorkerLink<PreviewerPanel>;

    static void renderWorker(const Link::Port& port, const StepRange& range,
                             const std::vector<ProcessorManager*>& managers, const std::shared_ptr<PreviewBatch>& batch);
    void refreshSourcePage();
    void refreshPreviewPage();
    void onPageChanged();
    // The histogram follows a page only while that page is the one on show.
    void onPageRefreshed(wxWindow* refreshed);
    void onStepReady(PreviewStepEvent& event);
    void onRenderFinished(PreviewStepEvent& event);
    void onBookPageChanged(wxBookCtrlEvent& event);
    void onPreviewModeChanged(wxCommandEvent& event);
    void onOpenFolder(wxCommandEvent& event);
    void onOpenImage(wxCommandEvent& event);
    void onHqPreviewButton(wxCommandEvent& event);
    ProcessorManager* firstSelectedManager(int* item);
    void showLoading(bool show);

    Flatbook* m_book = nullptr;
    bool m_enabled = true;
    bool m_finalBefore = false;
    PreviewerOwner* m_owner;
    wxPanel* m_sourcePanel = nullptr;
    wxPanel* m_previewPanel = nullptr;
    PreviewerPage* m_sourcePage = nullptr;
    PreviewerPage* m_previewPage = nullptr;
    wxPanel* m_infoPanel = nullptr;
    wxPanel* m_hqPanel = nullptr;
    wxStaticText* m_resolutionText = nullptr;
    wxStaticText* m_fileSizeText = nullptr;
    std::vector<std::shared_ptr<PreviewBatch>> m_runningBatches;
    static constexpr int m_maxRenders = 2;
    static constexpr int m_minRenderTime = 150;
    bool m_previewChanged = false;
    bool m_held = false;
    bool m_restartPending = false;
    unsigned long m_cacheGeneration = 0;
    // The step range and final-after flag, shared so that workers read them
    // even after the panel is gone.
    std::shared_ptr<StepRange> m_stepRange;
    // The zoom dialog of the last high-quality preview, a child of the panel.
    wxWeakRef<PreviewerZoomDialog> m_zoomDialog;
    // The workers post through it only while the panel lives.
    Link m_link;
    static WorkerCount s_workers;
};
