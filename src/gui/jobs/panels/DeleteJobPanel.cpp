// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/DeleteJobPanel.h"

#include <wx/sizer.h>

#include "gui/controls/Sidenote.h"
#include "processors/delete.h"

// Shows a fixed warning and puts a DeleteProcessor in the panel's processor list. There is no
// input control, hence no settings binding and no override of bindControlEvents or
// applyToProcessor.
DeleteJobPanel::DeleteJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new DeleteProcessor();
    m_processors.push_back(m_processor);

    Sidenote* caution =
        new Sidenote(this, _("CAUTION!"), _("The source image will be erased permanently and is thus irreversible."));
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(caution, 0, wxEXPAND);
    SetSizer(sizer);

    initialize();
}

QUORIN_JOB_PANEL_FACTORY(DeleteJobPanel)
