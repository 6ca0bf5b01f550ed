// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/filepicker.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include "gui/controls/NumberCtrl.h"
#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanel.h"
#include "gui/jobs/JobPanelControls.h"
#include "gui/jobs/JobRegistry.h"
#include "main/platform.h"
#include "main/processor_manager.h"
#include "processors/output.h"
#include "support/control_test_support.h"
#include "support/fixtures.h"
#include "support/panel_test_support.h"
#include "support/pixel_fixtures.h"
#include "support/random_seed.h"

namespace {

// The first three rows are looked up in two ways: by position and by the number at the end. The
// two differ on purpose of the checks: no row carries 1 as its number, so the default of 1 that
// the "anchor" binding passes can only be a position. It picks "Center", and a new panel stores
// "center".
const ChoiceTable& anchorTable()
{
    // Built on the first call and kept until the program ends, so the reference stays valid for a
    // panel that goes on using the table after its constructor.
    static const ChoiceTable table = {
        {"Left", true, "left", 2}, {"Center", true, "center", 4}, {"Right", true, "right", 3}};
    return table;
}

// Here position and number are the same, 0 and 1, so a mix-up of the two would show only with
// anchorTable().
const ChoiceTable& distributionTable()
{
    static const ChoiceTable table = {{"Uniform", true, "uniform", 0}, {"Gaussian", true, "gaussian", 1}};
    return table;
}

// A panel with a control of every value kind bound to a key, and one odd key
// ("note") that it loads and stores itself beside its binding.
class EveryKindJobPanel : public JobPanel
{
public:
    // Each control is created before it is bound, as the binding is given its pointer. The order
    // of the add calls matters as well: the tests read describe() by index and expect "level" at
    // 0, "width" at 2, "distribution" at 6 and "color" at 7.
    explicit EveryKindJobPanel(wxWindow* parent) : JobPanel(parent, nullptr)
    {
        m_levelCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, -100, 100, 0, 0, "1-0-1");
        m_factorCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 300, 100, 1, "0-1");
        m_factorCtrl->setClamping(true, false);
        m_widthCtrl = createNumberField(this, 0, 5000);
        // The tests hold this field to its upper end all the same: its described maximum is 5000,
        // and a loaded "99999999999" has to be stored as "5000".
        m_widthCtrl->setClamping(true, false);
        m_shareCtrl = createNumberField(this, 0, 300);
        m_shareCtrl->setPrecision(1);
        m_innerBox = new wxCheckBox(this, wxID_ANY, "Inner");
        m_anchorChoice = createChoice(this, anchorTable());
        m_distributionBox = new wxRadioBox(this, wxID_ANY, "Distribution", wxDefaultPosition, wxDefaultSize,
                                           choiceLabels(distributionTable()), 0, wxRA_SPECIFY_COLS);
        // Starts black while the binding's default is white. A new panel is expected to show
        // white, so the test can tell the bound default from the colour the control was created
        // with.
        m_colorPicker = new wxColourPickerCtrl(this, wxID_ANY, *wxBLACK);
        m_captionField = new wxTextCtrl(this, wxID_ANY);
        m_folderPicker = new wxDirPickerCtrl(this, wxID_ANY);
        m_filePicker = new wxFilePickerCtrl(this, wxID_ANY);
        m_noteField = new wxTextCtrl(this, wxID_ANY);

        m_settingsBinding.addInteger("level", m_levelCtrl, 10);
        m_settingsBinding.addReal("factor", m_factorCtrl, 100);
        m_settingsBinding.addInteger("width", m_widthCtrl, 0);
        m_settingsBinding.addReal("share", m_shareCtrl, 0);
        m_settingsBinding.addBoolean("inner", m_innerBox, false);
        m_settingsBinding.addWord("anchor", m_anchorChoice, anchorTable(), 1);
        m_settingsBinding.addWord("distribution", m_distributionBox, distributionTable(), 0);
        // Only the low 8 bits of a channel count.
        m_settingsBinding.addColor("color", m_colorPicker, 255, 255, 511);
        m_settingsBinding.addText("caption", m_captionField, "[name]");
        m_settingsBinding.addPath("folder", m_folderPicker, "");
        m_settingsBinding.addPath("filename", m_filePicker, "");
        // Comes after the last binding, so that every control exists and every key is bound by the
        // time it runs.
        initialize();
    }

    // The base call loads the bound keys, then the override handles "note" by itself. Upper case
    // on loading and lower case on storing make both overrides visible: "Odd" is stored as "odd",
    // loads as "ODD" and is stored as "odd" again, so the settings still survive a round trip
    // unchanged.
    void loadSettings(const JobSettings& settings) override
    {
        JobPanel::loadSettings(settings);
        // A map without "note" leaves the field as it is, like the bound keys that a map lacks.
        if (const wxString* note = settings.find("note")) {
            // ChangeValue() sends no text event, whereas SetValue() would report the load as if
            // the user had typed.
            m_noteField->ChangeValue(note->Upper());
        }
    }

    void storeSettings(JobSettings& settings) override
    {
        // The base adds "enabled" and the bound keys. Without this call only "note" would be
        // stored.
        JobPanel::storeSettings(settings);
        settings.add("note", m_noteField->GetValue().Lower());
    }

    SliderNumberCtrl* m_levelCtrl;
    SliderNumberCtrl* m_factorCtrl;
    NumberCtrl* m_widthCtrl;
    NumberCtrl* m_shareCtrl;
    wxCheckBox* m_innerBox;
    wxChoice* m_anchorChoice;
    wxRadioBox* m_distributionBox;
    wxColourPickerCtrl* m_colorPicker;
    wxTextCtrl* m_captionField;
    wxDirPickerCtrl* m_folderPicker;
    wxFilePickerCtrl* m_filePicker;
    wxTextCtrl* m_noteField;
};

