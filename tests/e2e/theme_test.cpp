// SPDX-License-Identifier: GPL-3.0-or-later
// The program under a dark desktop theme, measured on the screen against the
// light one: the theme's text colour is made for its own dark backgrounds,
// while the program's panels and dialogs keep their fixed light ones, and
// the toolbar takes the theme's background under pictures drawn in fixed
// colours. Every text and every tool must stand out from what is around it
// about as much as under the light theme, or as much as the accessibility
// guidelines ask.
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <Magick++.h>
#include <gtest/gtest.h>

#include "e2e/program_run.h"
#include "e2e/window_places.h"
#include "main/image.h"
#include "main/platform.h"
#include "support/fixtures.h"
#include "support/picture_search.h"
#include "support/screen_contrast.h"
#include "support/x_input.h"

namespace {

// What stands out enough whatever the light theme shows: the least contrast
// the accessibility guidelines ask of a text and of a picture's parts.
const double textFloor = 4.5;
const double pictureFloor = 3.0;

// What one start under a theme showed: the main window with a text job over
// a previewed image, then the run dialog over it, each with its report (the
// files of the script's "where").
struct ThemeShot
{
    std::string mainReport;
    std::string runReport;
    wxImage screenOfMain;
    wxImage screenOfRun;
    XInput::Rect window;
};

ThemeShot shoot(const TempDir& dir, const std::string& theme, const std::string& name)
{
    ThemeShot shot;
    const std::string main = dir.file(name + "-main.txt");
    const std::string run = dir.file(name + "-run.txt");
    const std::string photo = writeInput(dir.file("photo.png"), 96, 64);
    BackgroundRun program(dir, name,
                          "wait-window\n"
                          "add-job text\n"
                          "select-image 0\n"
                          "wait-preview\n"
                          "where " + main + "\n"
                          "wait-file " + dir.file(name + "-main-seen") + "\n"
                          "menu 6037\n"
                          "wait-shown Process\n"
                          "where " + run + "\n"
                          "wait-file " + dir.file(name + "-run-seen") + "\n"
                          "answer no\n"
                          "exit\n",
                          "'" + photo + "'", "GTK_THEME='" + theme + "'");
    XInput x;
    const unsigned long window = x.waitForWindow(untitled);
    if (window != 0 && waitForFile(main)) {
        shot.window = x.geometry(window);
        shot.screenOfMain = grabShownScreen(dir.file(name + "-main.png"));
        shot.mainReport = main;
    }
    writeTextFile(dir.file(name + "-main-seen"), "\n");
    if (waitForFile(run)) {
        shot.screenOfRun = grabShownScreen(dir.file(name + "-run.png"));
        shot.runReport = run;
    }
    writeTextFile(dir.file(name + "-run-seen"), "\n");
    const ProgramRun ended = program.finish();
    EXPECT_EQ(ended.status, 0) << ended.errors;
    return shot;
}

// The labelled windows of a report with the title: the label, then its
// place, in the order the report has them.
std::vector<std::pair<std::string, XInput::Rect>> labels(const std::string& report, const std::string& title)
{
    std::vector<std::pair<std::string, XInput::Rect>> found;
    for (const std::vector<std::string>& fields : reportFields(report)) {
        // Tagged lines ("[text]", "[cell]", ...) carry a value besides.
        if (fields.size() != 3 || fields[0] != title) {
            continue;
        }
        XInput::Rect rect;
        std::istringstream numbers(fields[2]);
        numbers >> rect.x >> rect.y >> rect.width >> rect.height;
        found.emplace_back(fields[1], rect);
    }
    return found;
}

// The text of a labelled window: right of the square of its height at its
// start, where a tick box or a radio button has its box.
double labelContrast(const wxImage& screen, const XInput::Rect& rect)
{
    return textContrast(screen, wxRect(rect.x + rect.height, rect.y, rect.width - rect.height, rect.height));
}

// Each text of the title in the light report against the same one in the
// dark report (the same label, met as often before).
void expectTextsReadAlike(const std::string& lightReport, const wxImage& lightScreen, const std::string& darkReport,
                          const wxImage& darkScreen, const std::string& title)
{
    const auto lightLabels = labels(lightReport, title);
    const auto darkLabels = labels(darkReport, title);
    ASSERT_FALSE(lightLabels.empty()) << readFile(lightReport);
    std::map<std::string, int> seen;
    int compared = 0;
    for (const auto& light : lightLabels) {
        const int occurrence = seen[light.first]++;
        int matched = 0;
        for (const auto& dark : darkLabels) {
            if (dark.first != light.first || matched++ != occurrence) {
                continue;
            }
            if (light.second.width - light.second.height < 6) {
                break;
            }
            const double lightContrast = labelContrast(lightScreen, light.second);
            const double darkContrast = labelContrast(darkScreen, dark.second);
            EXPECT_GE(darkContrast, std::min(lightContrast / 1.25, textFloor))
                << title << ": \"" << light.first << "\" stands out " << darkContrast << " : 1 under the dark theme, "
                << lightContrast << " : 1 under the light one";
            ++compared;
            break;
        }
    }
    EXPECT_GE(compared, 3) << readFile(darkReport);
}

struct ToolLook
{
    bool found = false;
    // How much its dark strokes stand out from what borders them.
    double strokes = 1.0;
    // How much its label under it stands out from the toolbar.
    double label = 1.0;
};

// A tool of the toolbar on the screen, found by its picture in the top of
// the window.
ToolLook lookAtTool(const wxImage& screen, const XInput::Rect& window, const wxImage& picture)
{
    ToolLook look;
    const wxRect band(window.x, window.y, window.width, std::min(window.height, 160));
    const wxImage top = screen.GetSubImage(band);
    const wxPoint at = findPicture(top, picture);
    if (at == wxDefaultPosition) {
        return look;
    }
    look.found = true;
    auto inked = [&picture](int x, int y) {
        if (x < 0 || y < 0 || x >= picture.GetWidth() || y >= picture.GetHeight()) {
            return false;
        }
        const unsigned char rgb[3] = {picture.GetRed(x, y), picture.GetGreen(x, y), picture.GetBlue(x, y)};
        return (!picture.HasAlpha() || picture.GetAlpha(x, y) >= 250) && relativeLuminance(rgb) < 0.2;
    };
    auto shown = [&top, &at](int x, int y) {
        const int sx = std::clamp(at.x + x, 0, top.GetWidth() - 1);
        const int sy = std::clamp(at.y + y, 0, top.GetHeight() - 1);
        return top.GetData() + 3 * (sy * top.GetWidth() + sx);
    };
    // Each stroke pixel at an edge, against the pixels two steps beside it
    // that are not stroke: rim or background.
    std::vector<double> edges;
    for (int y = 0; y < picture.GetHeight(); ++y) {
        for (int x = 0; x < picture.GetWidth(); ++x) {
            if (!inked(x, y)) {
                continue;
            }
            double best = 0.0;
            for (const wxPoint step : {wxPoint(2, 0), wxPoint(-2, 0), wxPoint(0, 2), wxPoint(0, -2)}) {
                if (!inked(x + step.x, y + step.y)) {
                    best = std::max(best, contrastRatio(shown(x, y), shown(x + step.x, y + step.y)));
                }
            }
            if (best > 0.0) {
                edges.push_back(best);
            }
        }
    }
    if (!edges.empty()) {
        std::nth_element(edges.begin(), edges.begin() + static_cast<long>(edges.size() / 2), edges.end());
        look.strokes = edges[edges.size() / 2];
    }
    const int w = picture.GetWidth();
    look.label = textContrast(top, wxRect(at.x - w, at.y + picture.GetHeight() + 2, 3 * w, 18));
    return look;
}

} // namespace

