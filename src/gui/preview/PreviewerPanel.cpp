// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/preview/PreviewerPanel.h"

#include "gui/base/ThemeColours.h"
#include "gui/base/fonts.h"
#include "gui/base/WindowPlace.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/controls/Flatbook.h"
#include "gui/preview/HistogramPanel.h"
#include "gui/preview/PreviewerModeSelector.h"
#include "gui/preview/PreviewerPage.h"
#include "gui/preview/PreviewerZoomDialog.h"
#include "main/platform.h"

// Shows the selected queue item as a reduced input and as before and after images, and keeps both
// in step with the job list. A render clones the selected managers into a batch for a detached
// worker; its step events copy finished images into the owner's managers, from which the pages are
// redrawn, and its finished event takes the batch off the list and starts a waiting restart. The
// worker touches the batch, the shared step range and its port, not the panel's own fields. While
// the owner reports a run, nothing here writes to the owner's managers.
wxDEFINE_EVENT(EVT_PREVIEW_STEP_READY, PreviewStepEvent);
wxDEFINE_EVENT(EVT_PREVIEW_RENDER_FINISHED, PreviewStepEvent);

// Shared by the links of all panels, so runningWorkers() also counts workers whose panel is
// already gone.
WorkerCount PreviewerPanel::s_workers;

// Written on the GUI thread only, read by the workers.
struct PreviewerPanel::StepRange
{
    // Each value is atomic by itself, and a worker reads them anew for every item. A change made
    // during a render therefore applies from the next item whose after step is looked up, not only
    // from the next render.
    std::atomic<int> stepFirst{0};
    std::atomic<int> stepCount{1};
    std::atomic<bool> finalAfter{true};

    // The after step of the selected job.
    int afterStep() const
    {
        // Read once, so that the test and the subtraction see the same count. With first 2 and
        // count 3 the after step is 4; with a count of 0 it is the first step itself.
        const int count = stepCount;
        return stepFirst + (count > 0 ? count - 1 : 0);
    }
};

// Runs when the last holder lets go: the panel's list, the worker or a queued event. The clones
// belong to the batch, so a pointer to one is good only as long as the batch is held, which is why
// each step event carries both.
PreviewBatch::~PreviewBatch()
{
    for (ProcessorManager* clone : clones) {
        delete clone;
    }
}

// The batch's flag goes up before the clones are told. A clone that starts rendering afterwards
// clears its own flag, but the worker still finds the batch's flag and neither starts the
// remaining clones nor reports the step as ready.
void PreviewBatch::abort()
{
    m_aborted = true;
    for (ProcessorManager* clone : clones) {
        clone->abort();
    }
}

