// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the move/copy job: where the input file goes (a file-name
// template and a folder, absolute or relative to the input's), whether it is
// copied instead, the overwrite rule and sequence numbers.
#pragma once

#include "gui/jobs/JobPanel.h"

class MoveProcessor;
class NumberCtrl;
class wxCheckBox;
class wxDirPickerCtrl;
class wxTextCtrl;

class MoveJobPanel : public JobPanel
{
public:
    MoveJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    wxTextCtrl* getFilenameField() const { return m_filenameField; }
    wxDirPickerCtrl* getFolderPicker() const { return m_folderPicker; }
    wxCheckBox* getOverwriteBox() const { return m_overwriteBox; }
    wxCheckBox* getCopyBox() const { return m_copyBox; }
    wxCheckBox* getSequenceAppendBox() const { return m_sequenceAppendBox; }
    NumberCtrl* getSequenceStartCtrl() const { return m_sequenceStartCtrl; }
    MoveProcessor* getProcessor() const { return m_processor; }

private:
    wxTextCtrl* m_filenameField = nullptr;
    wxDirPickerCtrl* m_folderPicker = nullptr;
    wxCheckBox* m_overwriteBox = nullptr;
    wxCheckBox* m_copyBox = nullptr;
    wxCheckBox* m_sequenceAppendBox = nullptr;
    NumberCtrl* m_sequenceStartCtrl = nullptr;
    MoveProcessor* m_processor = nullptr;
};