// Fifteen keys from eleven bindings: the colour spreads over three, "enabled" comes from the base
// class and "note" from the override. The texts also fix the formats: an integer has no decimals,
// a real has six, a boolean is 0 or 1 and a word is the table's third column rather than its
// label.
const JobSettings everyKindDefaults = makeSettings({{"enabled", "1"},
                                                    {"level", "10"},
                                                    {"factor", "100.000000"},
                                                    {"width", "0"},
                                                    {"share", "0.000000"},
                                                    {"inner", "0"},
                                                    {"anchor", "center"},
                                                    {"distribution", "uniform"},
                                                    {"colorRed", "255"},
                                                    {"colorGreen", "255"},
                                                    {"colorBlue", "255"},
                                                    {"caption", "[name]"},
                                                    {"folder", ""},
                                                    {"filename", ""},
                                                    {"note", ""}});

// The key's value as UTF-8, so that a failure shows it as text.
std::string stored(const JobSettings& settings, const std::string& key)
{
    // An absent key gives a text of its own instead of an empty one, because an empty text is a
    // proper value here, as for "folder" in the defaults.
    const wxString* value = settings.find(key);
    return value != nullptr ? toUtf8(*value) : "(missing)";
}

// "rgb(r, g, b)", so that a failure shows the channels.
std::string rgb(const wxColour& colour)
{
    return toUtf8(colour.GetAsString(wxC2S_CSS_SYNTAX));
}

// The small photo of the run record, with an infrared channel marking a
// speck of dust, for the jobs that work on one.
Magick::Image dustyGradient()
{
    // The alpha channel has to be switched on before the pixel is set, or the fourth value of the
    // colour would have no channel to go to. Only the pixel at column 3, row 2 gets the value
    // 65535, the top of a 16-bit range.
    Magick::Image image = gradientImage(8, 6);
    image.matte(true);
    image.pixelColor(3, 2, Magick::Color(0, 0, 0, 65535));
    return image;
}

// The input of most rows: a small photo.
Magick::Image smallPhoto()
{
    // The size limits what rows can ask for. The "crop" row, for one, starts at 2, 1 and takes 4
    // by 3 pixels, so it ends at column 6 and row 4, inside the 8 by 6 pixels.
    return gradientImage(8, 6);
}

// What running a panel's processors (and, with written, an output job after
// them) over the input in a folder of its own leaves behind: the result's
// pixels (each piece's, for a split result) and every file the folder then
// holds, so that fields which only name or shape a written file show too.
// Random numbers repeat from run to run.
std::vector<std::string> runRecord(const JobPanel* panel, Magick::Image (*makeInput)(), bool written)
{
    // A folder for each run keeps the files of one run out of the record of the next. Two records
    // can then be compared entry by entry.
    TempDir folder;
    const std::string input = folder.file("photo.png");
    // The input has the same name in each run and is listed in the record like any other file, so
    // a job that moves or deletes it shows up there.
    makeInput().write(input);
    ProcessorManager manager(input);
    manager.addProcessors(panel->getProcessors());
    // Declared outside the if because the manager gets its address and uses it only later, in
    // process().
    OutputProcessor output;
    if (written) {
        manager.addProcessor(&output);
    }
    // Has to exist before process() starts and live through it. Otherwise a job that draws random
    // numbers, such as "noise", would give two equal panels different records.
    FixedRandomSeed seed;
    manager.process();

    // The signature covers the pixels only, so the size, format, depth, colour space and
    // horizontal resolution are added for jobs that change just those. Passing true makes Magick++
    // compute the signature afresh instead of returning a stored one.
    const auto describe = [](const Magick::Image& image) {
        return std::to_string(image.columns()) + "x" + std::to_string(image.rows()) + " " + image.magick() + " " +
               std::to_string(image.depth()) + " " + std::to_string(static_cast<int>(image.colorSpace())) + " " +
               std::to_string(image.xResolution()) + " " + image.signature(true);
    };
    // A failed run does not stop the function. Its message becomes the first entry, so a run that
    // fails differs from one that succeeds, and a failing comparison prints the reason.
    std::vector<std::string> record = {"error " + manager.lastError()};
    Image* result = nullptr;
    if (manager.result(&result, false)) {
        record.push_back("result " + describe(result->magick()));
        // A result without children is described once, as a whole. A split one, such as
        // "multiCropAuto" can give, also gets an entry for each leaf, in the order of the leaves.
        if (!result->children().empty()) {
            for (Image* leaf : result->leaves()) {
                record.push_back("piece " + describe(leaf->magick()));
            }
        }
    }
    std::vector<std::string> files;
    // Goes into subfolders too, since a job may write there, as the "output" row does with its
    // folder "out".
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
        if (!entry.is_regular_file()) {
            continue;
        }
        Magick::Image image;
        // Every file left in the folder is read back as an image, so a job that leaves some other
        // kind of file would make this throw and the test fail.
        image.read(entry.path().string());
        // The path is taken relative to the folder, as the folder's own name would make any two
        // records differ. The file size shows changes that decoding hides, such as another
        // compression or stripped metadata.
        files.push_back(std::filesystem::relative(entry.path(), folder.path()).string() + " " +
                        std::to_string(entry.file_size()) + " " + describe(image));
    }
    // The directory iterator gives no fixed order, so without sorting two equal runs could yield
    // different records.
    std::sort(files.begin(), files.end());
    record.insert(record.end(), files.begin(), files.end());
    return record;
}

