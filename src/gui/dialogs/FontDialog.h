// SPDX-License-Identifier: GPL-3.0-or-later
// The font chooser: a family, one of its styles, a point size, underline,
// strikethrough and a colour from the font catalogue, with a live sample.
// No window of the program opens it yet; the text job builds its own font
// controls from the catalogue.
#pragma once

#include <string>

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/dialog.h>
#include <wx/font.h>

class FontCatalogue;
class FontPreviewer;
class wxCheckBox;
class wxColourPickerCtrl;
class wxListBox;
class wxSpinCtrl;
class wxSpinEvent;
class wxTextCtrl;

class FontDialog : public wxDialog
{
public:
    // Without a catalogue the dialog uses the program's shared one.
    explicit FontDialog(wxWindow* parent, FontCatalogue* catalogue = nullptr);
    ~FontDialog() override;

    wxFont getFont() const { return m_font; }
    wxColour getColour() const { return m_colour; }
    const std::string& getFamily() const { return m_family; }
    const std::string& getStyle() const { return m_style; }
    wxArrayString familyNames();
    wxArrayString fontSizes() const;
    wxArrayString stylesOfSelectedFamily() const;

    wxListBox* getFamilyList() const { return m_familyList; }
    wxListBox* getStyleList() const { return m_styleList; }
    wxListBox* getSizeList() const { return m_sizeList; }
    wxSpinCtrl* getSizeSpin() const { return m_sizeSpin; }
    wxTextCtrl* getStyleText() const { return m_styleText; }
    FontPreviewer* getPreviewer() const { return m_previewer; }

private:
    void createControls();
    void updateFont();
    void updatePreview();

    void onOk(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void onClose(wxCloseEvent& event);
    void onSizeSpin(wxSpinEvent& event);
    void onEffectChanged(wxCommandEvent& event);
    void onFamilySelected(wxCommandEvent& event);
    void onStyleSelected(wxCommandEvent& event);
    void onSizeSelected(wxCommandEvent& event);

    FontCatalogue* m_catalogue;
    wxFont m_font;
    wxColour m_colour;
    std::string m_family;
    std::string m_style;
    wxTextCtrl* m_familyText = nullptr;
    wxTextCtrl* m_styleText = nullptr;
    wxSpinCtrl* m_sizeSpin = nullptr;
    wxCheckBox* m_underline = nullptr;
    wxCheckBox* m_strikethrough = nullptr;
    wxColourPickerCtrl* m_colourPicker = nullptr;
    wxListBox* m_familyList = nullptr;
    wxListBox* m_styleList = nullptr;
    wxListBox* m_sizeList = nullptr;
    FontPreviewer* m_previewer = nullptr;
};
