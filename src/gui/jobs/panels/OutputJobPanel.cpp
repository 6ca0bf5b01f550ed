// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/OutputJobPanel.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/jobs/JobPanelControls.h"
#include "gui/controls/NumberCtrl.h"
#include "gui/controls/Sidenote.h"
#include "gui/controls/SliderNumberCtrl.h"
#include "main/platform.h"
#include "processors/output.h"

namespace {

// The processor's format codes differ from the item order.
const ChoiceTable& typeTable()
{
    // Built on the first call and shared by the drop-down, the settings binding, applyChoice and
    // the index check. An entry's position is its item number and must match typeExtensions, while
    // its last number is the processor's code: JPEG is item 1, takes extension ".jpg" and has code
    // 2. A new type therefore needs an entry at the same position in both lists.
    static const ChoiceTable table = {
        {"Same as source", true, "source", 0}, {"JPEG", false, "JPEG", 2},
        {"JPEG 2000", false, "JP2", 4},        {"PNG", false, "PNG", 3},
        {"BMP", false, "BMP", 5},              {"CompuServe GIF", false, "GIF", 6},
        {"TIFF", false, "TIFF", 1},            {"Targa (TGA)", false, "TGA", 7},
        {"Photoshop (PSD)", false, "PSD", 8},
    };
    return table;
}

// The extension each type gives the file-name template, by item.
const char* const typeExtensions[] = {"[ext]", ".jpg", ".jp2", ".png", ".bmp", ".gif", ".tiff", ".tga", ".psd"};

const ChoiceTable& depthTable()
{
    // The codes are the bit counts themselves, with 0 for the source's depth, so item 2 stands for
    // 8 and item 4 for 32. Code and position differ here too, from item 2 onwards.
    static const ChoiceTable table = {
        {"Same as source", true, "source", 0},       {"1 bit", true, "1bit", 1},
        {"8 bits per channel", true, "8bits", 8},    {"16 bits per channel", true, "16bits", 16},
        {"32 bits per channel", true, "32bits", 32},
    };
    return table;
}

const ChoiceTable& colorSpaceTable()
{
    // Here the codes do equal the item positions, 0 to 5, so inserting an entry in the middle
    // means keeping the codes of those after it rather than renumbering them.
    static const ChoiceTable table = {
        {"Same as source", true, "source", 0}, {"Grayscale", true, "grayscale", 1}, {"RGB Color", true, "RGB", 2},
        {"sRGB Color", true, "sRGB", 3},       {"CMYK Color", true, "CMYK", 4},     {"Lab Color", true, "Lab", 5},
    };
    return table;
}

const double maxSequenceStart = 2000;
const double maxFitSize = 40000;
const double maxDensity = 6400;

} // namespace

