// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/TextJobPanel.h"

#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/base/FontCatalogue.h"
#include "gui/controls/AutoComboBox.h"
#include "gui/controls/NumberCtrl.h"
#include "gui/controls/SliderNumberCtrl.h"
#include "gui/controls/TextHold.h"
#include "gui/controls/TextLengthLimit.h"
#include "gui/jobs/JobPanelControls.h"
#include "main/platform.h"
#include "main/utils.h"
#include "processors/text_overlay.h"

namespace {

// The family the program installs, drawn with when the chosen one is not
// installed here (as "Arial" from a job list made elsewhere).
const char* const fallbackFamily = "DejaVu Sans";

// A typed size beyond this would have the library render glyphs of
// gigabytes; below 1 the operation draws nothing.
const long maxFontSize = 5000;

// The font file the text is drawn with: the family's file of the style, else
// of the style in other letter case, else of its regular or first style; a
// family the catalogue lacks is drawn in the fallback family. The library
// draws only with a file it is given (or its own type names).
std::string fontFileFor(const FontCatalogue& catalogue, const std::string& family, const std::string& style)
{
    // An empty result means that the catalogue has no file under exactly these names; only then
    // does the looser search below run.
    const std::string exact = catalogue.fontFile(family, style);
    if (!exact.empty()) {
        return exact;
    }
    // The first family with any styles decides the result. A style missing from an installed
    // family therefore leads to another style of that family, not to the fallback family.
    for (const std::string& each : {family, std::string(fallbackFamily)}) {
        const wxArrayString styles = catalogue.styleNames(each);
        if (styles.empty()) {
            continue;
        }
        // The false makes the comparison ignore letter case, so "bold" finds "Bold".
        int index = styles.Index(fromUtf8(style), false);
        // Both names are tried only while nothing has been found, so the requested style wins over
        // "Regular", and "Regular" over "Book". Asked for "Light", a family with "Bold" and "Book"
        // gives "Book".
        for (const char* regular : {"Regular", "Book"}) {
            if (index == wxNOT_FOUND) {
                index = styles.Index(regular);
            }
        }
        // Index 0 exists because families without styles were skipped above. The name is taken
        // from the catalogue's own list, which gives it the catalogue's spelling.
        return catalogue.fontFile(each, toUtf8(styles[index == wxNOT_FOUND ? 0 : index]));
    }
    // Reached only when neither the chosen family nor the fallback family has a style in the
    // catalogue; the processor then gets an empty font file name.
    return std::string();
}

} // namespace

