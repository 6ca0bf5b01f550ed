// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/AspectCropJobPanel.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/controls/NumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/aspect_crop.h"

namespace {

// A row of the preset list. Its position in the table is also its index in the choice control, and
// syncPresetChoice falls back to index 0, so "Custom" has to stay first.
struct Preset
{
    const char* name;
    // 0 stands for a number that choosing the preset leaves alone.
    double width;
    double height;
};

// "Custom" sets nothing. "2 x 3" holds 4 and 6, and only those select it.
const Preset presets[] = {
    {"Custom", 0, 0},       {"1 x 1 (Square)", 1, 1}, {"4 x 5 (8 x 10)", 4, 5},
    {"8.5 x 11", 8.5, 11},  {"4 x 3", 4, 3},          {"5 x 7", 5, 7},
    {"2 x 3", 4, 6},        {"16 x 9", 16, 9},        {"16 x 10", 16, 10},
};

// An int, to compare directly with the control's selection, which is signed and can be -1.
const int presetCount = static_cast<int>(sizeof(presets) / sizeof(presets[0]));

// The range starts at 0.01 instead of 0 because both terms of a ratio must be positive. Two
// decimals are enough for every preset, 8.5 included.
NumberCtrl* createRatioField(wxWindow* parent)
{
    NumberCtrl* field = new NumberCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(0, -1),
                                       NumberCtrl::ARROW_KEYS | NumberCtrl::SPIN_BUTTON, 0.01, 20000, 0.01, 2);
    field->setIncrements(1, 10);
    field->setStripZeros(true);
    return field;
}

} // namespace

AspectCropJobPanel::AspectCropJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new AspectCropProcessor();
    // The base reaches the processor through this list; m_processor keeps its concrete type for
    // applyToProcessor.
    m_processors.push_back(m_processor);

    m_widthCtrl = createRatioField(this);
    m_heightCtrl = createRatioField(this);
    wxStaticText* presetLabel = createSettingLabel(this, _("Preset"));
    wxStaticText* ratioLabel = createSettingLabel(this, _("Aspect ratio"));
    wxStaticText* times = new wxStaticText(this, wxID_ANY, " x ");
    wxArrayString names;
    // Added in table order, which lets onPresetChoice and syncPresetChoice use an item's index as
    // the index into presets.
    for (const Preset& preset : presets) {
        names.Add(wxGetTranslation(preset.name));
    }
    m_presetChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, names);
    m_orientationBox = new wxCheckBox(this, wxID_ANY, _("Match orientation"));

    wxBoxSizer* ratio = new wxBoxSizer(wxHORIZONTAL);
    ratio->Add(m_widthCtrl, 1, wxALIGN_CENTER);
    ratio->Add(times, 0, wxALIGN_CENTER);
    ratio->Add(m_heightCtrl, 1, wxALIGN_CENTER);
    wxFlexGridSizer* grid = createFieldGrid(this);
    addGridRow(grid, presetLabel, m_presetChoice);
    addGridRow(grid, ratioLabel, ratio);
    // The empty cell moves the check box into the second column, under the ratio.
    grid->Add(0, 0);
    grid->Add(m_orientationBox, 0, wxEXPAND);

    wxStaticText* anchorXLabel = createSettingLabel(this, _("Anchor X"));
    wxStaticText* anchorYLabel = createSettingLabel(this, _("Anchor Y"));
    m_anchorXChoice = createChoice(this, horizontalAnchorTable());
    m_anchorYChoice = createChoice(this, verticalAnchorTable());
    wxFlexGridSizer* anchors = createFieldGrid(this);
    addGridRow(anchors, anchorXLabel, m_anchorXChoice);
    addGridRow(anchors, anchorYLabel, m_anchorYChoice);
    wxStaticBoxSizer* alignment = createGroup(this, _("Alignment"));
    alignment->Add(anchors, 0, wxEXPAND);

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(8));
    sizer->Add(alignment, 0, wxEXPAND);
    SetSizer(sizer);

    // A new job starts at the square ratio matched to the orientation.
    m_settingsBinding.addReal("width", m_widthCtrl, 1);
    m_settingsBinding.addReal("height", m_heightCtrl, 1);
    m_settingsBinding.addBoolean("orientAware", m_orientationBox, true);
    // The last argument is an index into the anchor table, here its second entry, and not an
    // anchor code. The preset has no binding of its own, as it is worked out from the two numbers.
    m_settingsBinding.addWord("anchorX", m_anchorXChoice, horizontalAnchorTable(), 1);
    m_settingsBinding.addWord("anchorY", m_anchorYChoice, verticalAnchorTable(), 1);

    // Comes last, once the processor, controls and bindings exist. Since it is called from this
    // constructor and not from the base's, virtual methods it reaches resolve to the overrides
    // here.
    initialize();
}