// Every job type with a settings panel of its own, with settings that move
// each of its keys away from its default (texts in UTF-8): a new panel adds
// its row here.
struct PanelRow
{
    // Has to be an id that createJobPanel() knows. It is also used as the GoogleTest case name, so
    // it must be unique among the rows and hold only letters, digits and underscores.
    const char* typeId;
    // Values are written exactly as the panel stores them, since the round trip compares texts: a
    // real as "12.500000", not "12.5". The two fields below have defaults, so most rows end after
    // this one.
    std::vector<std::pair<const char*, const char*>> settings;
    // Where the small photo cannot show the settings (a scan, a drawing).
    Magick::Image (*input)() = smallPhoto;
    // The settings only shape the files that the job list writes.
    bool written = false;
};

// A white sheet with a photo on it.
Magick::Image scan()
{
    // The photo covers columns 12 to 41 and rows 9 to 28. That leaves white margins of 12 on the
    // left, 18 on the right, 9 at the top and 11 at the bottom, so there is a border to find on
    // each side and no two are equal.
    Magick::Image sheet(Magick::Geometry(60, 40), Magick::Color("white"));
    sheet.composite(gradientImage(30, 20), 12, 9, Magick::OverCompositeOp);
    return sheet;
}

// Long rules across a white sheet, tilted by 3 degrees.
Magick::Image tiltedDrawing()
{
    Magick::Image sheet(Magick::Geometry(240, 180), Magick::Color("white"));
    sheet.strokeColor(Magick::Color("black"));
    sheet.strokeWidth(2);
    // Draws ten rules, at y = 20, 35 and so on up to 155. The next would be at 170, where the loop
    // stops.
    for (int y = 20; y < 170; y += 15) {
        sheet.draw(Magick::DrawableLine(20, y, 220, y));
    }
    // Rotating enlarges the sheet and fills the new corners with the background colour. With
    // transparency off and white set beforehand, the corners match the paper and the rules stay
    // the only marks on it.
    sheet.matte(false);
    sheet.backgroundColor(Magick::Color("white"));
    sheet.rotate(3.0);
    return sheet;
}