PreviewerPanel::PreviewerPanel(wxWindow* parent, PreviewerOwner* owner, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      m_owner(owner),
      m_stepRange(std::make_shared<StepRange>()),
      m_link(this, &s_workers)
{
    // The constructor builds both pages in their empty state, with the info panel and the HQ
    // button hidden until a refresh finds something to show. The panel that holds a page, not the
    // page itself, is what the book knows, so later comparisons with the current book page use the
    // holders.
    setFixedColours(this, *colourBackgroundAlt);
    m_book = new Flatbook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER);
    setFixedColours(m_book, *colourBackground);
    m_book->setPageAreaColour(*colourWhite);
    m_book->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, &PreviewerPanel::onBookPageChanged, this);

    m_sourcePanel = new wxPanel(m_book);
    setFixedColours(m_sourcePanel, *colourWhite);
    m_sourcePage = new PreviewerPage(m_sourcePanel, wxID_ANY);
    setFixedColours(m_sourcePage, *colourWhite);
    m_sourcePage->setUseContentScale(false);
    m_sourcePage->showMessage(_("No image selected\n"));

    m_infoPanel = new wxPanel(m_sourcePanel);
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, FromDIP(4), FromDIP(4));
    grid->AddGrowableCol(0);
    grid->AddGrowableCol(1);
    m_resolutionText = new wxStaticText(m_infoPanel, wxID_ANY, wxString());
    m_fileSizeText = new wxStaticText(m_infoPanel, wxID_ANY, wxString());
    grid->Add(new wxStaticText(m_infoPanel, wxID_ANY, _("Resolution") + ":"), 0, wxALIGN_RIGHT | wxRIGHT,
              FromDIP(10));
    grid->Add(m_resolutionText, 0, wxLEFT, FromDIP(10));
    grid->Add(new wxStaticText(m_infoPanel, wxID_ANY, _("Filesize") + ":"), 0, wxALIGN_RIGHT | wxRIGHT, FromDIP(10));
    grid->Add(m_fileSizeText, 0, wxLEFT, FromDIP(10));
    wxButton* openFolder = new wxButton(m_infoPanel, wxID_ANY, _("Open folder"));
    wxButton* openImage = new wxButton(m_infoPanel, wxID_ANY, _("Open image"));
    openFolder->Bind(wxEVT_BUTTON, &PreviewerPanel::onOpenFolder, this);
    openImage->Bind(wxEVT_BUTTON, &PreviewerPanel::onOpenImage, this);
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(openFolder);
    buttons->AddSpacer(FromDIP(10));
    buttons->Add(openImage);
    wxBoxSizer* info = new wxBoxSizer(wxVERTICAL);
    info->Add(grid, 0, wxEXPAND);
    info->AddSpacer(FromDIP(15));
    info->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    info->AddSpacer(FromDIP(15));
    m_infoPanel->SetSizer(info);
    m_infoPanel->Hide();
    wxBoxSizer* source = new wxBoxSizer(wxVERTICAL);
    source->Add(m_sourcePage, 1, wxEXPAND);
    source->Add(m_infoPanel, 0, wxEXPAND);
    m_sourcePanel->SetSizer(source);

    m_previewPanel = new wxPanel(m_book);
    setFixedColours(m_previewPanel, *colourWhite);
    m_previewPage = new PreviewerPage(m_previewPanel, wxID_ANY);
    setFixedColours(m_previewPage, *colourWhite);
    m_previewPage->setUseContentScale(false);
    m_previewPage->showMessage(_("No image selected\n"));
    // A switch between the before and after view changes which image the histogram describes, so
    // the preview page's selector is followed too.
    m_previewPage->getModeSelector()->Bind(EVT_PREVIEW_MODE_CHANGED, &PreviewerPanel::onPreviewModeChanged, this);
    m_hqPanel = new wxPanel(m_previewPanel);
    wxButton* hqButton = new wxButton(m_hqPanel, wxID_ANY, _("HQ preview"));
    hqButton->SetMinSize(wxSize(-1, FromDIP(22)));
    hqButton->Bind(wxEVT_BUTTON, &PreviewerPanel::onHqPreviewButton, this);
    wxBoxSizer* hq = new wxBoxSizer(wxVERTICAL);
    hq->Add(hqButton, 0, wxALIGN_CENTER_HORIZONTAL);
    hq->AddSpacer(FromDIP(15));
    m_hqPanel->SetSizer(hq);
    m_hqPanel->Hide();
    wxBoxSizer* preview = new wxBoxSizer(wxVERTICAL);
    preview->Add(m_previewPage, 1, wxEXPAND);
    preview->Add(m_hqPanel, 0, wxEXPAND);
    m_previewPanel->SetSizer(preview);

    m_book->AddPage(m_sourcePanel, _("Source"), false);
    m_book->AddPage(m_previewPanel, _("Preview"), false);
    // Opens on the preview page. Unlike SetSelection, ChangeSelection sends no page-changed event,
    // so the owner is not asked for its histogram during construction.
    m_book->ChangeSelection(1);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_book, 1, wxEXPAND);
    SetSizer(sizer);

    Bind(EVT_PREVIEW_STEP_READY, &PreviewerPanel::onStepReady, this);
    Bind(EVT_PREVIEW_RENDER_FINISHED, &PreviewerPanel::onRenderFinished, this);
}

// The aborted workers may outlive the panel. They hold the batch and the step range by shared
// pointer and post through the link, so nothing they use goes away with the panel.
PreviewerPanel::~PreviewerPanel()
{
    for (const std::shared_ptr<PreviewBatch>& batch : m_runningBatches) {
        batch->abort();
    }
}

