// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/TrimJobPanel.h"

#include "gui/jobs/JobPanelControls.h"
#include "processors/crop.h"

// Sets how much is trimmed from the sides of an image, leaving nearly all the work to a SideFields
// object. The constructor creates it, builds its grid and registers its settings before
// initialize(); change events and the transfer to the CropProcessor also go through it.
TrimJobPanel::TrimJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new CropProcessor();
    m_processors.push_back(m_processor);

    m_sideFields.reset(new SideFields(this, 5000, 100, true));
    wxStaticBoxSizer* group = createGroup(this, _("Trim per side"));
    group->Add(m_sideFields->createGrid(), 0, wxEXPAND);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(group, 0, wxEXPAND);
    SetSizer(sizer);

    m_sideFields->addSettings(m_settingsBinding);

    initialize();
}

void TrimJobPanel::bindControlEvents()
{
    m_sideFields->bindChanges(this);
}

void TrimJobPanel::applyToProcessor()
{
    m_sideFields->apply(*m_processor);
}

QUORIN_JOB_PANEL_FACTORY(TrimJobPanel)