// Works in a fixed order: the processor first, because its fresh field values serve as the
// defaults below, then the controls, the layout, the bindings that point at those controls, and
// initialize() last. The order in which the controls are created is also the order in which the
// Tab key visits them, so moving a creation line changes keyboard navigation even though the
// sizers decide the positions.
OutputJobPanel::OutputJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new OutputProcessor();
    // Both pointers refer to the same object: the list serves the base class, and m_processor
    // keeps the concrete type so that this panel can reach the output fields.
    m_processors.push_back(m_processor);

    m_typeChoice = createChoice(this, typeTable());
    wxStaticText* typeLabel = createSettingLabel(this, _("Type"));
    // The zero width keeps the field from asking for its natural width; wxEXPAND then stretches it
    // to the column. The -1 leaves the height at the default.
    m_filenameField = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(0, -1));
    wxStaticText* filenameLabel = createSettingLabel(this, _("Filename"));
    m_sequenceAppendBox = new wxCheckBox(this, wxID_ANY, _("Append sequence number"));
    m_sequenceStartCtrl = createNumberField(this, 0, maxSequenceStart);
    wxStaticText* sequenceStartLabel = createSettingLabel(this, _("Start sequence with"));
    Sidenote* sequenceNote = createSequenceNote(this);
    m_folderPicker = createFolderPicker(this, _("Output folder"));
    wxStaticText* folderLabel = createSettingLabel(this, _("Output folder"));
    Sidenote* folderNote = createFolderNote(this);
    m_overwriteBox = new wxCheckBox(this, wxID_ANY, _("Overwrite if file exists"));
    Sidenote* overwriteNote = createOverwriteNote(this);
    wxStaticText* fitLabel = createSettingLabel(this, _("Resize to fit"));
    m_fitWidthCtrl = createNumberField(this, 0, maxFitSize);
    m_fitWidthCtrl->setEmptyWhenZero(true);
    m_fitHeightCtrl = createNumberField(this, 0, maxFitSize);
    m_fitHeightCtrl->setEmptyWhenZero(true);
    wxStaticText* times = new wxStaticText(this, wxID_ANY, " x ");
    m_onlyShrinkBox = new wxCheckBox(this, wxID_ANY, _("Only shrink"));
    m_resizeFactorCtrl = createSettingSlider(this, 1, 0, 300, 1, 1, "0-1");
    m_resizeFactorCtrl->setIncrements(1, 10);
    // Keeps the lower limit but lets a typed percentage go past the slider's end, so a factor
    // above 300 % can still be entered.
    m_resizeFactorCtrl->setClamping(true, false);
    wxStaticText* resizeFactorLabel = createSettingLabel(this, _("Resize by factor") + " (%)");
    m_densityCtrl = createNumberField(this, 0, maxDensity);
    m_densityCtrl->setClamping(true, false);
    m_densityCtrl->setEmptyWhenZero(true);
    wxStaticText* densityLabel = createSettingLabel(this, _("Resolution (DPI)"));
    m_depthChoice = createChoice(this, depthTable());
    wxStaticText* depthLabel = createSettingLabel(this, _("Depth"));
    m_colorSpaceChoice = createChoice(this, colorSpaceTable());
    wxStaticText* colorSpaceLabel = createSettingLabel(this, _("Color space"));
    m_jpegCompressionCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 1, 100, 0, 0, "0-1");
    m_jpegCompressionCtrl->SetLabel(_("JPEG compression") + " (%)");
    m_pngCompressionCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 100, 0, 0, "0-1");
    m_pngCompressionCtrl->SetLabel(_("PNG compression") + " (%)");
    m_optimizeForWebBox = new wxCheckBox(this, wxID_ANY, _("Optimize for web (strips info)"));
    m_interlaceBox = new wxCheckBox(this, wxID_ANY, _("Interlace"));

    // Scales the gap with the display's resolution, so that it looks the same size on dense
    // screens.
    const int spacer = FromDIP(8);

    wxStaticBoxSizer* file = createGroup(this, _("File settings"));
    file->Add(typeLabel, 0, wxEXPAND);
    file->Add(m_typeChoice, 0, wxEXPAND);
    file->AddSpacer(spacer);
    file->Add(filenameLabel, 0, wxEXPAND);
    file->Add(m_filenameField, 0, wxEXPAND);
    file->AddSpacer(spacer);
    addSequenceRows(file, m_sequenceAppendBox, sequenceStartLabel, m_sequenceStartCtrl, sequenceNote);

    wxStaticBoxSizer* location = createGroup(this, _("Location"));
    location->Add(folderLabel, 0, wxEXPAND);
    addLocationRows(location, m_folderPicker, folderNote, m_overwriteBox, overwriteNote);

    wxStaticBoxSizer* sizing = createGroup(this, _("Image Sizing"));
    wxFlexGridSizer* sizingGrid = createFieldGrid(this);
    addGridRow(sizingGrid, resizeFactorLabel, m_resizeFactorCtrl);
    wxBoxSizer* fit = new wxBoxSizer(wxHORIZONTAL);
    fit->Add(m_fitWidthCtrl, 1);
    fit->Add(times, 0, wxALIGN_CENTER_VERTICAL);
    fit->Add(m_fitHeightCtrl, 1);
    addGridRow(sizingGrid, fitLabel, fit);
    // Fills the label column of this row. The grid takes its items cell by cell, so without the
    // blank the check box would land under the labels and every later label and field would shift
    // by one cell.
    sizingGrid->Add(0, 0);
    sizingGrid->Add(m_onlyShrinkBox, 0, wxEXPAND);
    addGridRow(sizingGrid, densityLabel, m_densityCtrl);
    sizing->Add(sizingGrid, 0, wxEXPAND);

    wxStaticBoxSizer* mode = createGroup(this, _("Image Mode"));
    wxFlexGridSizer* modeGrid = createFieldGrid(this);
    addGridRow(modeGrid, depthLabel, m_depthChoice);
    addGridRow(modeGrid, colorSpaceLabel, m_colorSpaceChoice);
    mode->Add(modeGrid, 0, wxEXPAND);

    wxStaticBoxSizer* advanced = createGroup(this, _("Advanced options"));
    advanced->Add(m_jpegCompressionCtrl, 0, wxEXPAND);
    advanced->Add(m_pngCompressionCtrl, 0, wxEXPAND);
    advanced->AddSpacer(spacer);
    advanced->Add(m_optimizeForWebBox, 0, wxEXPAND);
    advanced->AddSpacer(spacer);
    advanced->Add(m_interlaceBox, 0, wxEXPAND);

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* groups[] = {file, location, sizing, mode, advanced};
    for (wxStaticBoxSizer* group : groups) {
        // The gap goes before each group except the first, which leaves no blank strip at the top
        // of the panel.
        if (group != file) {
            sizer->AddSpacer(spacer);
        }
        sizer->Add(group, 0, wxEXPAND);
    }
    SetSizer(sizer);

    // Each binding ties a setting's name to its control and a default. Most defaults are read from
    // the new processor, so the panel starts out agreeing with it. The three drop-downs use 0,
    // which is "Same as source" in each table, both as position and as code.
    m_settingsBinding.addWord("type", m_typeChoice, typeTable(), 0);
    m_settingsBinding.addText("filename", m_filenameField, fromUtf8(m_processor->filename));
    m_settingsBinding.addPath("folder", m_folderPicker, wxEmptyString);
    m_settingsBinding.addBoolean("overwrite", m_overwriteBox, m_processor->overwrite);
    m_settingsBinding.addBoolean("sequenceAppend", m_sequenceAppendBox, m_processor->sequenceAppend);
    m_settingsBinding.addInteger("sequenceStart", m_sequenceStartCtrl, m_processor->sequenceStart);
    m_settingsBinding.addInteger("fitWidth", m_fitWidthCtrl, m_processor->fitWidth);
    m_settingsBinding.addInteger("fitHeight", m_fitHeightCtrl, m_processor->fitHeight);
    m_settingsBinding.addBoolean("onlyShrink", m_onlyShrinkBox, m_processor->onlyShrink);
    // The processor holds a plain factor and the control shows percent, so a factor of 0.5 appears
    // as 50. applyToProcessor divides by 100 again; the two conversions must change together.
    m_settingsBinding.addReal("resizeFactor", m_resizeFactorCtrl, m_processor->resizeFactor * 100.0);
    m_settingsBinding.addInteger("density", m_densityCtrl, m_processor->density);
    m_settingsBinding.addReal("jpegCompression", m_jpegCompressionCtrl, m_processor->jpegCompression);
    m_settingsBinding.addReal("pngCompression", m_pngCompressionCtrl, m_processor->pngCompression);
    m_settingsBinding.addBoolean("optimizeForWeb", m_optimizeForWebBox, m_processor->optimizeForWeb);
    m_settingsBinding.addBoolean("interlace", m_interlaceBox, m_processor->interlace);
    m_settingsBinding.addWord("depth", m_depthChoice, depthTable(), 0);
    m_settingsBinding.addWord("colorSpace", m_colorSpaceChoice, colorSpaceTable(), 0);

    // Has to come after the controls and bindings exist. Calling it here rather than in JobPanel's
    // constructor also matters: virtual calls made while the base is still being constructed would
    // not reach the overrides of this class.
    initialize();
}

