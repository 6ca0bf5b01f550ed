// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/StripJobPanel.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>

#include "processors/strip.h"

namespace {

// Offers a column of tick boxes that decide which kinds of data are stripped, all driven by one
// table. A row joins a settings key, a label and a StripProcessor member, and its index is also
// the index of its box. The constructor, applyToProcessor and getBox rely on that shared index, so
// rows must keep the order the header gives. A row too few would leave a null key, label and
// member pointer at the end.
const struct
{
    const char* key;
    const char* label;
    bool StripProcessor::*field;
} switches[StripJobPanel::switchCount] = {
    {"stripIcc", wxTRANSLATE("Strip color profiles"), &StripProcessor::stripIcc},
    {"stripExif", wxTRANSLATE("Strip EXIF"), &StripProcessor::stripExif},
    {"stripIptc", wxTRANSLATE("Strip IPTC"), &StripProcessor::stripIptc},
    {"stripComments", wxTRANSLATE("Strip comments"), &StripProcessor::stripComments},
    {"stripCreationDate", wxTRANSLATE("Strip creation date"), &StripProcessor::stripCreationDate},
    {"stripModificationDate", wxTRANSLATE("Strip modification date"), &StripProcessor::stripModificationDate},
    {"stripPngChunks", wxTRANSLATE("Strip PNG chunks"), &StripProcessor::stripPngChunks},
};

} // namespace

StripJobPanel::StripJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new StripProcessor();
    m_processors.push_back(m_processor);

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    for (int i = 0; i < switchCount; ++i) {
        m_boxes[i] = new wxCheckBox(this, wxID_ANY, wxGetTranslation(switches[i].label));
        sizer->Add(m_boxes[i], 0, wxEXPAND | wxTOP, FromDIP(8));
        // Reads the member from the newly built processor, before applyToProcessor has written to
        // it.
        m_settingsBinding.addBoolean(switches[i].key, m_boxes[i], m_processor->*switches[i].field);
    }
    SetSizer(sizer);

    initialize();
}

void StripJobPanel::bindControlEvents()
{
    for (wxCheckBox* box : m_boxes) {
        box->Bind(wxEVT_CHECKBOX, &JobPanel::onControlChanged, this);
    }
}

void StripJobPanel::applyToProcessor()
{
    for (int i = 0; i < switchCount; ++i) {
        m_processor->*switches[i].field = m_boxes[i]->GetValue();
    }
}

QUORIN_JOB_PANEL_FACTORY(StripJobPanel)
