// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/FontDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/base/FontCatalogue.h"
#include "gui/base/ThemeColours.h"
#include "gui/base/fonts.h"
#include "gui/base/WindowPlace.h"
#include "gui/dialogs/FontPreviewer.h"
#include "main/platform.h"

namespace {

// Two items of a box, each stretched across it, with a gap between them.
template <class First, class Second>
wxBoxSizer* boxOfTwo(int orientation, First* first, int firstProportion, int gap, Second* second,
                     int secondProportion)
{
    // Proportion 0 leaves an item at its natural size along the box, and a larger one shares out
    // the room left. The item types are template parameters so that wxSizer::Add picks its window
    // or its sizer overload for each. The parent sizer takes ownership of the box once it is added
    // there.
    wxBoxSizer* box = new wxBoxSizer(orientation);
    box->Add(first, firstProportion, wxEXPAND);
    box->AddSpacer(gap);
    box->Add(second, secondProportion, wxEXPAND);
    return box;
}

// A label over its field over its list, which takes the height left.
wxBoxSizer* listColumn(wxWindow* label, wxWindow* field, wxWindow* list)
{
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(label, 0, wxEXPAND);
    column->Add(field, 0, wxEXPAND);
    column->Add(list, 1, wxEXPAND);
    return column;
}

} // namespace

FontDialog::FontDialog(wxWindow* parent, FontCatalogue* catalogue)
    : wxDialog(parent, wxID_ANY, _("Choose a font"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_FLOAT_ON_PARENT),
      m_catalogue(catalogue != nullptr ? catalogue : sharedFontCatalogue())
{
    // Colours and font are set before the controls are made, because a wxWidgets child takes them
    // over from its parent at creation.
    setFixedColours(this, *colourBackground);
    if (fontNormal != nullptr) {
        SetFont(*fontNormal);
    }
    createControls();
    // The minimum width is in place before Fit() sizes the window to its sizer, and -1 leaves the
    // height to the content. Placing comes last, as it needs the final size.
    SetMinSize(FromDIP(wxSize(528, -1)));
    Fit();
    placeOverParent(this);
}

FontDialog::~FontDialog() = default;

wxArrayString FontDialog::familyNames()
{
    return m_catalogue->familyNames();
}

wxArrayString FontDialog::fontSizes() const
{
    return FontCatalogue::fontSizes();
}

// Without a selected family the result is empty. That is the case when createControls() fills the
// style list for the first time, so the list starts out blank.
wxArrayString FontDialog::stylesOfSelectedFamily() const
{
    const int selected = m_familyList != nullptr ? m_familyList->GetSelection() : wxNOT_FOUND;
    if (selected == wxNOT_FOUND) {
        return wxArrayString();
    }
    return m_catalogue->styleNames(toUtf8(m_familyList->GetString(static_cast<unsigned>(selected))));
}

void FontDialog::createControls()
{
    // A width of 0 keeps long family or style names from widening a column: the sizer proportions
    // alone decide how wide these fields and lists become.
    const wxSize narrow(0, -1);
    wxStaticText* familyLabel = new wxStaticText(this, wxID_ANY, _("Family:"));
    wxStaticText* styleLabel = new wxStaticText(this, wxID_ANY, _("Style:"));
    wxStaticText* sizeLabel = new wxStaticText(this, wxID_ANY, _("Size:"));
    m_familyText = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, narrow, wxTE_READONLY);
    m_styleText = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, narrow, wxTE_READONLY);
    // At its natural width: the toolkit cannot squeeze a spin button.
    m_sizeSpin = new wxSpinCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1, 500, 12);
    m_underline = new wxCheckBox(this, wxID_ANY, _("Underline"));
    m_strikethrough = new wxCheckBox(this, wxID_ANY, _("Strikethrough"));
    m_colourPicker = new wxColourPickerCtrl(this, wxID_ANY, *wxBLACK, wxDefaultPosition, wxDefaultSize,
                                            wxCLRP_USE_TEXTCTRL);
    // The family list has to exist before the style list, whose first content is read from the
    // family list's selection.
    m_familyList = new wxListBox(this, wxID_ANY, wxDefaultPosition, narrow, familyNames());
    m_styleList = new wxListBox(this, wxID_ANY, wxDefaultPosition, narrow, stylesOfSelectedFamily());
    m_sizeList = new wxListBox(this, wxID_ANY, wxDefaultPosition, narrow, fontSizes());
    m_previewer = new FontPreviewer(this);
    wxButton* ok = new wxButton(this, wxID_OK, _("OK"));
    wxButton* cancel = new wxButton(this, wxID_CANCEL, _("Cancel"));
    ok->SetDefault();

    wxStaticBoxSizer* effects = new wxStaticBoxSizer(wxVERTICAL, this, _("Effects"));
    effects->Add(m_underline, 0, wxEXPAND);
    effects->AddSpacer(FromDIP(5));
    effects->Add(m_strikethrough, 0, wxEXPAND);
    effects->AddSpacer(FromDIP(10));
    effects->Add(new wxStaticText(this, wxID_ANY, _("Color:")), 0, wxEXPAND);
    effects->Add(m_colourPicker, 0, wxEXPAND);
    wxStaticBoxSizer* preview = new wxStaticBoxSizer(wxVERTICAL, this, _("Preview"));
    preview->Add(m_previewer, 1, wxEXPAND);

    const int gap = FromDIP(10);
    // Both columns split their height 5 to 3 with the same gap, so the lists end and the Effects
    // and Preview boxes begin at the same height, as far as the controls' own minimum sizes allow.
    wxBoxSizer* styleAndSize = boxOfTwo(wxHORIZONTAL, listColumn(styleLabel, m_styleText, m_styleList), 3, gap,
                                        listColumn(sizeLabel, m_sizeSpin, m_sizeList), 2);
    wxBoxSizer* left = boxOfTwo(wxVERTICAL, listColumn(familyLabel, m_familyText, m_familyList), 5, gap, effects, 3);
    wxBoxSizer* middle = boxOfTwo(wxVERTICAL, styleAndSize, 5, gap, preview, 3);
    wxBoxSizer* buttons = boxOfTwo(wxVERTICAL, ok, 0, FromDIP(5), cancel, 0);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    // The widths go 4 : 4 : 2. For a client width of 528, the border takes 30 and the gaps 20, and
    // the remaining 478 gives about 191, 191 and 96, unless a control needs more.
    row->Add(left, 4, wxEXPAND);
    row->AddSpacer(gap);
    row->Add(middle, 4, wxEXPAND);
    row->AddSpacer(gap);
    row->Add(buttons, 2, wxEXPAND);
    wxBoxSizer* dialog = new wxBoxSizer(wxVERTICAL);
    dialog->Add(row, 1, wxEXPAND | wxALL, FromDIP(15));
    SetSizer(dialog);

    ok->Bind(wxEVT_BUTTON, &FontDialog::onOk, this);
    cancel->Bind(wxEVT_BUTTON, &FontDialog::onCancel, this);
    Bind(wxEVT_CLOSE_WINDOW, &FontDialog::onClose, this);
    m_sizeSpin->Bind(wxEVT_SPINCTRL, &FontDialog::onSizeSpin, this);
    m_underline->Bind(wxEVT_CHECKBOX, &FontDialog::onEffectChanged, this);
    m_strikethrough->Bind(wxEVT_CHECKBOX, &FontDialog::onEffectChanged, this);
    // The colour picker's event derives from wxCommandEvent, so it can share the check boxes'
    // handler.
    m_colourPicker->Bind(wxEVT_COLOURPICKER_CHANGED, &FontDialog::onEffectChanged, this);
    m_familyList->Bind(wxEVT_LISTBOX, &FontDialog::onFamilySelected, this);
    m_styleList->Bind(wxEVT_LISTBOX, &FontDialog::onStyleSelected, this);
    m_sizeList->Bind(wxEVT_LISTBOX, &FontDialog::onSizeSelected, this);
}