// Returns the one vector by reference. EveryTypeHasARow calls this twice, for begin() and for
// end(), and both iterators have to belong to the same object.
const std::vector<PanelRow>& panelRows()
{
    // Jobs with no keys of their own, such as "flip", are switched off in their row, as that is
    // the only setting which can make their run differ from a new panel's. In the "text" row the
    // literal is split after \x9f because a hex escape takes every hex digit that follows and
    // would swallow the "e".
    static const std::vector<PanelRow> rows = {
        {"brightnessContrast", {{"brightness", "37"}, {"contrast", "-55"}}},
        {"levels",
         {{"inLow", "5.500000"}, {"inHigh", "90.000000"}, {"gamma", "1.250000"}, {"outLow", "2.000000"},
          {"outHigh", "95.500000"}}},
        {"exposure", {{"exposure", "-30"}, {"gamma", "0.800000"}}},
        {"contrastAuto", {{"clip", "2.500000"}}},
        {"colorAuto", {{"clip", "12.500000"}}},
        // Nothing to set but the job's state.
        {"gammaAuto", {{"enabled", "0"}}},
        {"colorBalance",
         {{"lowRed", "10"}, {"lowGreen", "-20"}, {"lowBlue", "30"}, {"midRed", "-40"}, {"midGreen", "50"},
          {"midBlue", "-60"}, {"highRed", "70"}, {"highGreen", "-80"}, {"highBlue", "90"}, {"preserveLum", "1"}}},
        {"temperature", {{"kelvin", "3200"}, {"strength", "75"}}},
        {"temperatureTint", {{"temperature", "-40"}, {"tint", "25"}}},
        {"vibrance", {{"vibrance", "35"}, {"saturation", "-20"}}},
        {"denoise", {{"threshold", "12.500000"}, {"softness", "30.000000"}}},
        // Its noise estimate rightly finds none in a gradient.
        {"denoiseAuto",
         {{"strength", "150.000000"}, {"radius", "3.500000"}},
         [] { return withGaussianNoise(gradientImage(8, 6), 0.05, 3); }},
        {"sharpen", {{"amount", "250.000000"}, {"radius", "3.000000"}, {"threshold", "5.000000"}, {"onlyEdges", "1"}}},
        {"sharpenAuto", {{"amount", "250.000000"}, {"onlyEdges", "1"}}},
        {"fixNegative", {{"gamma", "1.500000"}}},
        {"trimAuto",
         {{"inner", "1"},
          {"max", "5"},
          {"relMax", "12.500000"},
          {"matchColorEnabled", "1"},
          {"matchColorRed", "250"},
          {"matchColorGreen", "251"},
          {"matchColorBlue", "252"},
          {"matchColorFuzz", "30"}},
         scan},
        {"multiCropAuto",
         {{"keepBorder", "30"},
          {"minArea", "12.000000"},
          {"matchColorEnabled", "1"},
          {"matchColorRed", "250"},
          {"matchColorGreen", "251"},
          {"matchColorBlue", "252"},
          {"matchColorFuzz", "30"}},
         scan},
        // Rules tilted by 3 degrees stay as they are from 5.25 on.
        {"rotateAuto", {{"threshold", "35.500000"}, {"minDegrees", "5.250000"}}, tiltedDrawing},
        // The sky turns the photo, brighter at its bottom and right.
        {"orientAuto", {{"useExifProfile", "0"}, {"detectFaces", "1"}, {"detectBodies", "1"}, {"detectSkies", "1"}}},
        {"grayscale", {{"red", "20.000000"}, {"green", "-35.000000"}, {"blue", "60.000000"}}},
        {"hueSaturation",
         {{"hue", "25.000000"},          {"saturation", "-30.000000"},       {"lightness", "10.000000"},
          {"redHue", "40.000000"},       {"redSaturation", "-50.000000"},    {"redLightness", "5.000000"},
          {"yellowHue", "-20.000000"},   {"yellowSaturation", "15.000000"},  {"yellowLightness", "-5.000000"},
          {"greenHue", "90.000000"},     {"greenSaturation", "-80.000000"},  {"greenLightness", "20.000000"},
          {"cyanHue", "-45.000000"},     {"cyanSaturation", "35.000000"},    {"cyanLightness", "-25.000000"},
          {"blueHue", "120.000000"},     {"blueSaturation", "-10.000000"},   {"blueLightness", "30.000000"},
          {"magentaHue", "-150.000000"}, {"magentaSaturation", "60.000000"}, {"magentaLightness", "-40.000000"}}},
        {"colorize",
         {{"colorRed", "12"}, {"colorGreen", "34"}, {"colorBlue", "200"}, {"intensity", "80"}, {"midtones", "0"}}},
        // With both transparency boxes ticked, or with no component compared
        // and "Invert", the job changes nothing: "findTransparent" and
        // "findVal" keep their defaults.
        {"colorReplace",
         {{"fuzz", "30"},
          {"invert", "1"},
          {"findColorRed", "200"},
          {"findColorGreen", "50"},
          {"findColorBlue", "60"},
          {"findHue", "0"},
          {"findSat", "0"},
          {"replaceColorRed", "10"},
          {"replaceColorGreen", "200"},
          {"replaceColorBlue", "30"},
          {"replaceTransparent", "1"},
          {"replaceHue", "0"},
          {"replaceSat", "0"},
          {"replaceVal", "0"}}},
        {"vignette",
         {{"radius", "40"},
          {"opacity", "60"},
          {"colorRed", "200"},
          {"colorGreen", "30"},
          {"colorBlue", "90"},
          {"offsetX", "-30"},
          {"offsetY", "20"}}},
        {"photoFilter", {{"filter", "gotham"}}},
        {"decolorize",
         {{"colorRed", "150"},
          {"colorGreen", "90"},
          {"colorBlue", "40"},
          {"intensity", "140"},
          {"midtones", "1"},
          {"dynamic", "1"}}},
        // A cast measured in a gradient of every red and green: only a wide
        // threshold lets it be corrected.
        {"decolorizeAuto",
         {{"maxHueDeviation", "175.500000"},
          {"detectionBorder", "20"},
          {"intensity", "70"},
          {"midtones", "1"},
          {"dynamic", "1"}}},
        {"output",
         {{"type", "PNG"},
          {"filename", "[name]-gr\xc3\xbc\xc3\x9f.png"},
          {"folder", "out"},
          {"overwrite", "0"},
          {"sequenceAppend", "1"},
          {"sequenceStart", "7"},
          {"fitWidth", "12"},
          {"fitHeight", "9"},
          {"onlyShrink", "1"},
          {"resizeFactor", "50.000000"},
          {"density", "150"},
          {"jpegCompression", "40.000000"},
          {"pngCompression", "20.000000"},
          {"optimizeForWeb", "1"},
          {"interlace", "1"},
          {"depth", "16bits"},
          {"colorSpace", "grayscale"}}},
        {"flip", {{"enabled", "0"}}},
        {"mirror", {{"enabled", "0"}}},
        {"crop", {{"left", "2"}, {"top", "1"}, {"width", "4"}, {"height", "3"}}},
        {"trim",
         {{"left", "1"},
          {"top", "1"},
          {"right", "1"},
          {"bottom", "1"},
          {"leftRel", "12.500000"},
          {"topRel", "10.000000"},
          {"rightRel", "5.500000"},
          {"bottomRel", "20.000000"}}},
        {"canvas",
         {{"width", "12"},
          {"height", "9"},
          {"anchorX", "right"},
          {"anchorY", "bottom"},
          {"left", "1"},
          {"top", "2"},
          {"right", "3"},
          {"bottom", "1"},
          {"leftRel", "12.500000"},
          {"topRel", "25.000000"},
          {"rightRel", "50.000000"},
          {"bottomRel", "100.000000"},
          {"colorRed", "10"},
          {"colorGreen", "20"},
          {"colorBlue", "30"}}},
        {"aspectCrop",
         {{"width", "16.000000"},
          {"height", "9.000000"},
          {"orientAware", "0"},
          {"anchorX", "left"},
          {"anchorY", "bottom"}}},
        {"resize",
         {{"width", "4"},
          {"height", "3"},
          {"widthFactor", "50.000000"},
          {"heightFactor", "25.000000"},
          {"sourceDpi", "300"},
          {"targetDpi", "150"},
          {"keepAspectRatio", "0"},
          {"onlyShrink", "1"},
          {"onlyEnlarge", "1"}}},
        {"rotate", {{"degrees", "37.500000"}}},
        {"skew", {{"xDegrees", "10.000000"}, {"yDegrees", "-5.500000"}}},
        {"infraredClean", {{"threshold", "33.300000"}, {"quality", "best"}, {"showMask", "1"}}, dustyGradient},
        {"image",
         {{"filename", QUORIN_TEST_PHOTOS_DIR "/coffee.png"},
          {"scale", "2.500000"},
          {"rotateDegrees", "-12.500000"},
          {"opacity", "60"},
          {"posX", "1"},
          {"posY", "-2"},
          {"posRelX", "10.000000"},
          {"posRelY", "-5.500000"},
          {"refX", "right"},
          {"refY", "center"}}},
        {"text",
         {{"content", "Gr\xc3\xbc\xc3\x9f" "e\n[exifDateTimeOriginal:%Y]"},
          {"fontFamily", "DejaVu Serif"},
          {"fontStyle", "Bold"},
          {"fontSize", "9"},
          {"underline", "1"},
          {"strikethrough", "1"},
          {"overline", "1"},
          {"fillColorEnabled", "0"},
          {"fillColorRed", "10"},
          {"fillColorGreen", "20"},
          {"fillColorBlue", "30"},
          {"underColorEnabled", "1"},
          {"underColorRed", "1"},
          {"underColorGreen", "2"},
          {"underColorBlue", "3"},
          {"strokeColorRed", "4"},
          {"strokeColorGreen", "5"},
          {"strokeColorBlue", "6"},
          {"strokeWidth", "2"},
          {"rotateDegrees", "12.500000"},
          {"opacity", "80"},
          {"posX", "1"},
          {"posY", "2"},
          {"posRelX", "10.000000"},
          {"posRelY", "-5.000000"},
          {"refX", "right"},
          {"refY", "bottom"},
          {"shadowEnabled", "1"},
          {"shadowOpacity", "50"},
          {"shadowRadius", "1.500000"},
          {"shadowOffsetX", "-2"},
          {"shadowOffsetY", "3"}}},
        {"blur", {{"radius", "2.500000"}, {"motion", "1"}, {"rotational", "1"}, {"angle", "30.000000"}}},
        {"noise", {{"intensity", "250.000000"}, {"distribution", "gaussian"}}},
        {"posterize", {{"levels", "7"}}},
        {"pixelate", {{"factor", "62.500000"}}},
        {"sepia", {{"threshold", "45"}}},
        {"charcoal", {{"thickness", "5.500000"}}},
        {"oilPaint", {{"radius", "5"}}},
        {"emboss", {{"radius", "2.300000"}}},
        {"solarize", {{"factor", "99.900000"}}},
        {"negate", {{"enabled", "0"}}},
        {"strip",
         {{"stripIcc", "0"},
          {"stripExif", "0"},
          {"stripIptc", "0"},
          {"stripComments", "0"},
          {"stripCreationDate", "0"},
          {"stripModificationDate", "0"},
          {"stripPngChunks", "0"}},
         smallPhoto,
         true},
        // A delete takes the original only beside a result written elsewhere.
        {"delete", {{"enabled", "0"}}, smallPhoto, true},
        {"move",
         {{"filename", "[source_name]-kopie[ext]"},
          {"folder", "."},
          {"overwrite", "0"},
          {"copy", "1"},
          {"sequenceAppend", "1"},
          {"sequenceStart", "7"}}},
    };
    return rows;
}