// The job panel's tick boxes and texts, the captions of the preview and the
// run dialog's texts keep a dark ink on their fixed light backgrounds; the
// toolbar's pictures keep their strokes apart from the theme's background,
// and its labels readable.
TEST(DarkTheme, TextsAndToolsStandOutAsUnderTheLightTheme)
{
    XInput x;
    ASSERT_TRUE(x.ok()) << "no X server with the test extension";
    TempDir dir;
    const ThemeShot light = shoot(dir, "Adwaita", "light");
    const ThemeShot dark = shoot(dir, "Adwaita:dark", "dark");
    ASSERT_TRUE(light.screenOfMain.IsOk() && light.screenOfRun.IsOk());
    ASSERT_TRUE(dark.screenOfMain.IsOk() && dark.screenOfRun.IsOk());

    // The dark theme took: the text job's field is dark there, light here.
    const Placed lightField = findPlaced(dir.file("light-main.txt"), untitled, "[text]", "[Enter text]");
    const Placed darkField = findPlaced(dir.file("dark-main.txt"), untitled, "[text]", "[Enter text]");
    ASSERT_TRUE(lightField.found && darkField.found) << readFile(dark.mainReport);
    auto middle = [](const wxImage& screen, const XInput::Rect& rect) {
        const unsigned char* p = screen.GetData() + 3 * ((rect.y + rect.height - 4) * screen.GetWidth() + rect.x +
                                                         rect.width - 8);
        return relativeLuminance(p);
    };
    ASSERT_GT(middle(light.screenOfMain, lightField.rect), 0.6);
    ASSERT_LT(middle(dark.screenOfMain, darkField.rect), 0.3) << "the dark theme is not installed";

    expectTextsReadAlike(light.mainReport, light.screenOfMain, dark.mainReport, dark.screenOfMain, untitled);
    expectTextsReadAlike(light.runReport, light.screenOfRun, dark.runReport, dark.screenOfRun, "Process");

    for (const char* name : {"folder-add", "image-add", "image-remove", "image-clear", "processor-add",
                             "processor-remove", "processor-clear", "process-watch", "process", "feedback", "help"}) {
        const wxImage picture =
            magickToWxImage(Magick::Image(executableDir() + "/bitmaps/toolbar-32/" + name + ".png"));
        const ToolLook lightTool = lookAtTool(light.screenOfMain, light.window, picture);
        const ToolLook darkTool = lookAtTool(dark.screenOfMain, dark.window, picture);
        ASSERT_TRUE(lightTool.found && darkTool.found) << name;
        EXPECT_GE(darkTool.strokes, std::min(lightTool.strokes / 1.25, pictureFloor))
            << name << ": its strokes stand out " << darkTool.strokes << " : 1 under the dark theme, "
            << lightTool.strokes << " : 1 under the light one";
        EXPECT_GE(darkTool.label, std::min(lightTool.label / 1.25, textFloor))
            << name << ": its label stands out " << darkTool.label << " : 1 under the dark theme, " << lightTool.label
            << " : 1 under the light one";
    }
}

