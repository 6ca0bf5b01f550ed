// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces every settings panel builds its controls from: the slider
// setting, number fields, choices whose items files store as tokens, framed
// groups and the grids of labelled fields.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include <wx/ctrlsub.h>
#include <wx/gdicmn.h>
#include <wx/sizer.h>
#include <wx/string.h>

#include "gui/controls/SliderNumberCtrl.h"

class JobPanel;
class NumberCtrl;
class Sidenote;
class wxChoice;
class wxColourPickerCtrl;
class wxDirPickerCtrl;
class wxStaticText;
class wxWindow;

// A slider setting whose track is "bitmaps/slider/horizontal/" + track + ".png".
SliderNumberCtrl* createSettingSlider(wxWindow* parent, long style, double minimum, double maximum, double value,
                                      int precision, const std::string& track, const wxSize& size = wxSize(0, -1));

// The sliders' changes to the panel's onControlChanged.
void bindSettingSliders(JobPanel* panel, std::initializer_list<SliderNumberCtrl*> sliders);

// The layout of most panels, set on the panel: the controls top to bottom,
// each as wide as the panel, 8 device-independent pixels apart.
void setSettingColumn(wxWindow* panel, std::initializer_list<wxWindow*> controls);

// Sliders of the one-row layout lined up in columns: each label given the
// width, each number field 52 device-independent pixels.
void alignSliderRows(const std::vector<SliderNumberCtrl*>& sliders, int labelWidth);
// The width of the widest of the sliders' labels.
int widestSliderLabel(const std::vector<SliderNumberCtrl*>& sliders);

// A label of a settings grid, cut with an ellipsis when its cell is too narrow.
wxStaticText* createSettingLabel(wxWindow* parent, const wxString& text);

// A slider of an angle from -180 to 180 degrees with two decimals and the
// label given: a dragged thumb snaps to quarter degrees, keys step by 1 (45
// with Shift), and the control clamps no typed value. A style without
// LABEL_ABOVE puts it on one row, for a label beside it in a grid.
SliderNumberCtrl* createAngleSlider(wxWindow* parent, const wxString& label,
                                    long style = SliderNumberCtrl::LABEL_ABOVE);

// A whole-number field of the range, 0 wide for its sizer to size, with arrow
// keys and spin button stepping by 1 (10 with Shift); value 0.
NumberCtrl* createNumberField(wxWindow* parent, double minimum, double maximum);

// A number field of that kind for a size, a margin or a resolution from 0:
// it shows 0 as empty and clamps a typed value only at 0, so the top of the
// range holds only for values loaded from files.
NumberCtrl* createSizeField(wxWindow* parent, double maximum);

// One item of a choice or radio box: its text, whether that text is
// translated, the token that files store (never translated) and the code the
// processor receives.
struct ChoiceItem
{
    const char* label;
    bool translated;
    const char* token;
    int code;
};

typedef std::vector<ChoiceItem> ChoiceTable;

// The item texts, translated where the table says so.
wxArrayString choiceLabels(const ChoiceTable& table);
// The anchors of a horizontal and a vertical position: "Left", "Center",
// "Right" and "Top", "Center", "Bottom", stored as the same words in lower
// case, their codes the operations' Anchor values.
const ChoiceTable& horizontalAnchorTable();
const ChoiceTable& verticalAnchorTable();

// A choice of the table's items, 0 wide, nothing selected.
wxChoice* createChoice(wxWindow* parent, const ChoiceTable& table);

inline bool isChoiceIndex(int index, const ChoiceTable& table)
{
    return index >= 0 && index < static_cast<int>(table.size());
}

// The code of the selected item into the field; a selection outside the
// table keeps the field.
template <class Field>
void applyChoice(const wxItemContainerImmutable* control, const ChoiceTable& table, Field& field)
{
    const int index = control->GetSelection();
    if (isChoiceIndex(index, table)) {
        field = static_cast<Field>(table[index].code);
    }
}

// A colour button with a text field beside it, touching, 0 wide; black.
wxColourPickerCtrl* createColorPicker(wxWindow* parent);

// The picker's colour into three channel fields, 0 to 255 each.
void applyColor(const wxColourPickerCtrl* picker, int& red, int& green, int& blue);

// A framed vertical group with its title.
wxStaticBoxSizer* createGroup(wxWindow* parent, const wxString& title);

// A grid of labelled fields: one column per proportion, each growing by it,
// rows and columns 4 device-independent pixels apart.
wxFlexGridSizer* createFieldGrid(wxWindow* window, const std::vector<int>& proportions = {1, 1});

// A window or a sizer beside its label, both expanded, the label centred.
template <class Control>
void addGridRow(wxFlexGridSizer* grid, wxWindow* label, Control* control)
{
    grid->Add(label, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    grid->Add(control, 0, wxEXPAND);
}

// The folder field of the jobs that write or move files: a text field and a
// browse button without the toolkit's gap, 0 wide, for a folder that exists.
wxDirPickerCtrl* createFolderPicker(wxWindow* parent, const wxString& message);

// The notes beside the sequence number, the folder and the overwrite switch
// of those jobs.
Sidenote* createSequenceNote(wxWindow* parent);
Sidenote* createFolderNote(wxWindow* parent);
Sidenote* createOverwriteNote(wxWindow* parent);

// The rows those jobs lay out alike, added to a group: the sequence switch,
// the first number beside its label, and the note; the folder picker and its
// note, then the overwrite switch and its note.
void addSequenceRows(wxSizer* group, wxWindow* appendBox, wxWindow* startLabel, wxWindow* startCtrl,
                     wxWindow* note);
void addLocationRows(wxSizer* group, wxWindow* folderPicker, wxWindow* folderNote, wxWindow* overwriteBox,
                     wxWindow* overwriteNote);