// A panel of the type, given the size of a page so that GTK can lay it out.
JobPanel* createSizedPanel(const std::string& typeId, wxWindow* parent)
{
    // The parent window owns the panel and deletes it with itself, so callers may drop the
    // pointer. A test can hold several panels under one parent.
    JobPanel* panel = createJobPanel(typeId, parent, nullptr);
    panel->SetSize(parent->FromDIP(wxSize(400, 600)));
    return panel;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PanelRow. Without it a failing case would print the row as raw bytes.
void PrintTo(const PanelRow& row, std::ostream* out)
{
    *out << row.typeId;
}

// The texts are decoded as UTF-8 explicitly, because a plain conversion to wxString goes by the
// current locale and could spoil the umlauts in the "output" and "text" rows.
JobSettings rowSettings(const PanelRow& row)
{
    JobSettings settings;
    for (const auto& entry : row.settings) {
        settings.add(entry.first, fromUtf8(entry.second));
    }
    return settings;
}

class JobSettingsBindingTest : public ControlTest
{
};

// ControlTest supplies the parent window, and WithParamInterface adds GetParam() to a fixture that
// is not parameterized itself.
class RegisteredPanelTest : public ControlTest, public testing::WithParamInterface<PanelRow>
{
protected:
    // Each call makes another panel of the row's type, so a test can compare an untouched panel
    // with loaded ones.
    JobPanel* create() { return createSizedPanel(GetParam().typeId, m_panel); }
};

} // namespace

