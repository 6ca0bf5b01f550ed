// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/JobPanelControls.h"

#include <algorithm>

#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/filepicker.h>
#include <wx/intl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "gui/base/bitmaps.h"
#include "gui/controls/NumberCtrl.h"
#include "gui/controls/Sidenote.h"
#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanel.h"
#include "processors/support/anchor.h"

// Builds and arranges the controls of the settings panels. The create functions return controls
// that belong to the given parent window, most of them 0 wide so that a sizer decides their width.
// Choice tables drive both directions of a choice: their order gives the item texts, and the
// selected index leads back to the code for the processor. The row, column and grid helpers then
// place finished controls, with gaps in device-independent pixels so that they scale with the
// display.
SliderNumberCtrl* createSettingSlider(wxWindow* parent, long style, double minimum, double maximum, double value,
                                      int precision, const std::string& track, const wxSize& size)
{
    // The track "1-0-1", for example, loads "bitmaps/slider/horizontal/1-0-1.png".
    const wxBitmap bitmap = loadResourceBitmap("bitmaps/slider/horizontal/" + track + ".png", parent);
    return new SliderNumberCtrl(parent, wxID_ANY, wxDefaultPosition, size, style, minimum, maximum, value,
                                precision, bitmap);
}

void bindSettingSliders(JobPanel* panel, std::initializer_list<SliderNumberCtrl*> sliders)
{
    for (SliderNumberCtrl* slider : sliders) {
        // From here on a slider change runs the panel's notifyChanged, which updates the
        // processors and queues the panel's event. Binding sliders before they have their first
        // values would let setup count as a change.
        slider->Bind(EVT_SLIDER_NUMBER_CHANGED, &JobPanel::onControlChanged, panel);
    }
}

void setSettingColumn(wxWindow* panel, std::initializer_list<wxWindow*> controls)
{
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    for (wxWindow* control : controls) {
        // The gap goes before each control but the first, so three controls get two gaps and none
        // at either end.
        if (!sizer->IsEmpty()) {
            sizer->AddSpacer(panel->FromDIP(8));
        }
        sizer->Add(control, 0, wxEXPAND);
    }
    panel->SetSizer(sizer);
}

void alignSliderRows(const std::vector<SliderNumberCtrl*>& sliders, int labelWidth)
{
    for (SliderNumberCtrl* slider : sliders) {
        // The width is already in pixels, as widestSliderLabel measures it, so it is not scaled
        // again. Passing one width for all rows is what makes their tracks start at the same
        // place.
        slider->getLabel()->SetMinSize(wxSize(labelWidth, -1));
        // 52 DIP, or what the field's widest value needs.
        NumberCtrl* field = slider->getNumberCtrl();
        // At 100% scaling a field that needs 47 pixels gets 52, and one that needs 60 gets 60, so
        // a long value is not cut off.
        field->SetMinSize(wxSize(std::max(slider->FromDIP(52), field->getFittingWidth()), -1));
        // The new minimum sizes only take effect inside the slider once it is laid out again.
        slider->Layout();
    }
}

int widestSliderLabel(const std::vector<SliderNumberCtrl*>& sliders)
{
    // Best widths of 40, 72 and 55 give 72; an empty list gives 0.
    int widest = 0;
    for (const SliderNumberCtrl* slider : sliders) {
        widest = std::max(widest, slider->getLabel()->GetBestSize().GetWidth());
    }
    return widest;
}

wxStaticText* createSettingLabel(wxWindow* parent, const wxString& text)
{
    return new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxST_ELLIPSIZE_END);
}

SliderNumberCtrl* createAngleSlider(wxWindow* parent, const wxString& label, long style)
{
    // Two decimals are enough to show every snap position, such as 0.25, 0.5 and 0.75.
    SliderNumberCtrl* slider = createSettingSlider(parent, style, -180, 180, 0, 2, "1-0-1", wxDefaultSize);
    slider->SetLabel(label);
    slider->setSnapPixelFactor(0.2);
    slider->setSnapStep(0.25);
    slider->setIncrements(1, 45);
    slider->setTicks(17, 5);
    // With both ends open, a typed 270 stays 270 although the track ends at 180.
    slider->setClamping(false, false);
    return slider;
}

NumberCtrl* createNumberField(wxWindow* parent, double minimum, double maximum)
{
    NumberCtrl* field = new NumberCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(0, -1),
                                       NumberCtrl::ARROW_KEYS | NumberCtrl::SPIN_BUTTON, minimum, maximum, 0, 0);
    field->setIncrements(1, 10);
    return field;
}

NumberCtrl* createSizeField(wxWindow* parent, double maximum)
{
    NumberCtrl* field = createNumberField(parent, 0, maximum);
    // Only the lower end is clamped: with a maximum of 1000, a typed -3 becomes 0 while 1500
    // stays.
    field->setClamping(true, false);
    field->setEmptyWhenZero(true);
    return field;
}

wxArrayString choiceLabels(const ChoiceTable& table)
{
    wxArrayString labels;
    for (const ChoiceItem& item : table) {
        // Translated at each call and not in the table, so a table built once still follows the
        // language in use when the control is created.
        labels.Add(item.translated ? wxGetTranslation(item.label) : wxString(item.label));
    }
    return labels;
}

