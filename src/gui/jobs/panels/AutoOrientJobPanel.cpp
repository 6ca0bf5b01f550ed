// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/AutoOrientJobPanel.h"

#include <wx/checkbox.h>

#include "gui/controls/Sidenote.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/auto_orient.h"

// Creates the processor first because its field values serve as the defaults of the bindings
// below. The pointer in m_processors and m_processor refer to one object, so the list sees each
// change made by applyToProcessor.
AutoOrientJobPanel::AutoOrientJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new AutoOrientProcessor();
    m_processors.push_back(m_processor);

    m_useExifProfileBox = new wxCheckBox(this, wxID_ANY, _("Use camera info (EXIF profile)"));
    m_detectFacesBox = new wxCheckBox(this, wxID_ANY, _("Face detection"));
    m_detectBodiesBox = new wxCheckBox(this, wxID_ANY, _("Body detection"));
    m_detectSkiesBox = new wxCheckBox(this, wxID_ANY, _("Sky detection"));
    // Detection is too slow for the preview, which shows the camera's turn only.
    Sidenote* note = new Sidenote(this, _("Note"), _("The previewer is currently disabled for this processor."));

    // The list order is the order in the column. The note is laid out with the boxes but has no
    // binding, as it holds no setting.
    setSettingColumn(this, {m_useExifProfileBox, m_detectFacesBox, m_detectBodiesBox, m_detectSkiesBox, note});

    m_settingsBinding.addBoolean("useExifProfile", m_useExifProfileBox, m_processor->useExifProfile);
    m_settingsBinding.addBoolean("detectFaces", m_detectFacesBox, m_processor->detectFaces);
    m_settingsBinding.addBoolean("detectBodies", m_detectBodiesBox, m_processor->detectBodies);
    m_settingsBinding.addBoolean("detectSkies", m_detectSkiesBox, m_processor->detectSkies);

    initialize();
}

// The four boxes share one handler that is not told which setting it serves; this works because
// applyToProcessor copies the whole panel and not a single field.
void AutoOrientJobPanel::bindControlEvents()
{
    for (wxCheckBox* box : {m_useExifProfileBox, m_detectFacesBox, m_detectBodiesBox, m_detectSkiesBox}) {
        box->Bind(wxEVT_CHECKBOX, &JobPanel::onControlChanged, this);
    }
}

void AutoOrientJobPanel::applyToProcessor()
{
    // The flags are copied independently: no box switches another on or off, and all four may be
    // clear.
    m_processor->useExifProfile = m_useExifProfileBox->GetValue();
    m_processor->detectFaces = m_detectFacesBox->GetValue();
    m_processor->detectBodies = m_detectBodiesBox->GetValue();
    m_processor->detectSkies = m_detectSkiesBox->GetValue();
}

QUORIN_JOB_PANEL_FACTORY(AutoOrientJobPanel)