TEST_F(JobSettingsBindingTest, NewPanelStoresEveryBoundKeyInItsKindsFormat)
{
    // Not deleted here: m_panel is its parent and owns it.
    EveryKindJobPanel* panel = new EveryKindJobPanel(m_panel);
    EXPECT_EQ(settingsOf(panel), everyKindDefaults);
    EXPECT_EQ(panel->m_distributionBox->GetSelection(), 0);
    EXPECT_EQ(rgb(panel->m_colorPicker->GetColour()), "rgb(255, 255, 255)");

    const std::vector<SettingDescription> keys = panel->getSettingsBinding().describe();
    // One entry for each add call in the constructor. The colour counts once although it is stored
    // under three keys, while "enabled" and "note" are not among the bindings at all.
    ASSERT_EQ(keys.size(), 11u);
    EXPECT_EQ(keys[0].kind, SettingKind::integer);
    EXPECT_EQ(keys[0].minimum, -100);
    EXPECT_EQ(keys[0].maximum, 100);
    EXPECT_EQ(keys[2].maximum, 5000);
    EXPECT_EQ(keys[6].words, (std::vector<std::string>{"uniform", "gaussian"}));
    EXPECT_EQ(keys[7].key, "color");
    EXPECT_EQ(keys[7].kind, SettingKind::color);
}

TEST_F(JobSettingsBindingTest, EveryKindSetOnItsControlStoresAndLoadsIntoANewPanel)
{
    EveryKindJobPanel* first = new EveryKindJobPanel(m_panel);
    first->m_levelCtrl->setValue(-37);
    first->m_factorCtrl->setValue(12.5);
    first->m_widthCtrl->setValue(640);
    first->m_shareCtrl->setValue(7.5);
    first->m_innerBox->SetValue(true);
    // Selects by position: 2 is "Right", although that row's number is 3. The stored word shows
    // which of the two is used.
    first->m_anchorChoice->SetSelection(2);
    first->m_distributionBox->SetSelection(1);
    first->m_colorPicker->SetColour(wxColour(12, 34, 56));
    first->m_captionField->SetValue(wxString::FromUTF8("Fr\xc3\xbchling <1>"));
    first->m_folderPicker->SetPath("out/sub");
    first->m_filePicker->SetPath("/tmp/logo.png");
    first->m_noteField->SetValue("Odd");
    // Stores the whole panel before the second one exists, so the comparison further down depends
    // on the stored texts alone.
    const JobSettings settings = settingsOf(first);
    EXPECT_EQ(settings, makeSettings({{"enabled", "1"},
                                      {"level", "-37"},
                                      {"factor", "12.500000"},
                                      {"width", "640"},
                                      {"share", "7.500000"},
                                      {"inner", "1"},
                                      {"anchor", "right"},
                                      {"distribution", "gaussian"},
                                      {"colorRed", "12"},
                                      {"colorGreen", "34"},
                                      {"colorBlue", "56"},
                                      {"caption", wxString::FromUTF8("Fr\xc3\xbchling <1>")},
                                      {"folder", "out/sub"},
                                      {"filename", "/tmp/logo.png"},
                                      {"note", "odd"}}));

    EveryKindJobPanel* second = new EveryKindJobPanel(m_panel);
    second->setSettings(settings);
    // Storing again has to give the same map, which covers keys whose control state the test does
    // not look at directly.
    EXPECT_EQ(settingsOf(second), settings);
    EXPECT_EQ(second->m_distributionBox->GetSelection(), 1);
    EXPECT_EQ(second->m_noteField->GetValue(), "ODD");

    // Keys the map lacks keep their controls, colours aside.
    second->setSettings(makeSettings({{"level", "5"}, {"Width", "9"}}));
    const JobSettings partly = settingsOf(second);
    EXPECT_EQ(stored(partly, "level"), "5");
    // The map did hold "Width", but keys are compared with their case, so its 9 is ignored and the
    // 640 loaded before stays.
    EXPECT_EQ(stored(partly, "width"), "640");
    EXPECT_EQ(stored(partly, "anchor"), "right");
    EXPECT_EQ(stored(partly, "caption"), "Fr\xc3\xbchling <1>");
}

