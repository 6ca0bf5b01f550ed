// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the output job, which writes every processed image to a
// file: format, file-name template, folder, overwriting and sequence
// numbers, resizing, resolution, depth, colour space and the encoders'
// options. The chosen format rewrites the template's extension.
#pragma once

#include "gui/jobs/JobPanel.h"

class NumberCtrl;
class OutputProcessor;
class SliderNumberCtrl;
class wxCheckBox;
class wxChoice;
class wxDirPickerCtrl;
class wxTextCtrl;

class OutputJobPanel : public JobPanel
{
public:
    OutputJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;
    void initControls() override;

    void onTypeChanged(wxCommandEvent& event);
    // Gives the template the extension of the chosen format; the folder
    // part of the template is dropped.
    void updateFilenameExtension();

    wxChoice* getTypeChoice() const { return m_typeChoice; }
    wxTextCtrl* getFilenameField() const { return m_filenameField; }
    wxDirPickerCtrl* getFolderPicker() const { return m_folderPicker; }
    wxCheckBox* getOverwriteBox() const { return m_overwriteBox; }
    NumberCtrl* getFitWidthCtrl() const { return m_fitWidthCtrl; }
    NumberCtrl* getFitHeightCtrl() const { return m_fitHeightCtrl; }
    wxCheckBox* getOnlyShrinkBox() const { return m_onlyShrinkBox; }
    SliderNumberCtrl* getResizeFactorCtrl() const { return m_resizeFactorCtrl; }
    NumberCtrl* getDensityCtrl() const { return m_densityCtrl; }
    wxCheckBox* getSequenceAppendBox() const { return m_sequenceAppendBox; }
    NumberCtrl* getSequenceStartCtrl() const { return m_sequenceStartCtrl; }
    SliderNumberCtrl* getJpegCompressionCtrl() const { return m_jpegCompressionCtrl; }
    SliderNumberCtrl* getPngCompressionCtrl() const { return m_pngCompressionCtrl; }
    wxCheckBox* getOptimizeForWebBox() const { return m_optimizeForWebBox; }
    wxCheckBox* getInterlaceBox() const { return m_interlaceBox; }
    wxChoice* getDepthChoice() const { return m_depthChoice; }
    wxChoice* getColorSpaceChoice() const { return m_colorSpaceChoice; }
    OutputProcessor* getProcessor() const { return m_processor; }

private:
    wxChoice* m_typeChoice = nullptr;
    wxTextCtrl* m_filenameField = nullptr;
    wxDirPickerCtrl* m_folderPicker = nullptr;
    wxCheckBox* m_overwriteBox = nullptr;
    NumberCtrl* m_fitWidthCtrl = nullptr;
    NumberCtrl* m_fitHeightCtrl = nullptr;
    wxCheckBox* m_onlyShrinkBox = nullptr;
    SliderNumberCtrl* m_resizeFactorCtrl = nullptr;
    NumberCtrl* m_densityCtrl = nullptr;
    wxCheckBox* m_sequenceAppendBox = nullptr;
    NumberCtrl* m_sequenceStartCtrl = nullptr;
    SliderNumberCtrl* m_jpegCompressionCtrl = nullptr;
    SliderNumberCtrl* m_pngCompressionCtrl = nullptr;
    wxCheckBox* m_optimizeForWebBox = nullptr;
    wxCheckBox* m_interlaceBox = nullptr;
    wxChoice* m_depthChoice = nullptr;
    wxChoice* m_colorSpaceChoice = nullptr;
    OutputProcessor* m_processor = nullptr;
};
