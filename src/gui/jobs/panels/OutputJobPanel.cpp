#include "gui/jobs/panels/OutputJobPanel.h"

#include <vector>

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

// One item of a choice: its text, whether that text is translated, the
// token that files store (never translated) and the processor's code.
struct ChoiceItem
{
    const char* label;
    bool translated;
    const char* token;
    int code;
};

typedef std::vector<ChoiceItem> ChoiceTable;

// The processor's format codes differ from the item order.
const ChoiceTable& typeTable()
{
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
    static const ChoiceTable table = {
        {"Same as source", true, "source", 0},       {"1 bit", true, "1bit", 1},
        {"8 bits per channel", true, "8bits", 8},    {"16 bits per channel", true, "16bits", 16},
        {"32 bits per channel", true, "32bits", 32},
    };
    return table;
}

const ChoiceTable& colorSpaceTable()
{
    static const ChoiceTable table = {
        {"Same as source", true, "source", 0}, {"Grayscale", true, "grayscale", 1}, {"RGB Color", true, "RGB", 2},
        {"sRGB Color", true, "sRGB", 3},       {"CMYK Color", true, "CMYK", 4},     {"Lab Color", true, "Lab", 5},
    };
    return table;
}

wxChoice* createChoice(wxWindow* parent, const ChoiceTable& table)
{
    wxArrayString labels;
    for (const ChoiceItem& item : table) {
        labels.Add(item.translated ? wxGetTranslation(item.label) : wxString(item.label));
    }
    return new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxSize(0, -1), labels);
}

bool isTableIndex(int index, const ChoiceTable& table)
{
    return index >= 0 && index < static_cast<int>(table.size());
}

// The code of the chosen item; a selection outside the table keeps the field.
void applyChoice(const wxChoice* choice, const ChoiceTable& table, int& field)
{
    const int index = choice->GetSelection();
    if (isTableIndex(index, table)) {
        field = table[index].code;
    }
}

void loadChoice(const JobSettings& settings, const std::string& key, wxChoice* choice, const ChoiceTable& table)
{
    const wxString* text = settings.find(key);
    if (text == nullptr) {
        return;
    }
    for (size_t i = 0; i < table.size(); ++i) {
        if (*text == table[i].token) {
            choice->SetSelection(static_cast<int>(i));
            return;
        }
    }
}

wxString choiceToken(const wxChoice* choice, const ChoiceTable& table)
{
    const int index = choice->GetSelection();
    return isTableIndex(index, table) ? wxString(table[index].token) : wxString();
}

NumberCtrl* createNumberField(wxWindow* parent, double maximum)
{
    NumberCtrl* field = new NumberCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(0, -1),
                                       NumberCtrl::ARROW_KEYS | NumberCtrl::SPIN_BUTTON, 0, maximum, 0, 0);
    field->setIncrements(1, 10);
    return field;
}

wxStaticBoxSizer* createGroup(wxWindow* parent, const wxString& title)
{
    return new wxStaticBoxSizer(wxVERTICAL, parent, title);
}

wxFlexGridSizer* createFieldGrid(wxWindow* window)
{
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, window->FromDIP(4), window->FromDIP(4));
    grid->SetFlexibleDirection(wxVERTICAL);
    grid->AddGrowableCol(0, 1);
    grid->AddGrowableCol(1, 1);
    return grid;
}

// A window or a sizer beside its label.
template <class Control>
void addGridRow(wxFlexGridSizer* grid, wxWindow* label, Control* control)
{
    grid->Add(label, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    grid->Add(control, 0, wxEXPAND);
}

const double maxSequenceStart = 2000;
const double maxFitSize = 40000;
const double maxDensity = 6400;

} // namespace

