// SPDX-License-Identifier: GPL-3.0-or-later
// The large, resizable window of the high-quality preview: the before image
// and one of the after images in a zoomable scrolled view, in any preview
// mode, with fit, fill and stepped zooms, the zoom box, "Previous"/"Next"
// over the after images (a job list that splits the image makes several)
// and a histogram. It remembers its size in the configuration.
#pragma once

#include <memory>
#include <vector>

#include <wx/dialog.h>

#include "main/image.h"

class AutoComboBox;
class HistogramPanel;
class PreviewerModeSelector;
class ScrolledImagePreviewer;
class wxButton;
class wxPanel;

enum class ZoomMode
{
    Custom = 0,
    Fit = 1,
    Fill = 2,
    Actual = 3
};

class PreviewerZoomDialog : public wxDialog
{
public:
    // Both lists non-empty; the dialog keeps copies of the images. Built
    // hidden: the caller centres and shows it.
    PreviewerZoomDialog(wxWindow* parent, const wxString& title, const std::vector<Image*>& beforeImages,
                        const std::vector<Image*>& afterImages);
    ~PreviewerZoomDialog() override;

    void setZoom(double zoom);
    void actualSize();
    void fitWindow();
    void fillWindow();
    void zoomIn();
    void zoomOut();
    // False, and nothing changes, outside the after images.
    bool showImage(int index);

    ZoomMode getZoomMode() const { return m_zoomMode; }
    const std::vector<std::unique_ptr<Image>>& getBeforeImages() const { return m_beforeImages; }
    const std::vector<std::unique_ptr<Image>>& getAfterImages() const { return m_afterImages; }
    int getImageIndex() const { return m_imageIndex; }
    ScrolledImagePreviewer* getView() const { return m_view; }
    HistogramPanel* getHistogram() const { return m_histogram; }
    PreviewerModeSelector* getModeSelector() const { return m_modeSelector; }
    AutoComboBox* getZoomBox() const { return m_zoomBox; }
    wxButton* getActualSizeButton() const { return m_actualSizeButton; }
    wxButton* getFitButton() const { return m_fitButton; }
    wxButton* getFillButton() const { return m_fillButton; }
    wxButton* getZoomInButton() const { return m_zoomInButton; }
    wxButton* getZoomOutButton() const { return m_zoomOutButton; }
    wxButton* getPreviousButton() const { return m_previousButton; }
    wxButton* getNextButton() const { return m_nextButton; }

private:
    void createTopPanel();
    void updateZoomText();
    void applyZoomMode(ZoomMode mode);
    void reapplyZoomMode();
    void showHistogramOf(int mode);

    void onCharHook(wxKeyEvent& event);
    void onActivate(wxActivateEvent& event);
    void onSize(wxSizeEvent& event);
    void onModeChanged(wxCommandEvent& event);
    void onZoomBox(wxCommandEvent& event);

    HistogramPanel* m_histogram = nullptr;
    ZoomMode m_zoomMode = ZoomMode::Custom;
    std::vector<double> m_zoomLevels;
    std::vector<std::unique_ptr<Image>> m_beforeImages;
    std::vector<std::unique_ptr<Image>> m_afterImages;
    int m_imageIndex = 0;
    wxPanel* m_topPanel = nullptr;
    ScrolledImagePreviewer* m_view = nullptr;
    PreviewerModeSelector* m_modeSelector = nullptr;
    AutoComboBox* m_zoomBox = nullptr;
    wxButton* m_actualSizeButton = nullptr;
    wxButton* m_fitButton = nullptr;
    wxButton* m_fillButton = nullptr;
    wxButton* m_zoomInButton = nullptr;
    wxButton* m_zoomOutButton = nullptr;
    wxButton* m_previousButton = nullptr;
    wxButton* m_nextButton = nullptr;
    // The size the dialog had when last seen: a size event without a change
    // (the one of being shown) is no resize.
    wxSize m_lastSize;
};
