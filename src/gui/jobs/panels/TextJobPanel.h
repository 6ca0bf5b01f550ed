// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the text job: the text with its date tags, its font from
// the installed fonts, its colours, outline, rotation and opacity, its place
// on the image from an anchor, and a drop shadow.
#pragma once

#include <memory>
#include <string>

#include "gui/jobs/JobPanel.h"
#include "gui/jobs/PositionFields.h"

class AutoComboBox;
class FontCatalogue;
class NumberCtrl;
class SliderNumberCtrl;
class TextProcessor;
class wxCheckBox;
class wxColourPickerCtrl;
class wxComboBox;
class wxStaticBoxSizer;
class wxTextCtrl;

class TextJobPanel : public JobPanel
{
public:
    TextJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;
    void initControls() override;
    void loadSettings(const JobSettings& settings) override;

    // Fills the style box with the styles of the family shown and picks
    // one: the style shown, else the last one confirmed, else the first; a
    // family without styles (not installed) keeps the style shown.
    void updateStyleChoices();
    void onFontFamilyChanged(wxEvent& event);
    // The fill or the under colour switched on or off.
    void onColorBoxToggled(wxCommandEvent& event);

    wxTextCtrl* getTextField() const { return m_textField; }
    AutoComboBox* getFontFamilyBox() const { return m_fontFamilyBox; }
    AutoComboBox* getFontStyleBox() const { return m_fontStyleBox; }
    wxComboBox* getFontSizeBox() const { return m_fontSizeBox; }
    wxCheckBox* getUnderlineBox() const { return m_underlineBox; }
    wxCheckBox* getStrikethroughBox() const { return m_strikethroughBox; }
    wxCheckBox* getOverlineBox() const { return m_overlineBox; }
    wxCheckBox* getFillColorBox() const { return m_fillColorBox; }
    wxCheckBox* getUnderColorBox() const { return m_underColorBox; }
    wxColourPickerCtrl* getFillColorPicker() const { return m_fillColorPicker; }
    wxColourPickerCtrl* getUnderColorPicker() const { return m_underColorPicker; }
    wxColourPickerCtrl* getStrokeColorPicker() const { return m_strokeColorPicker; }
    NumberCtrl* getStrokeWidthCtrl() const { return m_strokeWidthCtrl; }
    SliderNumberCtrl* getRotateCtrl() const { return m_rotateCtrl; }
    SliderNumberCtrl* getOpacityCtrl() const { return m_opacityCtrl; }
    const PositionFields& getPositionFields() const { return *m_positionFields; }
    wxCheckBox* getShadowBox() const { return m_shadowBox; }
    SliderNumberCtrl* getShadowOpacityCtrl() const { return m_shadowOpacityCtrl; }
    SliderNumberCtrl* getShadowRadiusCtrl() const { return m_shadowRadiusCtrl; }
    SliderNumberCtrl* getShadowOffsetXCtrl() const { return m_shadowOffsetXCtrl; }
    SliderNumberCtrl* getShadowOffsetYCtrl() const { return m_shadowOffsetYCtrl; }
    const std::string& getLastStyle() const { return m_lastStyle; }
    TextProcessor* getProcessor() const { return m_processor; }

private:
    wxStaticBoxSizer* createFontBox();
    wxStaticBoxSizer* createVisualsBox();
    wxStaticBoxSizer* createShadowBox();
    // Each colour picker is enabled while its box is ticked.
    void enableColorPickers();

    wxTextCtrl* m_textField = nullptr;
    AutoComboBox* m_fontFamilyBox = nullptr;
    AutoComboBox* m_fontStyleBox = nullptr;
    wxComboBox* m_fontSizeBox = nullptr;
    wxCheckBox* m_underlineBox = nullptr;
    wxCheckBox* m_overlineBox = nullptr;
    wxCheckBox* m_strikethroughBox = nullptr;
    wxCheckBox* m_fillColorBox = nullptr;
    wxCheckBox* m_underColorBox = nullptr;
    wxColourPickerCtrl* m_fillColorPicker = nullptr;
    wxColourPickerCtrl* m_underColorPicker = nullptr;
    wxColourPickerCtrl* m_strokeColorPicker = nullptr;
    NumberCtrl* m_strokeWidthCtrl = nullptr;
    SliderNumberCtrl* m_rotateCtrl = nullptr;
    SliderNumberCtrl* m_opacityCtrl = nullptr;
    std::unique_ptr<PositionFields> m_positionFields;
    wxCheckBox* m_shadowBox = nullptr;
    SliderNumberCtrl* m_shadowOpacityCtrl = nullptr;
    SliderNumberCtrl* m_shadowRadiusCtrl = nullptr;
    SliderNumberCtrl* m_shadowOffsetXCtrl = nullptr;
    SliderNumberCtrl* m_shadowOffsetYCtrl = nullptr;
    FontCatalogue* m_fontCatalogue = nullptr;
    std::string m_lastStyle = "Regular";
    TextProcessor* m_processor = nullptr;
};