TextJobPanel::TextJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    // Created before the settings are registered, because most of them take their initial value
    // from the fields of this new processor.
    m_processor = new TextProcessor();
    m_processors.push_back(m_processor);
    // Must be set before createFontBox, which reads the family names through this pointer.
    m_fontCatalogue = sharedFontCatalogue();

    m_textField = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, FromDIP(wxSize(-1, 100)),
                                 wxTE_MULTILINE);
    // The groups are created in the order in which they are stacked below. By default wxWidgets
    // moves the Tab key through controls in creation order, so changing one order without the
    // other would make the focus jump about.
    wxStaticBoxSizer* font = createFontBox();
    wxStaticBoxSizer* visuals = createVisualsBox();
    m_positionFields.reset(new PositionFields(this));
    wxStaticBoxSizer* position = m_positionFields->createBox();
    wxStaticBoxSizer* shadow = createShadowBox();

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_textField, 0, wxEXPAND);
    for (wxStaticBoxSizer* box : {font, visuals, position, shadow}) {
        sizer->AddSpacer(FromDIP(8));
        sizer->Add(box, 0, wxEXPAND);
    }
    SetSizer(sizer);

    // The field takes no more than the job draws and a saved list keeps; a
    // text of a file loads cut to that (more would only cost the field its
    // layout).
    limitTextLength(m_textField, maxTextCharacters);
    m_settingsBinding.addText("content", m_textField, "[Enter text]", maxTextCharacters);
    m_settingsBinding.addText("fontFamily", m_fontFamilyBox, fromUtf8(m_processor->fontFamily));
    m_settingsBinding.addText("fontStyle", m_fontStyleBox, fromUtf8(m_processor->fontStyle));
    // The size is registered as text because its box is an editable combo box; applyToProcessor
    // parses it back into a number.
    m_settingsBinding.addText("fontSize", m_fontSizeBox, wxString::Format("%ld", static_cast<long>(m_processor->fontSize)));
    m_settingsBinding.addBoolean("underline", m_underlineBox, m_processor->underline);
    m_settingsBinding.addBoolean("strikethrough", m_strikethroughBox, m_processor->strikethrough);
    m_settingsBinding.addBoolean("overline", m_overlineBox, m_processor->overline);
    m_settingsBinding.addBoolean("fillColorEnabled", m_fillColorBox, m_processor->fillColorEnabled);
    m_settingsBinding.addColor("fillColor", m_fillColorPicker, m_processor->fillColorRed, m_processor->fillColorGreen,
                               m_processor->fillColorBlue, SettingKind::wholeColor);
    m_settingsBinding.addBoolean("underColorEnabled", m_underColorBox, m_processor->underColorEnabled);
    m_settingsBinding.addColor("underColor", m_underColorPicker, m_processor->underColorRed,
                               m_processor->underColorGreen, m_processor->underColorBlue, SettingKind::wholeColor);
    m_settingsBinding.addColor("strokeColor", m_strokeColorPicker, m_processor->strokeColorRed,
                               m_processor->strokeColorGreen, m_processor->strokeColorBlue, SettingKind::wholeColor);
    m_settingsBinding.addInteger("strokeWidth", m_strokeWidthCtrl, m_processor->strokeWidth);
    m_settingsBinding.addReal("rotateDegrees", m_rotateCtrl, m_processor->rotateDegrees);
    // Opacity is a fraction in the processor and a percentage in the control, so 0.75 is
    // registered as 75. The shadow's opacity below follows the same rule, while its radius is
    // passed on unscaled.
    m_settingsBinding.addInteger("opacity", m_opacityCtrl, m_processor->opacity * 100.0);
    m_positionFields->addSettings(m_settingsBinding, *m_processor);
    m_settingsBinding.addBoolean("shadowEnabled", m_shadowBox, m_processor->shadowEnabled);
    m_settingsBinding.addInteger("shadowOpacity", m_shadowOpacityCtrl, m_processor->shadowOpacity * 100.0);
    m_settingsBinding.addReal("shadowRadius", m_shadowRadiusCtrl, m_processor->shadowRadius);
    m_settingsBinding.addInteger("shadowOffsetX", m_shadowOffsetXCtrl, m_processor->shadowOffsetX);
    m_settingsBinding.addInteger("shadowOffsetY", m_shadowOffsetYCtrl, m_processor->shadowOffsetY);

    // Comes last, when the controls exist and are registered. A virtual call made from this
    // constructor's body also reaches this class's overrides, which would not be so during the
    // base class constructor.
    initialize();
}

wxStaticBoxSizer* TextJobPanel::createFontBox()
{
    // The width of 0 leaves the box's width to the row's proportions. Without wxTE_PROCESS_ENTER
    // the box would not send the wxEVT_TEXT_ENTER that bindControlEvents listens for.
    m_fontFamilyBox = new AutoComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(0, -1),
                                       m_fontCatalogue->familyNames(), wxTE_PROCESS_ENTER);
    // The styles come with the family, in updateStyleChoices.
    m_fontStyleBox = new AutoComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(0, -1),
                                      wxArrayString(), wxTE_PROCESS_ENTER);
    m_fontSizeBox = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(0, -1),
                                   FontCatalogue::fontSizes(), wxTE_PROCESS_ENTER);
    // A size is a whole number: any other text (a decimal comma, a letter,
    // typed or pasted) is refused, so that the size shown is the size drawn.
    TextHold(m_fontSizeBox, m_fontSizeBox, [](const wxString& text, const wxString&) {
        // An empty text passes too, so the box can be cleared before a new size is typed. The
        // range is not tested here; applyToProcessor limits the number to 1 to maxFontSize.
        return text.find_first_not_of("0123456789") == wxString::npos;
    });
    // Its share of the row, but never too narrow for the largest size.
    m_fontSizeBox->SetMinSize(wxSize(m_fontSizeBox->GetSizeFromText(wxString::Format("%ld", maxFontSize)).x, -1));
    m_underlineBox = new wxCheckBox(this, wxID_ANY, _("Underline"));
    m_strikethroughBox = new wxCheckBox(this, wxID_ANY, _("Strikethrough"));
    m_overlineBox = new wxCheckBox(this, wxID_ANY, _("Overline"));

    wxBoxSizer* names = new wxBoxSizer(wxHORIZONTAL);
    // The three boxes share the row as 5:4:2, so a width of 550 pixels gives 250, 200 and 100, as
    // long as no share falls below a box's minimum width.
    names->Add(m_fontFamilyBox, 5);
    names->Add(m_fontStyleBox, 4);
    names->Add(m_fontSizeBox, 2);
    wxBoxSizer* decorations = new wxBoxSizer(wxHORIZONTAL);
    for (wxCheckBox* box : {m_underlineBox, m_strikethroughBox, m_overlineBox}) {
        decorations->Add(box, 1);
    }
    wxStaticBoxSizer* group = createGroup(this, _("Font"));
    group->Add(names, 0, wxEXPAND);
    group->AddSpacer(FromDIP(5));
    group->Add(decorations, 0, wxEXPAND);
    return group;
}