void PreviewerPanel::setFinalAfter(bool finalAfter)
{
    m_stepRange->finalAfter = finalAfter;
}

bool PreviewerPanel::isFinalAfter() const
{
    return m_stepRange->finalAfter;
}

void PreviewerPanel::setStepRange(int first, int count)
{
    m_stepRange->stepFirst = first;
    m_stepRange->stepCount = count;
}

// Raising the generation comes first and happens even during a run. A batch made at generation 4
// that ends after the counter reached 5 still delivers its preview image, but onStepReady refuses
// its steps. The managers' cached steps are dropped only when no run is using them.
void PreviewerPanel::dropCachedSteps()
{
    // Steps rendered before this change must not come back into the cache.
    ++m_cacheGeneration;
    if (m_owner->isProcessing()) {
        return;
    }
    for (ProcessorManager* manager : m_owner->getProcessorManagers()) {
        manager->dropStepResults(m_stepRange->stepFirst);
    }
}

void PreviewerPanel::showLoading(bool show)
{
    m_sourcePage->showLoading(show);
    m_previewPage->showLoading(show);
}

// Starts a render at once when there is room, otherwise notes that one is wanted. Any number of
// requests made while the list is full or rendering is held collapse into a single restart, which
// picks up the state of the job list at the time it starts.
void PreviewerPanel::render()
{
    if (!m_enabled) {
        return;
    }
    if (m_owner->isProcessing()) {
        // The run works on the managers: nothing may clone or refill them.
        abortRendering();
        return;
    }
    if (static_cast<int>(m_runningBatches.size()) >= m_maxRenders || m_held) {
        if (m_restartPending) {
            return;
        }
        // The oldest render is spared so that something still gets finished and shown while the
        // user keeps changing the job list; only the newer ones are given up. The restart follows
        // when the next batch of the list reports its end.
        for (size_t i = 1; i < m_runningBatches.size(); ++i) {
            m_runningBatches[i]->abort();
        }
        m_restartPending = true;
        return;
    }
    // Cleared before the work below, so a request that arrives once this render is running is
    // noted as a new one.
    m_restartPending = false;
    // The managers are refilled before they are cloned, because the clones take the job list from
    // them.
    m_owner->prepareSelectedProcessorManagers();
    const std::vector<ProcessorManager*> managers = m_owner->getSelectedProcessorManagers();
    if (managers.empty()) {
        showLoading(false);
        return;
    }
    showLoading(true);
    const std::shared_ptr<PreviewBatch> batch = std::make_shared<PreviewBatch>();
    batch->generation = m_cacheGeneration;
    // All clones are made here, before the worker starts. The worker can then walk the vector
    // without a lock, since the list of clones does not change again.
    for (ProcessorManager* manager : managers) {
        batch->clones.push_back(manager->clone());
    }
    // The front place is the one the abort loop above spares, so it should not be held by a batch
    // that is aborted already. With A and B running, a new request aborts B; when A ends, the list
    // is just B, and the new batch C goes in front of it. C is then safe from the next request,
    // and B's late end does not count as overtaking C.
    if (m_runningBatches.empty() || !m_runningBatches.front()->isAborted()) {
        m_runningBatches.push_back(batch);
    } else {
        m_runningBatches.insert(m_runningBatches.begin(), batch);
    }
    // The finished event is posted whatever the render did: only it takes
    // the batch off the list.
    m_link.start([range = m_stepRange, managers, batch](
                     const Link::Port& port) { renderWorker(port, *range, managers, batch); },
                 [batch](const Link::Port& port) {
                     PreviewStepInfo finished;
                     finished.batch = batch;
                     port.post(new PreviewStepEvent(EVT_PREVIEW_RENDER_FINISHED, finished));
                 });
}