// The start dialog's tabs are drawn by the theme on its own background:
// their texts stand out there under the dark theme as under the light one.
TEST(DarkTheme, TheStartDialogsTabTextsStandOutAsUnderTheLightTheme)
{
    XInput x;
    ASSERT_TRUE(x.ok()) << "no X server with the test extension";
    TempDir dir;
    const std::string title = "Start new workspace";
    const struct
    {
        const char* theme;
        const char* name;
    } themes[] = {{"Adwaita", "light"}, {"Adwaita:dark", "dark"}};
    std::map<std::string, double> contrast;
    for (const auto& t : themes) {
        SCOPED_TRACE(t.name);
        const std::string report = dir.file(std::string(t.name) + "-start.txt");
        BackgroundRun program(dir, std::string(t.name) + "-start", "answer user\nwait-window\nwhere " + report + "\n",
                              "", "GTK_THEME='" + std::string(t.theme) + "'");
        const unsigned long dialog = x.waitForWindow(title);
        ASSERT_NE(dialog, 0u) << program.finish().errors;
        ASSERT_TRUE(waitForFile(report)) << program.finish().errors;
        const wxImage screen = grabShownScreen(dir.file(std::string(t.name) + "-start.png"));
        // The tabs stand between the book's top and its page's.
        const Placed book = findPlaced(report, title, "[page]");
        const Placed page = findPlaced(report, title, "[scrolled]");
        ASSERT_TRUE(book.found && page.found && page.rect.y > book.rect.y) << readFile(report);
        contrast[t.name] =
            textContrast(screen, wxRect(book.rect.x, book.rect.y, book.rect.width, page.rect.y - book.rect.y));
        x.closeBox(dialog);
        const ProgramRun ended = program.finish();
        EXPECT_EQ(ended.status, 0) << ended.errors;
    }
    EXPECT_GE(contrast["dark"], std::min(contrast["light"] / 1.25, textFloor))
        << "the tabs' texts stand out " << contrast["dark"] << " : 1 under the dark theme, " << contrast["light"]
        << " : 1 under the light one";
}