wxStaticBoxSizer* TextJobPanel::createVisualsBox()
{
    wxStaticText* fillLabel = createSettingLabel(this, _("Fill color"));
    wxStaticText* underLabel = createSettingLabel(this, _("Under color"));
    wxStaticText* strokeLabel = createSettingLabel(this, _("Stroke color"));
    wxStaticText* strokeWidthLabel = createSettingLabel(this, _("Stroke width"));
    wxStaticText* rotateLabel = createSettingLabel(this, _("Rotate"));
    wxStaticText* opacityLabel = createSettingLabel(this, _("Opacity") + " (%)");
    // The boxes have no text of their own because the label in the grid row names them.
    m_fillColorBox = new wxCheckBox(this, wxID_ANY, wxEmptyString);
    m_underColorBox = new wxCheckBox(this, wxID_ANY, wxEmptyString);
    m_fillColorPicker = createColorPicker(this);
    m_underColorPicker = createColorPicker(this);
    m_strokeColorPicker = createColorPicker(this);
    m_strokeWidthCtrl = createNumberField(this, 0, 100);
    m_rotateCtrl = createAngleSlider(this, wxEmptyString, 1);
    m_opacityCtrl = createSettingSlider(this, 1, 0, 100, 0, 0, "0-1");

    // A box that switches its colour, then the colour's picker.
    const auto switchedColour = [this](wxCheckBox* box, wxColourPickerCtrl* picker) {
        // Only the picker has a proportion, so it takes the width the box leaves.
        wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL | wxRIGHT, FromDIP(2));
        row->Add(picker, 1);
        return row;
    };
    wxFlexGridSizer* grid = createFieldGrid(this);
    addGridRow(grid, fillLabel, switchedColour(m_fillColorBox, m_fillColorPicker));
    addGridRow(grid, underLabel, switchedColour(m_underColorBox, m_underColorPicker));
    addGridRow(grid, strokeLabel, m_strokeColorPicker);
    addGridRow(grid, strokeWidthLabel, m_strokeWidthCtrl);
    addGridRow(grid, rotateLabel, m_rotateCtrl);
    addGridRow(grid, opacityLabel, m_opacityCtrl);
    wxStaticBoxSizer* group = createGroup(this, _("Visuals"));
    group->Add(grid, 0, wxEXPAND);
    return group;
}

wxStaticBoxSizer* TextJobPanel::createShadowBox()
{
    m_shadowBox = new wxCheckBox(this, wxID_ANY, _("Enable shadow"));
    m_shadowOpacityCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 100, 0, 0, "0-1");
    m_shadowOpacityCtrl->SetLabel(_("Opacity") + " (%)");
    m_shadowRadiusCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 100, 0, 2, "0-1");
    m_shadowRadiusCtrl->SetLabel(_("Radius") + " (pixels)");
    m_shadowRadiusCtrl->setIncrements(1, 10);
    m_shadowRadiusCtrl->setSnapStep(1);
    m_shadowOffsetXCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, -100, 100, 0, 0, "1-0-1");
    m_shadowOffsetXCtrl->SetLabel(_("Offset (x)"));
    m_shadowOffsetYCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, -100, 100, 0, 0, "1-0-1");
    m_shadowOffsetYCtrl->SetLabel(_("Offset (y)"));
    for (SliderNumberCtrl* offset : {m_shadowOffsetXCtrl, m_shadowOffsetYCtrl}) {
        offset->setIncrements(1, 10);
        offset->setTicks(19, 3);
        // With clamping switched off at both ends, and no limit added in applyToProcessor, the
        // offset goes on as the control reports it, converted to a whole number.
        offset->setClamping(false, false);
    }

    wxFlexGridSizer* grid = createFieldGrid(this);
    for (SliderNumberCtrl* slider :
         {m_shadowOpacityCtrl, m_shadowRadiusCtrl, m_shadowOffsetXCtrl, m_shadowOffsetYCtrl}) {
        grid->Add(slider, 0, wxEXPAND);
    }
    wxStaticBoxSizer* group = createGroup(this, _("Shadow"));
    group->Add(m_shadowBox, 0, wxEXPAND);
    group->AddSpacer(FromDIP(8));
    group->Add(grid, 0, wxEXPAND);
    return group;
}