OutputJobPanel::OutputJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new OutputProcessor();
    m_processors.push_back(m_processor);

    m_typeChoice = createChoice(this, typeTable());
    wxStaticText* typeLabel = createSettingLabel(this, _("Type"));
    m_filenameField = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(0, -1));
    wxStaticText* filenameLabel = createSettingLabel(this, _("Filename"));
    m_sequenceAppendBox = new wxCheckBox(this, wxID_ANY, _("Append sequence number"));
    m_sequenceStartCtrl = createNumberField(this, maxSequenceStart);
    wxStaticText* sequenceStartLabel = createSettingLabel(this, _("Start sequence with"));
    Sidenote* sequenceNote = new Sidenote(this, wxEmptyString,
                                          _("The sequence number will auto-increment until it finds an empty spot "
                                            "in the folder. Optionally use the '[seq]' placeholder."));
    m_folderPicker = new wxDirPickerCtrl(this, wxID_ANY, wxEmptyString, _("Output folder"), wxDefaultPosition,
                                         wxSize(0, -1), wxDIRP_USE_TEXTCTRL | wxDIRP_DIR_MUST_EXIST | wxDIRP_SMALL);
    // The text field and its browse button sit without the toolkit's gap.
    for (wxSizerItem* item : m_folderPicker->GetSizer()->GetChildren()) {
        item->SetBorder(0);
    }
    wxStaticText* folderLabel = createSettingLabel(this, _("Output folder"));
    Sidenote* folderNote = new Sidenote(this, wxEmptyString,
                                        _("Supports both relative-to-source and absolute locations. Uses the same "
                                          "folder as the source if empty."));
    m_overwriteBox = new wxCheckBox(this, wxID_ANY, _("Overwrite if file exists"));
    Sidenote* overwriteNote = new Sidenote(this, wxEmptyString,
                                           _("If not checked, it will skip without notice if the file already "
                                             "exists. This option is ignored when using sequence numbers."));
    wxStaticText* fitLabel = createSettingLabel(this, _("Resize to fit"));
    m_fitWidthCtrl = createNumberField(this, maxFitSize);
    m_fitWidthCtrl->setEmptyWhenZero(true);
    m_fitHeightCtrl = createNumberField(this, maxFitSize);
    m_fitHeightCtrl->setEmptyWhenZero(true);
    wxStaticText* times = new wxStaticText(this, wxID_ANY, " x ");
    m_onlyShrinkBox = new wxCheckBox(this, wxID_ANY, _("Only shrink"));
    m_resizeFactorCtrl = createSettingSlider(this, 1, 0, 300, 1, 1, "0-1");
    m_resizeFactorCtrl->setIncrements(1, 10);
    m_resizeFactorCtrl->setClamping(true, false);
    wxStaticText* resizeFactorLabel = createSettingLabel(this, _("Resize by factor") + " (%)");
    m_densityCtrl = createNumberField(this, maxDensity);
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

    const int spacer = FromDIP(8);
    const int noteBorder = FromDIP(2);

    wxStaticBoxSizer* file = createGroup(this, _("File settings"));
    file->Add(typeLabel, 0, wxEXPAND);
    file->Add(m_typeChoice, 0, wxEXPAND);
    file->AddSpacer(spacer);
    file->Add(filenameLabel, 0, wxEXPAND);
    file->Add(m_filenameField, 0, wxEXPAND);
    file->AddSpacer(spacer);
    file->Add(m_sequenceAppendBox, 0, wxEXPAND);
    file->AddSpacer(spacer);
    wxGridSizer* sequence = new wxGridSizer(2, 0, 0);
    sequence->Add(sequenceStartLabel, 0, wxALIGN_CENTER_VERTICAL);
    sequence->Add(m_sequenceStartCtrl, 0, wxEXPAND);
    file->Add(sequence, 0, wxEXPAND);
    file->Add(sequenceNote, 0, wxEXPAND | wxTOP, noteBorder);

    wxStaticBoxSizer* location = createGroup(this, _("Location"));
    location->Add(folderLabel, 0, wxEXPAND);
    location->Add(m_folderPicker, 0, wxEXPAND);
    location->Add(folderNote, 0, wxEXPAND | wxTOP, noteBorder);
    location->AddSpacer(spacer);
    location->Add(m_overwriteBox, 0, wxEXPAND);
    location->Add(overwriteNote, 0, wxEXPAND | wxTOP, noteBorder);

    wxStaticBoxSizer* sizing = createGroup(this, _("Image Sizing"));
    wxFlexGridSizer* sizingGrid = createFieldGrid(this);
    addGridRow(sizingGrid, resizeFactorLabel, m_resizeFactorCtrl);
    wxBoxSizer* fit = new wxBoxSizer(wxHORIZONTAL);
    fit->Add(m_fitWidthCtrl, 1);
    fit->Add(times, 0, wxALIGN_CENTER_VERTICAL);
    fit->Add(m_fitHeightCtrl, 1);
    addGridRow(sizingGrid, fitLabel, fit);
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
        if (group != file) {
            sizer->AddSpacer(spacer);
        }
        sizer->Add(group, 0, wxEXPAND);
    }
    SetSizer(sizer);

    initialize();
}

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
    m_processor->resizeFactor = m_resizeFactorCtrl->getValue() / 100.0;
    m_processor->density = truncateToInt(m_densityCtrl->getValue());
    m_processor->jpegCompression = truncateToInt(m_jpegCompressionCtrl->getValue());
    m_processor->pngCompression = truncateToInt(m_pngCompressionCtrl->getValue());
    m_processor->optimizeForWeb = m_optimizeForWebBox->GetValue();
    m_processor->interlace = m_interlaceBox->GetValue();
    applyChoice(m_typeChoice, typeTable(), m_processor->type);
    applyChoice(m_depthChoice, depthTable(), m_processor->depth);
    applyChoice(m_colorSpaceChoice, colorSpaceTable(), m_processor->colorSpace);
}