// Channels are read leniently. "300" wraps to 300 - 256 = 44 and "-1" to 255, "12abc" gives its
// leading 12, "255.9" stops at the point, and "abc" gives 0. A channel that the map lacks is 0
// too, so a map with only "level" turns the colour black.
TEST_F(JobSettingsBindingTest, ColourIsSetOnceAfterTheWalkFromWrappedChannels)
{
    EveryKindJobPanel* panel = new EveryKindJobPanel(m_panel);
    const struct
    {
        std::vector<std::pair<const char*, wxString>> settings;
        wxColour colour;
    } cases[] = {
        {{{"colorRed", "300"}, {"colorGreen", "12abc"}, {"colorBlue", "-1"}}, wxColour(44, 12, 255)},
        {{{"colorGreen", "128"}}, wxColour(0, 128, 0)},
        {{{"level", "1"}}, wxColour(0, 0, 0)},
        {{{"colorRed", "abc"}, {"colorGreen", " 7"}, {"colorBlue", "255.9"}}, wxColour(0, 7, 255)},
    };
    for (const auto& c : cases) {
        // Grey 90 occurs in none of the expected colours. A channel that the load left alone would
        // therefore show as 90 and not pass for a 0.
        panel->m_colorPicker->SetColour(wxColour(90, 90, 90));
        JobSettings settings;
        for (const auto& entry : c.settings) {
            settings.add(entry.first, entry.second);
        }
        panel->setSettings(settings);
        EXPECT_EQ(rgb(panel->m_colorPicker->GetColour()), rgb(c.colour)) << c.settings.front().first;
    }
}

namespace {

// What a text that a key's control cannot show loads as.
enum Outcome { kept, minimum, maximum, given };

// One text for one kind of setting, applied to each bound key of that kind. The expected outcome
// is named instead of spelled out because ends and defaults differ from key to key.
struct BadValue
{
    SettingKind kind;
    // Null: the first token with a blank after it, as tokens compare exactly.
    const char* text;
    Outcome outcome;
    // Read only when the outcome is given; the other outcomes take their text from the setting or
    // from the panel's defaults.
    const char* result;
};

// The integer rows separate two cases: 99999999999 still fits in 64 bits and is clamped, while
// twenty nines do not fit, count as unreadable and change nothing. Likewise 1e300 is clamped but
// "nan" and "-inf" are not taken. The two colour kinds differ in trailing text: "12abc" loads as
// 12 for color and as 0 for wholeColor.
const BadValue badValues[] = {
    {SettingKind::integer, "-99999999999", minimum, ""},
    {SettingKind::integer, "99999999999", maximum, ""},
    {SettingKind::integer, "99999999999999999999", kept, ""},
    {SettingKind::integer, "12.5", kept, ""},
    {SettingKind::integer, "12abc", kept, ""},
    {SettingKind::integer, "0x10", kept, ""},
    {SettingKind::integer, "", kept, ""},
    {SettingKind::real, "-1e300", minimum, ""},
    {SettingKind::real, "1e300", maximum, ""},
    {SettingKind::real, "nan", kept, ""},
    {SettingKind::real, "-inf", kept, ""},
    {SettingKind::real, "0x10", kept, ""},
    {SettingKind::real, "5abc", kept, ""},
    {SettingKind::real, "", kept, ""},
    {SettingKind::boolean, "2", given, "1"},
    {SettingKind::boolean, "-1", given, "1"},
    {SettingKind::boolean, "yes", kept, ""},
    {SettingKind::boolean, "1.0", kept, ""},
    {SettingKind::boolean, "", kept, ""},
    {SettingKind::word, "nonsense", kept, ""},
    {SettingKind::word, "", kept, ""},
    {SettingKind::word, nullptr, kept, ""},
    {SettingKind::color, "300", given, "44"},
    {SettingKind::color, "-1", given, "255"},
    {SettingKind::color, "12abc", given, "12"},
    {SettingKind::color, "abc", given, "0"},
    {SettingKind::wholeColor, "300", given, "44"},
    {SettingKind::wholeColor, "-1", given, "255"},
    {SettingKind::wholeColor, "12abc", given, "0"},
    {SettingKind::wholeColor, "12.0", given, "0"},
    {SettingKind::wholeColor, "abc", given, "0"},
};

// The keys a bound setting is stored under.
std::vector<std::string> keysOf(const SettingDescription& setting)
{
    // A colour is described by its base key alone, so "matchColor" has to be spread out to
    // "matchColorRed", "matchColorGreen" and "matchColorBlue" before it can be looked up in the
    // settings.
    if (setting.kind == SettingKind::color || setting.kind == SettingKind::wholeColor) {
        return {setting.key + "Red", setting.key + "Green", setting.key + "Blue"};
    }
    return {setting.key};
}

std::string formatNumber(const SettingDescription& setting, double value)
{
    // Uses the format of the setting's kind, so an end of 100 reads "100" for an integer and
    // "100.000000" for a real, just as the panel stores it.
    return toUtf8(setting.kind == SettingKind::integer ? formatIntegerSetting(value) : formatRealSetting(value));
}

std::string expectedText(const BadValue& value, const SettingDescription& setting, const std::string& defaultText)
{
    // For "level", which runs from -100 to 100, the text "99999999999" has the outcome maximum and
    // gives "100", while "12.5" has the outcome kept and gives the default "10". There is no
    // default label, so a compiler can warn when an outcome is added but not handled.
    switch (value.outcome) {
    case minimum:
        return formatNumber(setting, setting.minimum);
    case maximum:
        return formatNumber(setting, setting.maximum);
    case given:
        return value.result;
    case kept:
        break;
    }
    return defaultText;
}

} // namespace