void TextJobPanel::bindControlEvents()
{
    // wxEVT_TEXT comes with each edit, so the text reports changes while it is being typed, unlike
    // the font boxes below.
    m_textField->Bind(wxEVT_TEXT, &JobPanel::onControlChanged, this);
    // Typing into the family box changes nothing until it is confirmed.
    m_fontFamilyBox->Bind(wxEVT_COMBOBOX, &TextJobPanel::onFontFamilyChanged, this);
    m_fontFamilyBox->Bind(wxEVT_TEXT_ENTER, &TextJobPanel::onFontFamilyChanged, this);
    // Leaving the box confirms a name typed without Enter. The event also comes when the name is
    // unchanged, so the handler must cope with being run again for the same family.
    m_fontFamilyBox->Bind(wxEVT_KILL_FOCUS, &TextJobPanel::onFontFamilyChanged, this);
    // The cast gives both list entries one pointer type, without which the braced list would not
    // compile. Style and size report a pick from the list or the Enter key.
    for (wxComboBox* box : {static_cast<wxComboBox*>(m_fontStyleBox), m_fontSizeBox}) {
        box->Bind(wxEVT_COMBOBOX, &JobPanel::onControlChanged, this);
        box->Bind(wxEVT_TEXT_ENTER, &JobPanel::onControlChanged, this);
    }
    // These boxes switch no other control, so the general handler is enough. The fill and under
    // colour boxes need onColorBoxToggled, which also updates their pickers.
    for (wxCheckBox* box : {m_underlineBox, m_strikethroughBox, m_overlineBox, m_shadowBox}) {
        box->Bind(wxEVT_CHECKBOX, &JobPanel::onControlChanged, this);
    }
    m_fillColorBox->Bind(wxEVT_CHECKBOX, &TextJobPanel::onColorBoxToggled, this);
    m_underColorBox->Bind(wxEVT_CHECKBOX, &TextJobPanel::onColorBoxToggled, this);
    for (wxColourPickerCtrl* picker : {m_fillColorPicker, m_underColorPicker, m_strokeColorPicker}) {
        picker->Bind(wxEVT_COLOURPICKER_CHANGED, &JobPanel::onControlChanged, this);
    }
    m_strokeWidthCtrl->Bind(EVT_NUMBER_ENTRY, &JobPanel::onControlChanged, this);
    bindSettingSliders(this, {m_rotateCtrl, m_opacityCtrl, m_shadowOpacityCtrl, m_shadowRadiusCtrl,
                              m_shadowOffsetXCtrl, m_shadowOffsetYCtrl});
    m_positionFields->bindChanges(this);
}

// Copies the controls into the processor as a whole, whichever of them changed. The steps are
// independent except for the font file, which needs the family and style set just before it.
void TextJobPanel::applyToProcessor()
{
    TextProcessor& p = *m_processor;
    p.content = toUtf8(m_textField->GetValue());
    p.fontFamily = toUtf8(m_fontFamilyBox->GetValue());
    p.fontStyle = toUtf8(m_fontStyleBox->GetValue());
    // Only the file is replaced by a fallback; the names stay as chosen. With "Arial" not
    // installed, fontFamily remains "Arial" while fontFile can point to a "DejaVu Sans" file.
    p.fontFile = fontFileFor(*m_fontCatalogue, p.fontFamily, p.fontStyle);
    // A size that is no whole number keeps the one applied before.
    long size = 0;
    if (parseIntegerSetting(m_fontSizeBox->GetValue(), size)) {
        // Limited while still a long, so that a large number is cut to range before it is narrowed
        // to int: 0 becomes 1 and 9000 becomes 5000.
        p.fontSize = static_cast<int>(clamp(size, 1, maxFontSize));
    }
    p.underline = m_underlineBox->GetValue();
    p.strikethrough = m_strikethroughBox->GetValue();
    p.overline = m_overlineBox->GetValue();
    p.fillColorEnabled = m_fillColorBox->GetValue();
    // Copied even when the fill is switched off, so the processor holds the picker's colour either
    // way and the flag alone tells whether it is enabled.
    applyColor(m_fillColorPicker, p.fillColorRed, p.fillColorGreen, p.fillColorBlue);
    p.underColorEnabled = m_underColorBox->GetValue();
    applyColor(m_underColorPicker, p.underColorRed, p.underColorGreen, p.underColorBlue);
    applyColor(m_strokeColorPicker, p.strokeColorRed, p.strokeColorGreen, p.strokeColorBlue);
    p.strokeWidth = truncateToInt(m_strokeWidthCtrl->getValue());
    p.rotateDegrees = m_rotateCtrl->getValue();
    p.opacity = m_opacityCtrl->getValue() / 100.0;
    m_positionFields->apply(p);
    p.shadowEnabled = m_shadowBox->GetValue();
    p.shadowOpacity = m_shadowOpacityCtrl->getValue() / 100.0;
    // Already in pixels, so it is not divided by 100 like the opacity above it.
    p.shadowRadius = m_shadowRadiusCtrl->getValue();
    p.shadowOffsetX = truncateToInt(m_shadowOffsetXCtrl->getValue());
    p.shadowOffsetY = truncateToInt(m_shadowOffsetYCtrl->getValue());
}