void OutputJobPanel::initControls()
{
    m_typeChoice->SetSelection(0);
    m_filenameField->SetValue(fromUtf8(m_processor->filename));
    m_folderPicker->SetPath(wxEmptyString);
    m_overwriteBox->SetValue(m_processor->overwrite);
    m_sequenceAppendBox->SetValue(m_processor->sequenceAppend);
    m_sequenceStartCtrl->setValue(m_processor->sequenceStart);
    m_fitWidthCtrl->setValue(m_processor->fitWidth);
    m_fitHeightCtrl->setValue(m_processor->fitHeight);
    m_onlyShrinkBox->SetValue(m_processor->onlyShrink);
    m_resizeFactorCtrl->setValue(m_processor->resizeFactor * 100.0);
    m_densityCtrl->setValue(m_processor->density);
    m_jpegCompressionCtrl->setValue(m_processor->jpegCompression);
    m_pngCompressionCtrl->setValue(m_processor->pngCompression);
    m_optimizeForWebBox->SetValue(m_processor->optimizeForWeb);
    m_interlaceBox->SetValue(m_processor->interlace);
    m_depthChoice->SetSelection(0);
    m_colorSpaceChoice->SetSelection(0);
    updateFilenameExtension();
}

void OutputJobPanel::loadSettings(const JobSettings& settings)
{
    loadChoice(settings, "type", m_typeChoice, typeTable());
    if (const wxString* filename = settings.find("filename")) {
        m_filenameField->SetValue(*filename);
    }
    if (const wxString* folder = settings.find("folder")) {
        m_folderPicker->SetPath(*folder);
    }
    loadBooleanSetting(settings, "overwrite", m_overwriteBox);
    loadBooleanSetting(settings, "sequenceAppend", m_sequenceAppendBox);
    loadIntegerSetting(settings, "sequenceStart", m_sequenceStartCtrl, 0, maxSequenceStart);
    loadIntegerSetting(settings, "fitWidth", m_fitWidthCtrl, 0, maxFitSize);
    loadIntegerSetting(settings, "fitHeight", m_fitHeightCtrl, 0, maxFitSize);
    loadBooleanSetting(settings, "onlyShrink", m_onlyShrinkBox);
    loadRealSetting(settings, "resizeFactor", m_resizeFactorCtrl);
    loadIntegerSetting(settings, "density", m_densityCtrl, 0, maxDensity);
    loadRealSetting(settings, "jpegCompression", m_jpegCompressionCtrl);
    loadRealSetting(settings, "pngCompression", m_pngCompressionCtrl);
    loadBooleanSetting(settings, "optimizeForWeb", m_optimizeForWebBox);
    loadBooleanSetting(settings, "interlace", m_interlaceBox);
    loadChoice(settings, "depth", m_depthChoice, depthTable());
    loadChoice(settings, "colorSpace", m_colorSpaceChoice, colorSpaceTable());
}

void OutputJobPanel::storeSettings(JobSettings& settings)
{
    settings.add("type", choiceToken(m_typeChoice, typeTable()));
    settings.add("filename", m_filenameField->GetValue());
    settings.add("folder", m_folderPicker->GetPath());
    settings.add("overwrite", formatBooleanSetting(m_overwriteBox->GetValue()));
    settings.add("sequenceAppend", formatBooleanSetting(m_sequenceAppendBox->GetValue()));
    settings.add("sequenceStart", formatIntegerSetting(m_sequenceStartCtrl->getValue()));
    settings.add("fitWidth", formatIntegerSetting(m_fitWidthCtrl->getValue()));
    settings.add("fitHeight", formatIntegerSetting(m_fitHeightCtrl->getValue()));
    settings.add("onlyShrink", formatBooleanSetting(m_onlyShrinkBox->GetValue()));
    settings.add("resizeFactor", formatRealSetting(m_resizeFactorCtrl->getValue()));
    settings.add("density", formatIntegerSetting(m_densityCtrl->getValue()));
    settings.add("jpegCompression", formatRealSetting(m_jpegCompressionCtrl->getValue()));
    settings.add("pngCompression", formatRealSetting(m_pngCompressionCtrl->getValue()));
    settings.add("optimizeForWeb", formatBooleanSetting(m_optimizeForWebBox->GetValue()));
    settings.add("interlace", formatBooleanSetting(m_interlaceBox->GetValue()));
    settings.add("depth", choiceToken(m_depthChoice, depthTable()));
    settings.add("colorSpace", choiceToken(m_colorSpaceChoice, colorSpaceTable()));
}

void OutputJobPanel::onTypeChanged(wxCommandEvent& event)
{
    updateFilenameExtension();
    notifyChanged();
    event.Skip();
}

void OutputJobPanel::updateFilenameExtension()
{
    const int type = m_typeChoice->GetSelection();
    if (!isTableIndex(type, typeTable())) {
        return;
    }
    wxFileName file(m_filenameField->GetValue(), wxPATH_NATIVE);
    file.ClearExt();
    wxString name = file.GetFullName();
    wxString stem;
    if (name.EndsWith("[ext]", &stem)) {
        name = stem;
    }
    file.SetFullName(name + typeExtensions[type]);
    m_filenameField->SetValue(file.GetFullName());
}