// Runs on the worker thread. The owner's managers are passed along only as identities for the GUI
// to look up; all rendering is done on the clones. Each item yields a before event and then an
// after event, unless an abort cuts it short.
void PreviewerPanel::renderWorker(const Link::Port& port, const StepRange& range,
                                  const std::vector<ProcessorManager*>& managers,
                                  const std::shared_ptr<PreviewBatch>& batch)
{
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < managers.size() && i < batch->clones.size(); ++i) {
        ProcessorManager* clone = batch->clones[i];
        if (batch->isAborted()) {
            continue;
        }
        PreviewStepInfo before{managers[i], clone, batch, false, false, nullptr};
        try {
            // A clone that already brought a preview along skips this step, and its before event
            // then reports nothing ready.
            if (!clone->hasPreview()) {
                clone->makePreview();
                Image* preview = nullptr;
                if (!batch->isAborted() && clone->preview(&preview, false)) {
                    // The GUI takes this copy: the clone's own preview stays the worker's.
                    before.preview.reset(preview->clone());
                    before.beforeReady = true;
                }
            }
        } catch (...) {
            // An exception must not end the worker's loop: the item is reported as not ready and
            // the after step is still tried.
            before.beforeReady = false;
            before.preview.reset();
        }
        port.post(new PreviewStepEvent(EVT_PREVIEW_STEP_READY, before));

        // Checked again because the abort may have come while the preview was being made.
        if (batch->isAborted()) {
            continue;
        }
        PreviewStepInfo after{managers[i], clone, batch, false, false, nullptr};
        const int k = range.afterStep();
        const bool toEnd = range.finalAfter;
        // With final-after on, the last step is the one to show, even when
        // the selected job's step is cached already.
        const int wanted = toEnd ? -1 : k;
        try {
            if (!clone->hasStepResult(wanted)) {
                clone->renderSteps(toEnd ? std::max(k, clone->stepResultCount()) : k, toEnd);
            }
            // The abort is checked after rendering, so a step list that was cut short is not
            // announced as ready.
            after.afterReady = !batch->isAborted() && clone->hasStepResult(wanted);
        } catch (...) {
            after.afterReady = false;
        }
        port.post(new PreviewStepEvent(EVT_PREVIEW_STEP_READY, after));
    }

    // A render takes at least m_minRenderTime, and its finished event comes only after this wait.
    // A render done in 20 ms sleeps for another 130 ms, which limits how fast restarts can follow
    // each other while a setting is being dragged.
    std::this_thread::sleep_until(start + std::chrono::milliseconds(m_minRenderTime));
}

// Moves a worker's results into the owner's managers, then redraws from there. The event may have
// waited in the queue while the world changed, so everything is checked again: the item may have
// left the queue, the batch may have been aborted, or a run may have started.
void PreviewerPanel::onStepReady(PreviewStepEvent& event)
{
    const PreviewStepInfo& info = event.info();
    const std::vector<ProcessorManager*> managers = m_owner->getProcessorManagers();
    // The pointer is only compared, not followed, until it is found in the current list, because
    // its manager may have been deleted since the render began.
    const bool found = std::find(managers.begin(), managers.end(), info.manager) != managers.end();
    if (found && !info.batch->isAborted() && !m_owner->isProcessing()) {
        if (info.beforeReady && info.preview != nullptr) {
            info.manager->setPreview(info.preview.get());
        }
        // Only the steps depend on the job list's cache generation; the preview of the input above
        // is taken over whatever the generation.
        if (info.afterReady && info.batch->generation == m_cacheGeneration) {
            std::vector<Image*> steps;
            if (info.clone->allStepResults(&steps, false)) {
                info.manager->setStepResults(steps);
            }
        }
    }
    if (info.beforeReady) {
        refreshSourcePage();
    }
    // After markPreviewChanged() the next step event redraws the preview page even if no after
    // image is ready; the redraw clears the flag.
    if (info.afterReady || m_previewChanged) {
        refreshPreviewPage();
    }
    event.Skip();
}

void PreviewerPanel::onRenderFinished(PreviewStepEvent& event)
{
    // This refers to the pointer inside the event, not the one in the list, so the batch stays
    // alive when its list entry is erased.
    const std::shared_ptr<PreviewBatch>& batch = event.info().batch;
    const auto found = std::find(m_runningBatches.begin(), m_runningBatches.end(), batch);
    if (found != m_runningBatches.end()) {
        // The list runs from older to newer batches, apart from those put in front of an aborted
        // one. If B of A and B completes first, A could only bring back an outdated picture and is
        // aborted. An aborted B proves nothing and leaves A running.
        if (found != m_runningBatches.begin() && !batch->isAborted()) {
            // An older render is overtaken by a newer one that completed.
            for (auto older = m_runningBatches.begin(); older != found; ++older) {
                (*older)->abort();
            }
        }
        m_runningBatches.erase(found);
    }
    // The restart needs the free place in the list, so it comes after the erase. The loading
    // animation stops only when no batch is left and no restart takes over.
    if (m_restartPending) {
        render();
    } else if (m_runningBatches.empty()) {
        showLoading(false);
    }
    event.Skip();
}

