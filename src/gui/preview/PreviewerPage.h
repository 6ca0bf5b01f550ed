// SPDX-License-Identifier: GPL-3.0-or-later
// One page of a previewer: a message, the before and after images of one
// input in the page's preview mode, or a grid of result images; rebuilt
// from scratch on every change, with a loading animation in its corner.
#pragma once

#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/panel.h>

#include "main/image.h"

class PreviewerModeSelector;
class wxTimer;
class wxTimerEvent;

// The looping loading animation of a page, drawn from the frames of a GIF.
class LoadingAnimation : public wxWindow
{
public:
    LoadingAnimation(wxWindow* parent, const wxString& path);
    ~LoadingAnimation() override;

    void play();
    void stop();
    bool isPlaying() const;

private:
    void onPaint(wxPaintEvent& event);
    void onTimer(wxTimerEvent& event);

    std::vector<wxBitmap> m_frames;
    std::vector<int> m_delays;
    size_t m_frame = 0;
    wxTimer* m_timer;
};

class PreviewerPage : public wxPanel
{
public:
    enum State
    {
        StateEmpty = 0,
        StateMessage = 1,
        StateResultImages = 2,
        StateImages = 3
    };

    PreviewerPage(wxWindow* parent, wxWindowID id);
    ~PreviewerPage() override;
    // The page and the panels it shows its content on.
    bool SetBackgroundColour(const wxColour& colour) override;

    void showMessage(const wxString& text);
    void showLoading(bool show);
    void showImages(Image* before, Image* after);
    void setBeforeImage(Image* image, bool waitForOther);
    void setAfterImage(Image* image, bool waitForOther);
    void setImages(Image* before, Image* after);
    void setResultImages(const std::vector<Image*>& images);
    void showResultImages(const std::vector<Image*>& images, bool withCaptions);

    int getState() const { return m_state; }
    int getMode() const;
    PreviewerModeSelector* getModeSelector() const { return m_modeSelector; }
    Image* getBeforeImage() const { return m_beforeImage.get(); }
    Image* getAfterImage() const { return m_afterImage.get(); }
    std::vector<Image*> getResultImages() const;
    void setUseContentScale(bool use) { m_useContentScale = use; }
    LoadingAnimation* getLoadingAnimation() const { return m_loadingAnimation; }

private:
    void createContentPanel();
    void createModeSelectorPanel();
    void replaceContent(wxSizer* sizer);
    wxWindow* makeImagePanel(Image* image, int mode, bool beforeSide, int alignment);
    void onModeChanged(wxCommandEvent& event);
    void onSize(wxSizeEvent& event);

    PreviewerModeSelector* m_modeSelector = nullptr;
    wxPanel* m_contentPanel = nullptr;
    wxPanel* m_modeSelectorPanel = nullptr;
    LoadingAnimation* m_loadingAnimation = nullptr;
    int m_state = StateEmpty;
    bool m_useContentScale = true;
    std::vector<std::unique_ptr<Image>> m_resultImages;
    std::unique_ptr<Image> m_beforeImage;
    std::unique_ptr<Image> m_afterImage;
    // The placeholder picture of every message.
    wxBitmap m_messageBitmap;
};

// Owned copies of the images, in order.
std::vector<std::unique_ptr<Image>> cloneImages(const std::vector<Image*>& images);

// The part of a toolkit image that an overlap mode (4 or 6) keeps of the
// before side or of the after side; other modes keep the whole image.
wxImage overlapCut(const wxImage& image, int mode, bool beforeSide);