// The numbers go through onRatioChanged, which also updates the preset. The preset's handler
// reports nothing itself: the numbers it sets do that through their own events.
void AspectCropJobPanel::bindControlEvents()
{
    m_presetChoice->Bind(wxEVT_CHOICE, &AspectCropJobPanel::onPresetChoice, this);
    m_widthCtrl->Bind(EVT_NUMBER_ENTRY, &AspectCropJobPanel::onRatioChanged, this);
    m_heightCtrl->Bind(EVT_NUMBER_ENTRY, &AspectCropJobPanel::onRatioChanged, this);
    m_orientationBox->Bind(wxEVT_CHECKBOX, &JobPanel::onControlChanged, this);
    m_anchorXChoice->Bind(wxEVT_CHOICE, &JobPanel::onControlChanged, this);
    m_anchorYChoice->Bind(wxEVT_CHOICE, &JobPanel::onControlChanged, this);
}

void AspectCropJobPanel::applyToProcessor()
{
    // A field being retyped reads 0 until it is formatted again; the
    // operation keeps its last ratio meanwhile, as it takes only positive
    // terms.
    const double width = m_widthCtrl->getValue();
    const double height = m_heightCtrl->getValue();
    // Both terms are taken or neither. With 16 in one field and 0 in the other, an operation at 4
    // x 3 stays at 4 x 3 and never gets a mix such as 16 x 3.
    if (width > 0 && height > 0) {
        m_processor->width = width;
        m_processor->height = height;
    }
    m_processor->orientAware = m_orientationBox->GetValue();
    applyChoice(m_anchorXChoice, horizontalAnchorTable(), m_processor->anchorX);
    applyChoice(m_anchorYChoice, verticalAnchorTable(), m_processor->anchorY);
}

// The base goes first, because the preset is found from the numbers the controls hold by then.
void AspectCropJobPanel::initControls()
{
    JobPanel::initControls();
    syncPresetChoice();
}

// The numbers' own events reach the preset only once the controls are
// bound, so a panel filled before then is brought in step here.
void AspectCropJobPanel::loadSettings(const JobSettings& settings)
{
    JobPanel::loadSettings(settings);
    syncPresetChoice();
}

// Fills in the numbers one after the other. Going from 4 x 3 to 5 x 7 passes through 5 x 3, which
// matches no preset. The index is read from the event beforehand, so a change of the shown preset
// in between cannot alter which row is applied.
void AspectCropJobPanel::onPresetChoice(wxCommandEvent& event)
{
    const int index = event.GetSelection();
    // Rules out -1, the selection when no item is chosen, before the table is indexed.
    if (index >= 0 && index < presetCount) {
        if (presets[index].width != 0) {
            m_widthCtrl->setValue(presets[index].width);
        }
        if (presets[index].height != 0) {
            m_heightCtrl->setValue(presets[index].height);
        }
    }
    event.Skip();
}

// The preset is brought in step before the change is reported, so whoever reacts to the report
// finds it matching the numbers.
void AspectCropJobPanel::onRatioChanged(NumberEntryEvent& event)
{
    syncPresetChoice();
    notifyChanged();
    event.Skip();
}

// Compares exactly, which works because every preset number, 8.5 included, has an exact double
// value. 4 and 5 select index 2, while 8 and 10 match no row and give "Custom", although the ratio
// is the same. SetSelection sends no event, so this cannot set off onPresetChoice and change the
// numbers again.
void AspectCropJobPanel::syncPresetChoice()
{
    const double width = m_widthCtrl->getValue();
    const double height = m_heightCtrl->getValue();
    int match = 0;
    for (int i = 0; i < presetCount; ++i) {
        if (presets[i].width == width && presets[i].height == height) {
            match = i;
            break;
        }
    }
    m_presetChoice->SetSelection(match);
}

QUORIN_JOB_PANEL_FACTORY(AspectCropJobPanel)