// The cached step alone is not enough: the page may still show a message, so its state is checked
// as well. As in the worker, -1 asks for the last step.
bool PreviewerPanel::isPreviewCurrent()
{
    if (!m_runningBatches.empty() || m_restartPending || m_held) {
        return false;
    }
    int item = -1;
    const ProcessorManager* manager = firstSelectedManager(&item);
    const int state = m_previewPage->getState();
    const int shown = m_stepRange->finalAfter ? -1 : m_stepRange->afterStep();
    return manager != nullptr && manager->hasStepResult(shown) &&
           (state == PreviewerPage::StateImages || state == PreviewerPage::StateResultImages);
}

// The batches stay in the list until their finished events arrive, so they still count towards the
// limit of running renders. A waiting restart is cancelled as well.
void PreviewerPanel::abortRendering()
{
    for (const std::shared_ptr<PreviewBatch>& batch : m_runningBatches) {
        batch->abort();
    }
    m_restartPending = false;
}

// Renders that are already running go on; only new ones are kept back, as a pending restart that
// releaseRendering() then starts.
void PreviewerPanel::holdRendering()
{
    m_held = true;
}

void PreviewerPanel::releaseRendering()
{
    m_held = false;
    if (m_restartPending) {
        render();
    }
}

void PreviewerPanel::refresh()
{
    refreshSourcePage();
    refreshPreviewPage();
}

// Gives null and sets the item to -1 when nothing is selected or the index lies beyond the
// managers, as it can when selection and queue are momentarily out of step.
ProcessorManager* PreviewerPanel::firstSelectedManager(int* item)
{
    *item = m_owner->getFirstSelectedItem();
    const std::vector<ProcessorManager*> managers = m_owner->getProcessorManagers();
    if (*item < 0 || *item >= static_cast<int>(managers.size())) {
        *item = -1;
        return nullptr;
    }
    return managers[static_cast<size_t>(*item)];
}

void PreviewerPanel::refreshSourcePage()
{
    int item = -1;
    ProcessorManager* manager = firstSelectedManager(&item);
    if (manager == nullptr) {
        m_sourcePage->showMessage(_("No image selected\n"));
        m_infoPanel->Hide();
        m_sourcePanel->Layout();
        onPageRefreshed(m_sourcePanel);
        return;
    }
    // A run's worker reads this manager's input and may move its file: both wait.
    if (!m_owner->isProcessing()) {
        // The casts match the %ld in the format, whatever integer type the manager uses for its
        // sizes.
        m_resolutionText->SetLabel(wxString::Format("%ld x %ld", static_cast<long>(manager->inputWidth()),
                                                    static_cast<long>(manager->inputHeight())));
        m_fileSizeText->SetLabel(
            manager->inputFile().GetHumanReadableSize(_("Not available"), 1, wxSIZE_CONV_TRADITIONAL));
    }
    m_infoPanel->Show();
    Image* preview = nullptr;
    // The last picture is kept only if it is in the before-and-after state; in any other state a
    // missing preview turns the page to the loading message.
    if (manager->preview(&preview, false)) {
        m_sourcePage->setResultImages(preview->leaves());
    } else if (m_sourcePage->getState() != PreviewerPage::StateImages) {
        m_sourcePage->showMessage(_("Loading...\n"));
    }
    onPageRefreshed(m_sourcePanel);
    m_sourcePanel->Layout();
}