void FontDialog::onOk(wxCommandEvent&)
{
    EndDialog(wxID_OK);
}

void FontDialog::onCancel(wxCommandEvent&)
{
    EndDialog(wxID_CANCEL);
}

// The close box counts as Cancel. The dialog is only ended here, not destroyed, so a caller can
// still read its getters.
void FontDialog::onClose(wxCloseEvent&)
{
    EndDialog(wxID_CANCEL);
}

void FontDialog::onFamilySelected(wxCommandEvent&)
{
    m_familyText->ChangeValue(m_familyList->GetStringSelection());
    // Read before Set(), which replaces the items and drops the selection. With Bold selected, a
    // new family that also has Bold keeps it. On the first choice of a family the name is empty
    // and the first style is taken.
    const wxString previous = m_styleList->GetStringSelection();
    m_styleList->Set(stylesOfSelectedFamily());
    // The family's first style where it has none of the old one's name.
    if (!m_styleList->SetStringSelection(previous) && m_styleList->GetCount() > 0) {
        m_styleList->SetSelection(0);
    }
    // ChangeValue() sends no text event, and setting a list's selection from code sends none
    // either, so the handlers do not set each other off.
    m_styleText->ChangeValue(m_styleList->GetStringSelection());
    updateFont();
}

void FontDialog::onStyleSelected(wxCommandEvent&)
{
    m_styleText->ChangeValue(m_styleList->GetStringSelection());
    updateFont();
}

// The spin control holds the size that counts: a pick in the list is copied there first, and
// updateFont() then reads it back. Setting the spin control from code sends no event, so
// onSizeSpin() does not run in turn.
void FontDialog::onSizeSelected(wxCommandEvent&)
{
    m_sizeSpin->SetValue(m_sizeList->GetStringSelection());
    updateFont();
}

void FontDialog::onSizeSpin(wxSpinEvent&)
{
    // The list only follows along here. A size that it does not offer still takes effect, since
    // updateFont() asks the spin control.
    m_sizeList->SetStringSelection(wxString::Format("%d", m_sizeSpin->GetValue()));
    updateFont();
}

void FontDialog::onEffectChanged(wxCommandEvent&)
{
    updateFont();
}

// The handlers for family, style, size and effects all end here, after they have brought the
// fields into line. The getters return what the last call stored.
void FontDialog::updateFont()
{
    m_family = toUtf8(m_familyText->GetValue());
    m_style = toUtf8(m_styleList->GetStringSelection());
    // wxFontInfo takes the number as a point size. The spin control's range of 1 to 500 keeps it
    // positive.
    m_font = wxFont(wxFontInfo(m_sizeSpin->GetValue())
                        .FaceName(m_familyText->GetValue())
                        .Underlined(m_underline->GetValue())
                        .Strikethrough(m_strikethrough->GetValue()));
    m_colour = m_colourPicker->GetColour();
    updatePreview();
}

// The previewer has no fields of its own for these: its paint handler reads the window's font and
// foreground colour. Refresh(true) also erases the background, so that the former sample does not
// show through.
void FontDialog::updatePreview()
{
    m_previewer->SetFont(m_font);
    m_previewer->SetForegroundColour(m_colour);
    m_previewer->Refresh(true);
}