// The base class goes first because the two steps after it read the family, the style and the tick
// boxes. Run earlier, they would work from the values shown before.
void TextJobPanel::initControls()
{
    JobPanel::initControls();
    updateStyleChoices();
    enableColorPickers();
}

// Repeats the follow-up steps of initControls, since loaded settings can bring another family and
// other switches, and with them another style list and other picker states.
void TextJobPanel::loadSettings(const JobSettings& settings)
{
    JobPanel::loadSettings(settings);
    updateStyleChoices();
    enableColorPickers();
}

void TextJobPanel::updateStyleChoices()
{
    // Saved first because Clear() empties the text of a combo box along with its list.
    const wxString previous = m_fontStyleBox->GetValue();
    m_fontStyleBox->Clear();
    const wxArrayString styles = m_fontCatalogue->styleNames(m_fontFamilyBox->GetValue());
    // A family not installed here keeps its style, so that a job list made
    // elsewhere is saved again as it came, and draws in that style of the
    // fallback family.
    if (styles.empty()) {
        // ChangeValue sends no wxEVT_TEXT, so restoring the text does not look like typing.
        // m_lastStyle stays as it was, since the catalogue has not confirmed this style for the
        // family.
        m_fontStyleBox->ChangeValue(previous);
        return;
    }
    m_fontStyleBox->Append(styles);
    // The list's search ignores letter case; the text shown keeps its own.
    const int shown = m_fontStyleBox->FindString(previous);
    if (shown != wxNOT_FOUND) {
        // Selecting puts the list's spelling into the text, so the previous text has to be written
        // back afterwards: "bold" selects "Bold" and is then shown as "bold" again.
        m_fontStyleBox->SetSelection(shown);
        // The only place that updates the remembered style; the substitute picked at the end of
        // the method does not. If "Bold" is remembered and a family offers only "Book", "Book" is
        // shown. If the next call is for a family with "Regular" and "Bold", "Bold" returns.
        m_lastStyle = toUtf8(previous);
        m_fontStyleBox->ChangeValue(previous);
        return;
    }
    const int last = m_fontStyleBox->FindString(fromUtf8(m_lastStyle));
    // Entry 0 exists because an empty style list has already returned.
    m_fontStyleBox->SetSelection(last != wxNOT_FOUND ? last : 0);
}

void TextJobPanel::onFontFamilyChanged(wxEvent& event)
{
    // The style list is brought into line before the change is announced, so whoever reads the
    // controls in response finds a style that goes with the new family.
    updateStyleChoices();
    notifyChanged();
    // Lets wxWidgets carry on with its own handling, which a focus event in particular needs for
    // the native control to work properly.
    event.Skip();
}

void TextJobPanel::onColorBoxToggled(wxCommandEvent& event)
{
    // Runs before the notification so that the pickers already match their boxes when the change
    // is announced.
    enableColorPickers();
    notifyChanged();
    event.Skip();
}

void TextJobPanel::enableColorPickers()
{
    // Disabling a picker keeps its colour, which shows again when the box is ticked. The stroke
    // colour has no such box, so its picker is not touched here.
    m_fillColorPicker->Enable(m_fillColorBox->GetValue());
    m_underColorPicker->Enable(m_underColorBox->GetValue());
}

QUORIN_JOB_PANEL_FACTORY(TextJobPanel)