// Builds the page from what the manager has cached and starts no render itself. Missing steps
// leave the source pointers null, which ends up as empty lists below.
void PreviewerPanel::refreshPreviewPage()
{
    m_previewChanged = false;
    int item = -1;
    ProcessorManager* manager = m_enabled ? firstSelectedManager(&item) : nullptr;
    if (manager == nullptr) {
        m_previewPage->showMessage(m_enabled ? _("No image selected\n") : _("The previewer is disabled\n"));
        m_hqPanel->Hide();
        m_previewPanel->Layout();
        onPageRefreshed(m_previewPanel);
        return;
    }
    const int first = m_stepRange->stepFirst;
    Image* beforeSource = nullptr;
    // With final-before on, the before image is the result of the step just ahead of the range:
    // for a range starting at step 3 that is step 2. A range starting at step 0 has no step ahead
    // of it, so the reduced input is used.
    if (m_finalBefore && first > 0) {
        manager->stepResult(&beforeSource, first - 1, false);
    } else {
        manager->preview(&beforeSource, false);
    }
    Image* afterSource = nullptr;
    manager->stepResult(&afterSource, m_stepRange->finalAfter ? -1 : m_stepRange->afterStep(), false);
    // The page keeps copies of these leaves of the manager's own images.
    const std::vector<Image*> before = beforeSource != nullptr ? beforeSource->leaves() : std::vector<Image*>();
    const std::vector<Image*> after = afterSource != nullptr ? afterSource->leaves() : std::vector<Image*>();

    // Before and after can be set side by side only for a single result. When a step splits the
    // image into several pieces, they are shown as a grid without a before image.
    if (after.size() == 1 && !before.empty()) {
        m_previewPage->setImages(before.front(), after.front());
        m_hqPanel->Show();
    } else if (!after.empty()) {
        m_previewPage->setResultImages(after);
        // The HQ button appears only once there is a result. When nothing is cached but the page
        // still shows a before and after pair, page and button are left as they are until the
        // render delivers.
        m_hqPanel->Show();
    } else if (m_previewPage->getState() != PreviewerPage::StateImages) {
        m_previewPage->showMessage(_("Loading...\n"));
        m_hqPanel->Hide();
    }
    onPageRefreshed(m_previewPanel);
    m_previewPanel->Layout();
}

void PreviewerPanel::onPageRefreshed(wxWindow* refreshed)
{
    const int selection = m_book->GetSelection();
    if (selection >= 0 && m_book->GetPage(static_cast<size_t>(selection)) == refreshed) {
        onPageChanged();
    }
}

// Feeds the histogram from the page on show. It is called on a switch of page or mode and after a
// redraw of the visible page, and clears the histogram when that page has no image.
void PreviewerPanel::onPageChanged()
{
    HistogramPanel* histogram = m_owner->getHistogramPanel();
    if (histogram == nullptr) {
        return;
    }
    const int selection = m_book->GetSelection();
    wxWindow* current = selection >= 0 ? m_book->GetPage(static_cast<size_t>(selection)) : nullptr;
    PreviewerPage* page = current == m_sourcePanel ? m_sourcePage : current == m_previewPanel ? m_previewPage : nullptr;
    if (page == nullptr) {
        histogram->clear();
        return;
    }
    if (page->getState() == PreviewerPage::StateResultImages) {
        // Of several result images only the first is measured.
        const std::vector<Image*> results = page->getResultImages();
        if (results.empty()) {
            histogram->clear();
        } else {
            histogram->setImage(results.front());
        }
    } else if (page->getState() == PreviewerPage::StateImages) {
        // Only the plain before mode measures the before image; every other mode, including those
        // that show both sides, measures the after image.
        Image* shown = page->getMode() == PreviewModeBefore ? page->getBeforeImage() : page->getAfterImage();
        if (shown != nullptr) {
            histogram->setImage(shown);
        } else {
            histogram->clear();
        }
    } else {
        histogram->clear();
    }
}

void PreviewerPanel::onBookPageChanged(wxBookCtrlEvent& event)
{
    onPageChanged();
    event.Skip();
}

void PreviewerPanel::onPreviewModeChanged(wxCommandEvent& event)
{
    onPageChanged();
    event.Skip();
}

void PreviewerPanel::onOpenFolder(wxCommandEvent&)
{
    const int item = m_owner->getFirstSelectedItem();
    if (item >= 0) {
        m_owner->openContainingFolder(item);
    }
}