// Sends every control's change event straight to JobPanel::onControlChanged, except the type's,
// which must first rewrite the file name. A new control needs a line here as well as a binding and
// a copy in applyToProcessor; otherwise editing it goes unnoticed.
void OutputJobPanel::bindControlEvents()
{
    m_typeChoice->Bind(wxEVT_CHOICE, &OutputJobPanel::onTypeChanged, this);
    m_filenameField->Bind(wxEVT_TEXT, &JobPanel::onControlChanged, this);
    m_folderPicker->Bind(wxEVT_DIRPICKER_CHANGED, &JobPanel::onControlChanged, this);
    for (wxCheckBox* box :
         {m_overwriteBox, m_sequenceAppendBox, m_onlyShrinkBox, m_optimizeForWebBox, m_interlaceBox}) {
        box->Bind(wxEVT_CHECKBOX, &JobPanel::onControlChanged, this);
    }
    for (NumberCtrl* field : {m_sequenceStartCtrl, m_fitWidthCtrl, m_fitHeightCtrl, m_densityCtrl}) {
        field->Bind(EVT_NUMBER_ENTRY, &JobPanel::onControlChanged, this);
    }
    for (SliderNumberCtrl* slider : {m_resizeFactorCtrl, m_jpegCompressionCtrl, m_pngCompressionCtrl}) {
        slider->Bind(EVT_SLIDER_NUMBER_CHANGED, &JobPanel::onControlChanged, this);
    }
    m_depthChoice->Bind(wxEVT_CHOICE, &JobPanel::onControlChanged, this);
    m_colorSpaceChoice->Bind(wxEVT_CHOICE, &JobPanel::onControlChanged, this);
}