// Every bound key of every panel, loaded from the table of texts of its
// kind: a number beyond an end of its control loads as that end, a text that
// does not wholly parse changes nothing, a colour channel wraps and the
// channels the map lacks are 0.
TEST_F(JobSettingsBindingTest, OutOfRangeAndUnreadableValuesLoadClampedOrNotAtAll)
{
    std::vector<std::function<JobPanel*()>> factories = {[this] { return new EveryKindJobPanel(m_panel); }};
    for (const std::string& id : jobTypeIds()) {
        // The id is captured by value because the factory is called only after this loop has
        // ended.
        factories.push_back([this, id] { return createSizedPanel(id, m_panel); });
    }
    for (const auto& factory : factories) {
        JobPanel* panel = factory();
        // Taken before any value is loaded. It serves both as the state to return to and as the
        // expected text for values that are not taken.
        const JobSettings defaults = settingsOf(panel);
        for (const SettingDescription& setting : panel->getSettingsBinding().describe()) {
            const std::vector<std::string> keys = keysOf(setting);
            for (const BadValue& value : badValues) {
                if (value.kind != setting.kind) {
                    continue;
                }
                // For a word the first token gets a blank, as in "left ", which must not be taken
                // for "left". This needs at least one word in the description.
                const wxString text = value.text != nullptr ? wxString(value.text) : fromUtf8(setting.words[0] + " ");
                for (const std::string& key : keys) {
                    // Undoes the value before, as one panel serves the whole table. Otherwise a
                    // kept value would be compared with what an earlier row had loaded.
                    panel->setSettings(defaults);
                    // Holds just the one key, so for a colour the other two channels are missing
                    // from the map and have to load as 0.
                    JobSettings bad;
                    bad.add(key, text);
                    panel->setSettings(bad);
                    const JobSettings loaded = settingsOf(panel);
                    EXPECT_EQ(stored(loaded, key), expectedText(value, setting, stored(defaults, key)))
                        << key << " loaded from \"" << text << "\"";
                    // Does something only for colours, as the other kinds have a single key.
                    for (const std::string& other : keys) {
                        if (other != key) {
                            EXPECT_EQ(stored(loaded, other), "0") << other << " beside " << key;
                        }
                    }
                }
            }
        }
        // Panels would otherwise pile up under m_panel until the test ends, one for each job type.
        panel->Destroy();
    }
}

// Uses three panels of one type: fresh keeps its defaults, first gets the row, and second gets
// what first has stored. The first two runs must agree, and the run of fresh must differ, which
// shows that the settings reach the processors and not just the controls.
TEST_P(RegisteredPanelTest, StoredSettingsLoadIntoANewPanelAsTheSameSettingsAndProcessors)
{
    const JobSettings row = rowSettings(GetParam());
    JobPanel* fresh = create();
    const JobSettings defaults = settingsOf(fresh);
    for (const auto& entry : defaults) {
        // A row need not mention "enabled"; only those that switch their job off do.
        if (entry.first != "enabled") {
            // Fails for a key that the row lists with its default value. A key that the row leaves
            // out reads "(missing)" and passes, as "findTransparent" and "findVal" do in the
            // "colorReplace" row.
            EXPECT_NE(stored(row, entry.first), toUtf8(entry.second))
                << "the row leaves " << entry.first << " at its default";
        }
    }

    JobPanel* first = create();
    first->setSettings(row);
    const JobSettings settings = settingsOf(first);
    for (const auto& entry : row) {
        // Compares with the row's own text, so a value that the control rounds or clamps fails
        // here, before the round trip below could hide it by repeating the same change.
        EXPECT_EQ(stored(settings, entry.first), toUtf8(entry.second)) << entry.first << " was not loaded as given";
    }
    JobPanel* second = create();
    second->setSettings(settings);
    EXPECT_EQ(settingsOf(second), settings);

    const PanelRow& param = GetParam();
    const std::vector<std::string> record = runRecord(first, param.input, param.written);
    EXPECT_EQ(runRecord(second, param.input, param.written), record);
    // With equal records the row would prove nothing about the processors. Such a row needs other
    // values, an input that shows them, or the output job after it.
    EXPECT_NE(runRecord(fresh, param.input, param.written), record) << "the row's settings change nothing the run shows";
}

// Names each case by its type id instead of a number, so that a single job type can be selected
// with a test filter.
INSTANTIATE_TEST_SUITE_P(JobTypes, RegisteredPanelTest, testing::ValuesIn(panelRows()),
                         [](const testing::TestParamInfo<PanelRow>& info) { return std::string(info.param.typeId); });

// Goes from the registered types to the rows, so a type that is registered without a row fails by
// name. It only compares ids and so needs no window or fixture.
TEST(RegisteredPanels, EveryTypeHasARow)
{
    for (const std::string& id : jobTypeIds()) {
        const bool hasRow = std::any_of(panelRows().begin(), panelRows().end(),
                                        [&id](const PanelRow& row) { return row.typeId == id; });
        EXPECT_TRUE(hasRow) << id;
    }
}