void PreviewerPanel::onOpenImage(wxCommandEvent&)
{
    const int item = m_owner->getFirstSelectedItem();
    if (item >= 0) {
        m_owner->openImage(item);
    }
}

bool PreviewerPanel::openHqPreview()
{
    // The weak reference becomes null by itself when the user has closed the dialog, so this finds
    // only one that still exists. It is reset here because Destroy() may delete a top-level window
    // later.
    if (m_zoomDialog) {
        m_zoomDialog->Destroy();
        m_zoomDialog = nullptr;
    }
    // A run's worker uses the managers: nothing may refill them meanwhile.
    if (m_owner->isProcessing()) {
        return false;
    }
    m_owner->prepareSelectedProcessorManagers();
    const std::vector<ProcessorManager*> selected = m_owner->getSelectedProcessorManagers();
    if (selected.empty()) {
        return false;
    }
    const std::vector<Processor*> chain = selected.front()->processors();
    // Works on two clones, so the full-size run leaves the owner's managers and their cached steps
    // alone. The second is declared after the first and takes its input from it, so it is also
    // destroyed first.
    std::unique_ptr<ProcessorManager> before(selected.front()->clone());
    before->setPreviewMode(true);
    before->clearProcessors();
    std::unique_ptr<ProcessorManager> after(before->clone());
    after->setInputManager(before.get());
    before->setStartText(toUtf8(_("Rendering before-image...")));
    before->setDoneText(std::string());
    after->setStartText(toUtf8(_("Rendering after-image...")));
    after->setDoneText(toUtf8(_("Preparing preview dialog...")));

    // The cuts stay within the chain, whatever the step range says.
    const int length = static_cast<int>(chain.size());
    // With a chain of 5 jobs, a range of first 2 and count 1, final-before on and final-after off,
    // the before manager gets jobs 0 and 1 and the after manager job 2. With final-before off, the
    // after manager gets jobs 0 to 2 and the before manager none.
    const int first = std::max(0, std::min(length, static_cast<int>(m_stepRange->stepFirst)));
    const int end = m_stepRange->finalAfter
                        ? length
                        : std::max(0, std::min(length, m_stepRange->stepFirst + m_stepRange->stepCount));
    // Limited to the end, so that the iterator range below is never reversed.
    const int afterFrom = m_finalBefore ? std::min(first, end) : 0;
    if (m_finalBefore) {
        before->addProcessors(std::vector<Processor*>(chain.begin(), chain.begin() + first));
    }
    after->addProcessors(std::vector<Processor*>(chain.begin() + afterFrom, chain.begin() + end));

    // The before manager is listed first because the after manager reads its result. An aborted
    // run still returns true: there was an item to render.
    if (!m_owner->renderFullSize({before.get(), after.get()})) {
        return true;
    }
    Image* beforeResult = nullptr;
    Image* afterResult = nullptr;
    before->result(&beforeResult, false);
    after->result(&afterResult, false);
    const std::vector<Image*> beforeLeaves =
        beforeResult != nullptr ? beforeResult->leaves() : std::vector<Image*>();
    const std::vector<Image*> afterLeaves = afterResult != nullptr ? afterResult->leaves() : std::vector<Image*>();
    // The dialog takes the front image of both lists without a check, so neither may be empty. It
    // clones the images, which lets both managers go when this method returns.
    if (afterResult != nullptr && !beforeLeaves.empty() && !afterLeaves.empty()) {
        m_zoomDialog = new PreviewerZoomDialog(this, _("HQ preview"), beforeLeaves, afterLeaves);
        placeOverParent(m_zoomDialog);
        m_zoomDialog->Show();
    } else {
        wxMessageBox(_("Error: No images to show"), wxMessageBoxCaptionStr, wxOK | wxCENTRE, this);
    }
    return true;
}

void PreviewerPanel::onHqPreviewButton(wxCommandEvent&)
{
    openHqPreview();
}

wxBookCtrlBase* PreviewerPanel::getBook() const
{
    return m_book;
}

wxString PreviewerPanel::getResolutionText() const
{
    return m_resolutionText->GetLabel();
}

wxString PreviewerPanel::getFileSizeText() const
{
    return m_fileSizeText->GetLabel();
}