// Copies the state of the controls into the processor, turning wxWidgets strings into UTF-8 and
// whole-number settings into int. It reads the controls as they stand and does not touch the file
// name's extension, which updateFilenameExtension has already put in the field.
void OutputJobPanel::applyToProcessor()
{
    m_processor->filename = toUtf8(m_filenameField->GetValue());
    m_processor->folder = toUtf8(m_folderPicker->GetPath());
    m_processor->overwrite = m_overwriteBox->GetValue();
    m_processor->sequenceAppend = m_sequenceAppendBox->GetValue();
    m_processor->sequenceStart = truncateToInt(m_sequenceStartCtrl->getValue());
    m_processor->fitWidth = truncateToInt(m_fitWidthCtrl->getValue());
    m_processor->fitHeight = truncateToInt(m_fitHeightCtrl->getValue());
    m_processor->onlyShrink = m_onlyShrinkBox->GetValue();
    // Percent back to a factor: 150 becomes 1.5. Dividing by 100.0 keeps the fraction.
    m_processor->resizeFactor = m_resizeFactorCtrl->getValue() / 100.0;
    m_processor->density = truncateToInt(m_densityCtrl->getValue());
    m_processor->jpegCompression = truncateToInt(m_jpegCompressionCtrl->getValue());
    m_processor->pngCompression = truncateToInt(m_pngCompressionCtrl->getValue());
    m_processor->optimizeForWeb = m_optimizeForWebBox->GetValue();
    m_processor->interlace = m_interlaceBox->GetValue();
    // The table turns the selected item into the processor's code, so PNG, item 3, gives 3, but
    // BMP, item 4, gives 5. Storing the selection itself would pick the wrong format.
    applyChoice(m_typeChoice, typeTable(), m_processor->type);
    applyChoice(m_depthChoice, depthTable(), m_processor->depth);
    applyChoice(m_colorSpaceChoice, colorSpaceTable(), m_processor->colorSpace);
}

void OutputJobPanel::initControls()
{
    // The base goes first because the update reads the type and file-name controls and must see
    // their initial contents.
    JobPanel::initControls();
    updateFilenameExtension();
}

void OutputJobPanel::onTypeChanged(wxCommandEvent& event)
{
    // The name is rewritten before the notification, so that whoever reacts to it finds the new
    // extension in the field. Skip() then lets other handlers of the same event run.
    updateFilenameExtension();
    notifyChanged();
    event.Skip();
}

void OutputJobPanel::updateFilenameExtension()
{
    const int type = m_typeChoice->GetSelection();
    // With nothing selected GetSelection returns wxNOT_FOUND, which is -1. Leaving here keeps the
    // file name as it is and protects the typeExtensions lookup below.
    if (!isChoiceIndex(type, typeTable())) {
        return;
    }
    wxFileName file(m_filenameField->GetValue(), wxPATH_NATIVE);
    // Drops an ordinary extension together with its dot: "out/photo.png" leaves "photo" as the
    // full name, which for JPEG becomes "photo.jpg".
    file.ClearExt();
    wxString name = file.GetFullName();
    wxString stem;
    // The placeholder has no dot, so ClearExt does not see it as an extension and it must be cut
    // off by hand. With PNG chosen, "image[ext]" is cut to "image" and becomes "image.png";
    // without this step it would end up as "image[ext].png". Going back to "Same as source" turns
    // "image.png" into "image[ext]".
    if (name.EndsWith("[ext]", &stem)) {
        name = stem;
    }
    file.SetFullName(name + typeExtensions[type]);
    // SetValue sends wxEVT_TEXT, so once the events are bound this also reaches onControlChanged,
    // before onTypeChanged sends its own notification.
    m_filenameField->SetValue(file.GetFullName());
}

QUORIN_JOB_PANEL_FACTORY(OutputJobPanel)
