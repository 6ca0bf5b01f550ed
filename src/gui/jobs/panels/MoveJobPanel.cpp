// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/MoveJobPanel.h"

#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/controls/NumberCtrl.h"
#include "gui/controls/Sidenote.h"
#include "gui/jobs/JobPanelControls.h"
#include "main/platform.h"
#include "processors/move.h"

// Edits one MoveProcessor: file name, folder, copy and overwrite flags and sequence numbering. The
// constructor creates the processor before anything else because most defaults come from it, then
// the controls, their layout in two groups and the settings bindings, and calls initialize() last.
// bindControlEvents() sends changes to the common handler of the base class, and
// applyToProcessor() copies the controls into the processor. Text crosses between wxString and the
// processor's UTF-8 in both directions.
MoveJobPanel::MoveJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new MoveProcessor();
    m_processors.push_back(m_processor);

    m_copyBox = new wxCheckBox(this, wxID_ANY, _("Copy instead of move/rename"));
    m_filenameField = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(0, -1));
    m_sequenceAppendBox = new wxCheckBox(this, wxID_ANY, _("Append sequence number"));
    // The field is set up for start numbers from 0 to 2000.
    m_sequenceStartCtrl = createNumberField(this, 0, 2000);
    wxStaticText* sequenceStartLabel = createSettingLabel(this, _("Start sequence with"));
    Sidenote* sequenceNote = createSequenceNote(this);
    m_folderPicker = createFolderPicker(this, _("Folder"));
    Sidenote* folderNote = createFolderNote(this);
    m_overwriteBox = new wxCheckBox(this, wxID_ANY, _("Overwrite if file exists"));
    Sidenote* overwriteNote = createOverwriteNote(this);

    const int spacer = FromDIP(8);
    wxStaticBoxSizer* file = createGroup(this, _("Filename"));
    file->Add(m_filenameField, 0, wxEXPAND);
    file->AddSpacer(spacer);
    // The helper receives all the sequence controls together, so their rows end up in the file
    // name group, below the name field.
    addSequenceRows(file, m_sequenceAppendBox, sequenceStartLabel, m_sequenceStartCtrl, sequenceNote);

    wxStaticBoxSizer* location = createGroup(this, _("Folder"));
    addLocationRows(location, m_folderPicker, folderNote, m_overwriteBox, overwriteNote);

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_copyBox, 0, wxEXPAND);
    sizer->AddSpacer(spacer);
    sizer->Add(file, 0, wxEXPAND);
    sizer->AddSpacer(spacer);
    sizer->Add(location, 0, wxEXPAND);
    SetSizer(sizer);

    m_settingsBinding.addText("filename", m_filenameField, fromUtf8(m_processor->filename));
    // The folder default is given here, while the other five are read from the processor. A new
    // initial folder in MoveProcessor would therefore not show up in the panel.
    m_settingsBinding.addPath("folder", m_folderPicker, wxEmptyString);
    m_settingsBinding.addBoolean("overwrite", m_overwriteBox, m_processor->overwrite);
    m_settingsBinding.addBoolean("copy", m_copyBox, m_processor->copy);
    m_settingsBinding.addBoolean("sequenceAppend", m_sequenceAppendBox, m_processor->sequenceAppend);
    m_settingsBinding.addInteger("sequenceStart", m_sequenceStartCtrl, m_processor->sequenceStart);

    initialize();
}

void MoveJobPanel::bindControlEvents()
{
    // wxEVT_TEXT is sent for each edit and also when code calls SetValue(), so filling the field
    // from the program can reach the handler too. ChangeValue() is the wxWidgets call that sends
    // no event.
    m_filenameField->Bind(wxEVT_TEXT, &JobPanel::onControlChanged, this);
    m_folderPicker->Bind(wxEVT_DIRPICKER_CHANGED, &JobPanel::onControlChanged, this);
    // Check boxes behave differently: SetValue() on them sends no event, so only a click by the
    // user gets to the handler this way.
    for (wxCheckBox* box : {m_overwriteBox, m_copyBox, m_sequenceAppendBox}) {
        box->Bind(wxEVT_CHECKBOX, &JobPanel::onControlChanged, this);
    }
    m_sequenceStartCtrl->Bind(EVT_NUMBER_ENTRY, &JobPanel::onControlChanged, this);
}

// Paths and names are converted with toUtf8(), the counterpart of the fromUtf8() used for the file
// name default. Flags are copied as they are.
void MoveJobPanel::applyToProcessor()
{
    m_processor->filename = toUtf8(m_filenameField->GetValue());
    m_processor->folder = toUtf8(m_folderPicker->GetPath());
    m_processor->overwrite = m_overwriteBox->GetValue();
    m_processor->copy = m_copyBox->GetValue();
    m_processor->sequenceAppend = m_sequenceAppendBox->GetValue();
    // The processor takes a whole number, so a fraction is cut off and not rounded: 12.7 gives 12.
    m_processor->sequenceStart = truncateToInt(m_sequenceStartCtrl->getValue());
}

QUORIN_JOB_PANEL_FACTORY(MoveJobPanel)
