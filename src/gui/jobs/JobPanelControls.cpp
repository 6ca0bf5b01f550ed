#include "gui/jobs/JobPanelControls.h"

#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/intl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "gui/base/bitmaps.h"
#include "gui/controls/NumberCtrl.h"
#include "gui/controls/Sidenote.h"
#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanel.h"

SliderNumberCtrl* createSettingSlider(wxWindow* parent, long style, double minimum, double maximum, double value,
                                      int precision, const std::string& track, const wxSize& size)
{
    const wxBitmap bitmap = loadResourceBitmap("bitmaps/slider/horizontal/" + track + ".png", parent);
    return new SliderNumberCtrl(parent, wxID_ANY, wxDefaultPosition, size, style, minimum, maximum, value,
                                precision, bitmap);
}

void bindSettingSliders(JobPanel* panel, std::initializer_list<SliderNumberCtrl*> sliders)
{
    for (SliderNumberCtrl* slider : sliders) {
        slider->Bind(EVT_SLIDER_NUMBER_CHANGED, &JobPanel::onControlChanged, panel);
    }
}

void setSettingColumn(wxWindow* panel, std::initializer_list<wxWindow*> controls)
{
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    for (wxWindow* control : controls) {
        if (!sizer->IsEmpty()) {
            sizer->AddSpacer(panel->FromDIP(8));
        }
        sizer->Add(control, 0, wxEXPAND);
    }
    panel->SetSizer(sizer);
}

wxStaticText* createSettingLabel(wxWindow* parent, const wxString& text)
{
    return new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxST_ELLIPSIZE_END);
}

NumberCtrl* createNumberField(wxWindow* parent, double minimum, double maximum)
{
    NumberCtrl* field = new NumberCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(0, -1),
                                       NumberCtrl::ARROW_KEYS | NumberCtrl::SPIN_BUTTON, minimum, maximum, 0, 0);
    field->setIncrements(1, 10);
    return field;
}

wxArrayString choiceLabels(const ChoiceTable& table)
{
    wxArrayString labels;
    for (const ChoiceItem& item : table) {
        labels.Add(item.translated ? wxGetTranslation(item.label) : wxString(item.label));
    }
    return labels;
}

wxChoice* createChoice(wxWindow* parent, const ChoiceTable& table)
{
    return new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxSize(0, -1), choiceLabels(table));
}

wxStaticBoxSizer* createGroup(wxWindow* parent, const wxString& title)
{
    return new wxStaticBoxSizer(wxVERTICAL, parent, title);
}

wxFlexGridSizer* createFieldGrid(wxWindow* window, const std::vector<int>& proportions)
{
    wxFlexGridSizer* grid =
        new wxFlexGridSizer(static_cast<int>(proportions.size()), window->FromDIP(4), window->FromDIP(4));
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
    wxGridSizer* sequence = new wxGridSizer(2, 0, 0);
    sequence->Add(startLabel, 0, wxALIGN_CENTER_VERTICAL);
    sequence->Add(startCtrl, 0, wxEXPAND);
    group->Add(sequence, 0, wxEXPAND);
    group->Add(note, 0, wxEXPAND | wxTOP, note->FromDIP(2));
}

void addLocationRows(wxSizer* group, wxWindow* folderPicker, wxWindow* folderNote, wxWindow* overwriteBox,
                     wxWindow* overwriteNote)
{
    group->Add(folderPicker, 0, wxEXPAND);
    group->Add(folderNote, 0, wxEXPAND | wxTOP, folderNote->FromDIP(2));
    group->AddSpacer(folderPicker->FromDIP(8));
    group->Add(overwriteBox, 0, wxEXPAND);
    group->Add(overwriteNote, 0, wxEXPAND | wxTOP, overwriteNote->FromDIP(2));
}