const ChoiceTable& horizontalAnchorTable()
{
    // Built at the first call and shared by all callers afterwards, so references to it stay
    // valid. The row order is the item order on screen; files store the token, so reordering rows
    // does not change what a saved job means.
    static const ChoiceTable table = {
        {"Left", true, "left", Left}, {"Center", true, "center", Center}, {"Right", true, "right", Right}};
    return table;
}

const ChoiceTable& verticalAnchorTable()
{
    static const ChoiceTable table = {
        {"Top", true, "top", Top}, {"Center", true, "center", Center}, {"Bottom", true, "bottom", Bottom}};
    return table;
}

wxChoice* createChoice(wxWindow* parent, const ChoiceTable& table)
{
    // Items go in without sorting, so the selected index is also the row in the table, which
    // applyChoice relies on.
    return new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxSize(0, -1), choiceLabels(table));
}

wxColourPickerCtrl* createColorPicker(wxWindow* parent)
{
    wxColourPickerCtrl* picker = new wxColourPickerCtrl(parent, wxID_ANY, *wxBLACK, wxDefaultPosition,
                                                        wxSize(0, -1), wxCLRP_USE_TEXTCTRL);
    // Keeps the button from being squeezed, since the picker as a whole asks for no width.
    picker->GetPickerCtrl()->SetMinSize(parent->FromDIP(wxSize(40, 22)));
    // The toolkit puts a border between the text field and the button; clearing it on the sizer's
    // items makes the two touch.
    for (wxSizerItem* item : picker->GetSizer()->GetChildren()) {
        item->SetBorder(0);
    }
    return picker;
}

void applyColor(const wxColourPickerCtrl* picker, int& red, int& green, int& blue)
{
    const wxColour colour = picker->GetColour();
    // The alpha channel is dropped.
    red = colour.Red();
    green = colour.Green();
    blue = colour.Blue();
}

wxStaticBoxSizer* createGroup(wxWindow* parent, const wxString& title)
{
    return new wxStaticBoxSizer(wxVERTICAL, parent, title);
}

wxFlexGridSizer* createFieldGrid(wxWindow* window, const std::vector<int>& proportions)
{
    wxFlexGridSizer* grid =
        new wxFlexGridSizer(static_cast<int>(proportions.size()), window->FromDIP(4), window->FromDIP(4));
    // Only row heights adapt to their contents; columns start from equal minimum widths. With the
    // proportions {1, 1} they therefore stay equally wide however long a label is, and with {1, 2}
    // the second takes two thirds of the extra width.
    grid->SetFlexibleDirection(wxVERTICAL);
    for (size_t column = 0; column < proportions.size(); ++column) {
        grid->AddGrowableCol(column, proportions[column]);
    }
    return grid;
}

wxDirPickerCtrl* createFolderPicker(wxWindow* parent, const wxString& message)
{
    wxDirPickerCtrl* picker = new wxDirPickerCtrl(parent, wxID_ANY, wxEmptyString, message, wxDefaultPosition,
                                                  wxSize(0, -1), wxDIRP_USE_TEXTCTRL | wxDIRP_DIR_MUST_EXIST | wxDIRP_SMALL);
    // As in the colour picker, this removes the gap between the text field and the button.
    for (wxSizerItem* item : picker->GetSizer()->GetChildren()) {
        item->SetBorder(0);
    }
    return picker;
}

Sidenote* createSequenceNote(wxWindow* parent)
{
    return new Sidenote(parent, wxEmptyString,
                        _("The sequence number will auto-increment until it finds an empty spot in the folder. "
                          "Optionally use the '[seq]' placeholder."));
}

Sidenote* createFolderNote(wxWindow* parent)
{
    return new Sidenote(parent, wxEmptyString,
                        _("Supports both relative-to-source and absolute locations. Uses the same folder as the "
                          "source if empty."));
}

Sidenote* createOverwriteNote(wxWindow* parent)
{
    return new Sidenote(parent, wxEmptyString,
                        _("If not checked, it will skip without notice if the file already exists. This option is "
                          "ignored when using sequence numbers."));
}

void addSequenceRows(wxSizer* group, wxWindow* appendBox, wxWindow* startLabel, wxWindow* startCtrl,
                     wxWindow* note)
{
    group->Add(appendBox, 0, wxEXPAND);
    group->AddSpacer(appendBox->FromDIP(8));
    // Two equal columns without gaps: the label takes the left half, the number the right.
    wxGridSizer* sequence = new wxGridSizer(2, 0, 0);
    sequence->Add(startLabel, 0, wxALIGN_CENTER_VERTICAL);
    sequence->Add(startCtrl, 0, wxEXPAND);
    group->Add(sequence, 0, wxEXPAND);
    // A note sits 2 units below the control it explains, against 8 between settings, so that it
    // reads as part of the setting above.
    group->Add(note, 0, wxEXPAND | wxTOP, note->FromDIP(2));
}

void addLocationRows(wxSizer* group, wxWindow* folderPicker, wxWindow* folderNote, wxWindow* overwriteBox,
                     wxWindow* overwriteNote)
{
    group->Add(folderPicker, 0, wxEXPAND);
    group->Add(folderNote, 0, wxEXPAND | wxTOP, folderNote->FromDIP(2));
    // Sets the overwrite switch apart from the folder's note, which belongs to the picker above
    // it.
    group->AddSpacer(folderPicker->FromDIP(8));
    group->Add(overwriteBox, 0, wxEXPAND);
    group->Add(overwriteNote, 0, wxEXPAND | wxTOP, overwriteNote->FromDIP(2));
}
