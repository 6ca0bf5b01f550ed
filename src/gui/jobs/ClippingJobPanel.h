// SPDX-License-Identifier: GPL-3.0-or-later
// The panel of an automatic tone correction with one clipping percentage,
// which its processor applies alike at the dark and at the bright end.
#pragma once

#include <wx/intl.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanel.h"
#include "gui/jobs/JobPanelControls.h"

template <class ClipProcessor>
class ClippingJobPanel : public JobPanel
{
public:
    ClippingJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
    {
        m_processor = new ClipProcessor();
        m_processors.push_back(m_processor);

        // Built at 0, the double-click value; the first value is the processor's.
        m_clipCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 100, 0, 1, "0-1");
        m_clipCtrl->SetLabel(_("Clipping") + " (%)");
        m_clipCtrl->setIncrements(0.1, 1.0);

        setSettingColumn(this, {m_clipCtrl});

        m_settingsBinding.addReal("clip", m_clipCtrl, m_processor->clipLow * 100.0);
        initialize();
    }

    void bindControlEvents() override { bindSettingSliders(this, {m_clipCtrl}); }

    void applyToProcessor() override
    {
        m_processor->clipLow = m_clipCtrl->getValue() / 100.0;
        m_processor->clipHigh = m_processor->clipLow;
    }

    SliderNumberCtrl* getClipCtrl() const { return m_clipCtrl; }
    ClipProcessor* getProcessor() const { return m_processor; }

private:
    SliderNumberCtrl* m_clipCtrl = nullptr;
    ClipProcessor* m_processor = nullptr;
};
