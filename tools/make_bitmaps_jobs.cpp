// SPDX-License-Identifier: GPL-3.0-or-later
// The job-type icons of bitmaps/jobs-24/ and bitmaps/jobs-32/ (with their
// "@2x" variants): a rounded tile in the colour of the type's category with a
// white glyph of the type; automatic types carry a small star.
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bitmap_generator.h"
#include "../src/gui/documents/JobTypeTable.h"

namespace {

// Draws a picture for each entry of QUORIN_JOB_TYPES at four pixel sizes and saves it with
// saveBitmap. The registration at the end hands over drawJobIcons, which looks up the entry's id
// in glyphs(), builds an Icon and lets the glyph function found there paint on it. The Icon
// constructor has painted the coloured tile by then, and later shapes cover earlier ones, so the
// order of the calls inside a glyph matters. Glyph coordinates are in the 32 x 32 grid whatever
// the pixel size, with y growing downwards.
typedef GridPoints Points;

const char* const white = "#ffffff";
const char* const none = "none";

// A job icon: a tile of the category's colour in a 32 x 32 design grid
// scaled to the icon's size.
class Icon : public GridCanvas
{
public:
    // The divisor is 32.0 so that the scale keeps its fraction: 24 pixels give 0.75 and 48 give
    // 1.5, where integer division would give 0 and 1.
    Icon(size_t size, const std::string& tileColour) : GridCanvas(size, size, size / 32.0), m_tile(tileColour)
    {
        // Painted in the constructor so that the tile lies under whatever a glyph draws. It leaves
        // a margin of one grid unit on each side.
        roundRect(1, 1, 31, 31, 6, tileColour);
    }

    // Glyphs paint with this colour on top of white shapes to make details look cut out. The
    // pixels stay opaque.
    const std::string& tile() const { return m_tile; }

    // A slice of a disc, angles in degrees clockwise from the x axis.
    void pie(double cx, double cy, double r, double from, double to, const std::string& fill)
    {
        // The slice is a fan: the centre, then 25 points along the arc, so 90 to 270 advances by
        // 7.5 degrees. The 1e-9 keeps the last point when the summed steps land just above the end
        // angle. The end must be greater than the start, as equal angles give a step of zero and
        // the loop would not finish.
        Points points = {{cx, cy}};
        for (double a = from; a <= to + 1e-9; a += (to - from) / 24) {
            points.push_back({cx + r * std::cos(a * M_PI / 180), cy + r * std::sin(a * M_PI / 180)});
        }
        polygon(points, fill);
    }

    // An arrow head at (tipX, tipY) pointing in the direction given in degrees.
    void arrowHead(double tipX, double tipY, double degrees, double size, const std::string& fill)
    {
        // The two rear corners lie at the given size from the tip, 0.5 radians (about 29 degrees)
        // either side of the backward direction. A tip at (22, 19), direction 0 and size 6 puts
        // them near (16.7, 16.1) and (16.7, 21.9). The tip is the foremost point, so a shaft
        // should stop short of it but reach past the rear corners.
        const double a = degrees * M_PI / 180;
        const double back = a + M_PI;
        polygon({{tipX, tipY},
                 {tipX + size * std::cos(back - 0.5), tipY + size * std::sin(back - 0.5)},
                 {tipX + size * std::cos(back + 0.5), tipY + size * std::sin(back + 0.5)}},
                fill);
    }

    // The mark of the automatic job types: a small star at the bottom right.
    void autoStar()
    {
        Points points;
        // Ten corners 36 degrees apart alternate between radius 6 and 2.6, starting straight up:
        // (25, 19), then about (26.5, 22.9). The points reach at most x = 30.7, just inside the
        // tile's edge at 31.
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 == 0 ? 6.0 : 2.6;
            const double a = -M_PI / 2 + i * M_PI / 5;
            points.push_back({25 + r * std::cos(a), 25 + r * std::sin(a)});
        }
        // The outline in the tile's colour keeps the star apart from a white glyph beneath it.
        polygon(points, "#ffd43b", m_tile, 1.5);
    }

private:
    // A copy, so the reference returned by tile() stays good for as long as the icon lives.
    std::string m_tile;
};

// Indexed by the category number of a job type, so the order here must follow those numbers, and a
// category must lie between 0 and 5.
const char* const categoryColours[] = {
    "#2f80ed", // Sizing
    "#27ae60", // Rotation
    "#9b51e0", // Graphics and Effects
    "#e67e22", // Restoration
    "#00aeef", // Enhancement
    "#5d6d7e", // File Handling
};

// Lets the tile's colour through, for guide lines and secondary parts that should stand back
// behind the white ones.
const char* const halfWhite = "rgba(255,255,255,0.55)";

// Eight rays, 45 degrees apart, run from radius 8.5 to 11 around the centre of the tile. They
// leave room for the disc of radius 6 that the callers draw. The offset is in radians.
void sunRays(Icon& g, double offset)
{
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4 + offset;
        g.line(16 + 8.5 * std::cos(a), 16 + 8.5 * std::sin(a), 16 + 11 * std::cos(a), 16 + 11 * std::sin(a), white, 2);
    }
}

// The two angles cross at (10, 10) and (22, 22). With strokes 2.5 wide the opening between them
// runs from 11.25 to 20.75, which is the room aspectCrop has for its inner square.
void cropMarks(Icon& g)
{
    g.polyline({{10, 5}, {10, 22}, {27, 22}}, white, 2.5);
    g.polyline({{5, 10}, {22, 10}, {22, 27}}, white, 2.5);
}

void trimGlyph(Icon& g)
{
    // The arrow tips stop at 10 and 22, one unit clear of the square, and the shafts end inside
    // the heads so that no gap shows.
    g.rect(11, 11, 21, 21, white);
    g.arrowHead(10, 16, 0, 4, white);
    g.arrowHead(22, 16, 180, 4, white);
    g.line(5, 16, 8, 16, white, 2);
    g.line(24, 16, 27, 16, white, 2);
}

void noiseGlyph(Icon& g)
{
    // Fixed positions rather than random ones, so the pattern is the same at each size and in each
    // run.
    const double dots[][2] = {{8, 9},   {14, 7},  {21, 10}, {25, 7},  {10, 15}, {17, 14}, {24, 16},
                              {7, 22},  {13, 20}, {19, 21}, {25, 23}, {10, 26}, {16, 25}, {22, 27}};
    for (const auto& d : dots) {
        g.circle(d[0], d[1], 1.4, white);
    }
}

void denoiseGlyph(Icon& g)
{
    // The dots end at x = 14.4, left of the plain panel that starts at 16.
    const double dots[][2] = {{8, 8}, {13, 11}, {8, 15}, {11, 20}, {7, 24}};
    for (const auto& d : dots) {
        g.circle(d[0], d[1], 1.4, white);
    }
    g.roundRect(16, 6, 26, 26, 3, white);
}

void sharpenGlyph(Icon& g)
{
    g.polygon({{16, 5}, {25, 26}, {7, 26}}, white);
    g.line(16, 11, 16, 22, g.tile(), 1.5);
}

void rotateGlyph(Icon& g)
{
    // The end angle is 110 plus a full turn, which keeps it above the start and makes the sweep
    // 270 degrees. The arrow's tip is about 9 units from the centre, so it sits on the same
    // circle.
    g.arc(16, 16, 9, 200, 470, white, 2.5);
    g.arrowHead(13, 7.5, 160, 6, white);
}

void orientGlyph(Icon& g)
{
    g.roundRect(9, 6, 23, 26, 2, none, white, 2);
    g.circle(16, 13, 3, white);
    g.polygon({{11, 24}, {16, 17}, {21, 24}}, white);
}

void contrastGlyph(Icon& g)
{
    g.circle(16, 16, 9, none, white, 2);
    // With y pointing down, 90 degrees is the bottom and 270 the top, so this fills the left half
    // of the ring.
    g.pie(16, 16, 9, 90, 270, white);
}

void colorWheel(Icon& g, double cx, double cy, double r)
{
    const char* const hues[] = {"#ff4d4d", "#ffd43b", "#51cf66", "#22d3ee", "#4c6ef5", "#e64980"};
    for (int i = 0; i < 6; ++i) {
        // Six slices of 60 degrees start at the top: the first runs from -90 to -30. The white
        // ring follows them so that it covers their outer edges.
        g.pie(cx, cy, r, -90 + i * 60, -30 + i * 60, hues[i]);
    }
    g.circle(cx, cy, r, none, white, 1.5);
}

void gammaCurve(Icon& g)
{
    g.polyline({{7, 7}, {7, 25}, {25, 25}}, halfWhite, 1.5);
    Points curve;
    for (int i = 0; i <= 16; ++i) {
        const double t = i / 16.0;
        // The exponent below 1 bows the curve upwards between (7, 25) and (25, 7). Halfway, 0.5 to
        // the power 0.45 is about 0.73, which gives (16, 11.8) where a straight line would pass
        // through (16, 16).
        curve.push_back({7 + 18 * t, 25 - 18 * std::pow(t, 0.45)});
    }
    g.polyline(curve, white, 2.5);
}

// A teardrop: the tip, then the circle from one tangent point round the
// bottom to the other.
void drop(Icon& g, const std::string& fill, const std::string& stroke)
{
    // The tip is 14 units above the centre (16, 19), twice the radius of 7, so the tangents touch
    // the circle 60 degrees either side of the top, at -30 and 210. Changing the tip or the radius
    // means working out these angles again, or the sides will show a kink.
    Points points = {{16, 5}};
    for (int a = -30; a <= 210; a += 10) {
        points.push_back({16 + 7 * std::cos(a * M_PI / 180), 19 + 7 * std::sin(a * M_PI / 180)});
    }
    g.polygon(points, fill, stroke, 2);
}

void thermometer(Icon& g, double cx)
{
    g.roundRect(cx - 2.5, 5, cx + 2.5, 20, 2.5, none, white, 2);
    g.circle(cx, 23, 4.5, white);
    // The column runs down to 21, past the bulb's top at 18.5, so the two join without a gap.
    g.rect(cx - 1, 12, cx + 1, 21, white);
}

void picture(Icon& g, const std::string& frame, const std::string& fill)
{
    // The frame colour also paints the sun and the hills. A fill of "none" lets the tile show
    // through, as the image type does, while sepia passes a solid one.
    g.roundRect(5, 7, 27, 25, 2, fill, frame, 2);
    g.circle(21, 12.5, 2.5, frame);
    g.polygon({{7, 23}, {13, 14}, {18, 20}, {21, 17}, {25, 23}}, frame);
}

void decolorizeGlyph(Icon& g)
{
    drop(g, none, white);
    g.line(7, 25, 25, 7, white, 2);
}

void document(Icon& g)
{
    // The outline cuts the top right corner from (19, 5) to (24, 10), and the polyline adds the
    // folded flap along that cut.
    g.polygon({{8, 5}, {19, 5}, {24, 10}, {24, 27}, {8, 27}}, none, white, 2);
    g.polyline({{19, 5}, {19, 10}, {24, 10}}, white, 2);
}

// A std::function, because the table mixes plain functions and lambdas with the closures from
// starred(), which carry a captured glyph.
typedef std::function<void(Icon&)> Glyph;

// The glyph with the mark of the automatic job types over it.
Glyph starred(const Glyph& glyph)
{
    // Captured by value: the argument may be a temporary made from a function or lambda, while the
    // closure lives on in the table. The star comes last so that it covers the glyph.
    return [glyph](Icon& g) {
        glyph(g);
        g.autoStar();
    };
}

const std::map<std::string, Glyph>& glyphs()
{
    // Built on the first call and kept until the program ends. The keys must match the ids of
    // QUORIN_JOB_TYPES exactly, since drawJobIcons finds a glyph by id alone.
    static const std::map<std::string, Glyph> table = {
        {"flip",
         [](Icon& g) {
             // The filled and the hollow triangle are reflections about y = 16: their tips at 5
             // and 27 are both 11 units away.
             g.polygon({{8, 13}, {24, 13}, {16, 5}}, white);
             g.polygon({{8, 19}, {24, 19}, {16, 27}}, none, white, 2);
             g.line(5, 16, 27, 16, halfWhite, 1.5);
         }},
        {"mirror",
         [](Icon& g) {
             g.polygon({{13, 8}, {13, 24}, {5, 16}}, white);
             g.polygon({{19, 8}, {19, 24}, {27, 16}}, none, white, 2);
             g.line(16, 5, 16, 27, halfWhite, 1.5);
         }},
        {"denoise", denoiseGlyph},
        {"denoiseAuto", starred(denoiseGlyph)},
        {"sharpen", sharpenGlyph},
        {"sharpenAuto", starred(sharpenGlyph)},
        {"rotate", rotateGlyph},
        {"rotateAuto", starred(rotateGlyph)},
        {"orientAuto", starred(orientGlyph)},
        {"skew", [](Icon& g) { g.polygon({{11, 8}, {27, 8}, {21, 24}, {5, 24}}, none, white, 2.5); }},
        {"resize",
         [](Icon& g) {
             g.rect(6, 16, 16, 26, white);
             g.rect(6, 6, 26, 26, none, white, 2);
             g.line(18, 14, 23, 9, white, 2.5);
             // Minus 45 degrees points up and to the right because y grows downwards.
             g.arrowHead(25, 7, -45, 6, white);
         }},
        {"canvas",
         [](Icon& g) {
             g.rect(11, 11, 21, 21, white);
             g.rect(5, 5, 27, 27, none, halfWhite, 2);
         }},
        {"crop", cropMarks},
        {"aspectCrop",
         [](Icon& g) {
             cropMarks(g);
             g.rect(12.5, 12.5, 19.5, 19.5, halfWhite);
         }},
        {"multiCropAuto", starred([](Icon& g) {
             g.rect(5, 6, 15, 15, white);
             g.rect(12, 14, 23, 23, none, white, 2);
         })},
        {"trim", trimGlyph},
        {"trimAuto", starred(trimGlyph)},
        {"negate",
         [](Icon& g) {
             g.rect(6, 6, 26, 26, none, white, 2);
             g.polygon({{6, 6}, {26, 6}, {6, 26}}, white);
         }},
        {"fixNegative",
         [](Icon& g) {
             g.rect(6, 8, 26, 24, white);
             for (int i = 0; i < 4; ++i) {
                 // Film perforations in the tile's colour, 2 units wide and 5 apart, starting at x
                 // = 8, 13, 18 and 23.
                 g.rect(8 + i * 5, 9.5, 10 + i * 5, 11.5, g.tile());
                 g.rect(8 + i * 5, 20.5, 10 + i * 5, 22.5, g.tile());
             }
             g.rect(9, 13.5, 23, 18.5, "#f5a623");
         }},
        {"grayscale",
         [](Icon& g) {
             g.rect(6, 7, 12.7, 25, "#222222");
             g.rect(12.7, 7, 19.3, 25, "#888888");
             g.rect(19.3, 7, 26, 25, white);
             // Drawn after the three bands so that the outline covers their outer edges.
             g.rect(6, 7, 26, 25, none, white, 1.5);
         }},
        {"colorBalance",
         [](Icon& g) {
             g.line(16, 6, 16, 25, white, 2);
             g.line(6, 11, 26, 9, white, 2);
             // The pans hang from the tilted beam, so the left one sits 2 units lower than the
             // right one.
             g.polygon({{3.5, 19}, {10.5, 19}, {7, 12}}, none, white, 1.5);
             g.polygon({{21.5, 17}, {28.5, 17}, {25, 10}}, none, white, 1.5);
             g.rect(11, 25, 21, 27, white);
         }},
        {"colorReplace",
         [](Icon& g) {
             g.rect(5, 5, 15, 15, "#ff6b6b", white, 1.5);
             g.rect(17, 17, 27, 27, "#4dabf7", white, 1.5);
             g.line(13, 22, 8, 22, white, 2);
             g.line(8, 22, 8, 18, white, 2);
             g.arrowHead(8, 16, -90, 4, white);
             g.arrowHead(15, 22, 0, 4, white);
         }},
        {"levels",
         [](Icon& g) {
             const double heights[] = {4, 9, 14, 11, 7, 12, 16, 10};
             for (int i = 0; i < 8; ++i) {
                 // Bars are 1.8 wide at steps of 2.6, rising from y = 22. The seventh, of height
                 // 16, covers (21.6, 6) to (23.4, 22), and the eighth ends at x = 26.
                 g.rect(6 + i * 2.6, 22 - heights[i], 7.8 + i * 2.6, 22, white);
             }
             g.polygon({{6, 27}, {9, 23.5}, {12, 27}}, white);
             g.polygon({{20, 27}, {23, 23.5}, {26, 27}}, white);
         }},
        {"brightnessContrast",
         [](Icon& g) {
             sunRays(g, 0);
             g.circle(16, 16, 6, none, white, 2);
             g.pie(16, 16, 6, 90, 270, white);
         }},
        {"hueSaturation", [](Icon& g) { colorWheel(g, 16, 16, 10); }},
        {"temperature", [](Icon& g) {
             thermometer(g, 16);
             g.line(21, 9, 25, 9, white, 1.5);
             g.line(21, 13, 24, 13, white, 1.5);
         }},
        {"temperatureTint",
         [](Icon& g) {
             thermometer(g, 11);
             g.polygon({{22, 10}, {26, 17}, {18, 17}}, "#ff8fd0");
             g.circle(22, 19, 4, "#ff8fd0");
         }},
        {"exposure",
         [](Icon& g) {
             g.rect(6, 6, 26, 26, none, white, 2);
             g.polygon({{26, 6}, {26, 26}, {6, 26}}, white);
             g.line(9, 12, 15, 12, white, 2);
             g.line(12, 9, 12, 15, white, 2);
             // The minus lies on the white half, so it takes the tile's colour, while the plus on
             // the bare half is white.
             g.line(18, 21, 23, 21, g.tile(), 2);
         }},
        {"vibrance",
         [](Icon& g) {
             g.circle(12, 13, 6, "rgba(255,107,107,0.9)");
             g.circle(20, 13, 6, "rgba(255,212,59,0.9)");
             g.circle(16, 20, 6, "rgba(81,207,102,0.9)");
         }},
        {"posterize",
         [](Icon& g) {
             g.rect(6, 20, 11, 26, white);
             g.rect(11, 15, 16, 26, "rgba(255,255,255,0.85)");
             g.rect(16, 10, 21, 26, "rgba(255,255,255,0.65)");
             g.rect(21, 5, 26, 26, "rgba(255,255,255,0.45)");
         }},
        {"colorize", [](Icon& g) { drop(g, "#ffa94d", white); }},
        {"decolorize", decolorizeGlyph},
        {"decolorizeAuto", starred(decolorizeGlyph)},
        {"contrastAuto", starred(contrastGlyph)},
        {"colorAuto", starred([](Icon& g) { colorWheel(g, 14, 14, 9); })},
        {"gammaAuto", starred(gammaCurve)},
        {"infraredClean",
         [](Icon& g) {
             g.line(22, 5, 15, 17, white, 2.5);
             g.polygon({{10, 15}, {20, 20}, {15, 27}, {5, 23}}, white);
             g.circle(24, 22, 1.3, white);
             g.circle(26, 17, 1, white);
         }},
        {"image", [](Icon& g) { picture(g, white, none); }},
        {"blur",
         [](Icon& g) {
             // The discs build up on one another, so opacity grows towards the middle. Between
             // radius 5 and 7.5 two layers give 1 - 0.75 x 0.55, about 59 percent, and the
             // innermost disc is solid.
             g.circle(16, 16, 10, "rgba(255,255,255,0.25)");
             g.circle(16, 16, 7.5, "rgba(255,255,255,0.45)");
             g.circle(16, 16, 5, "rgba(255,255,255,0.75)");
             g.circle(16, 16, 2.5, white);
         }},
        {"vignette",
         [](Icon& g) {
             g.rect(5, 7, 27, 25, "#333333", white, 1.5);
             g.circle(16, 16, 7, "rgba(255,255,255,0.55)");
             g.circle(16, 16, 5, white);
         }},
        {"photoFilter",
         [](Icon& g) {
             g.circle(13, 16, 8, none, white, 2);
             g.circle(19, 16, 8, "rgba(255,169,77,0.8)", white, 2);
         }},
        {"output",
         [](Icon& g) {
             g.line(16, 5, 16, 17, white, 2.5);
             g.arrowHead(16, 20, 90, 7, white);
             g.polyline({{6, 19}, {6, 26}, {26, 26}, {26, 19}}, white, 2.5);
         }},
        {"sepia", [](Icon& g) { picture(g, "#fff3e0", "#a0522d"); }},
        {"charcoal",
         [](Icon& g) {
             g.polyline({{5, 24}, {11, 20}, {17, 24}, {23, 20}}, halfWhite, 2);
             g.line(14, 17, 24, 7, white, 4.5);
             g.polygon({{10.5, 20.5}, {12, 16}, {15, 19}}, white);
         }},
        {"oilPaint",
         [](Icon& g) {
             g.line(25, 6, 17, 14, white, 3);
             g.polygon({{14, 13}, {19, 18}, {13, 25}, {6, 26}, {8, 19}}, "#ffa94d", white, 1.5);
         }},
        {"emboss",
         [](Icon& g) {
             g.polygon({{6, 6}, {26, 6}, {21, 11}, {11, 11}, {11, 21}, {6, 26}}, white);
             // The dark half shares the slanted edges at the top right and bottom left with the
             // white half, which gives a bevel lit from the top left.
             g.polygon({{26, 6}, {26, 26}, {6, 26}, {11, 21}, {21, 21}, {21, 11}}, "rgba(0,0,0,0.35)");
             g.rect(11, 11, 21, 21, halfWhite);
         }},
        {"solarize",
         [](Icon& g) {
             sunRays(g, M_PI / 8);
             g.circle(16, 16, 6, white);
             g.pie(16, 16, 6, -90, 90, "#333333");
         }},
        {"pixelate",
         [](Icon& g) {
             const char* const shades[] = {white, halfWhite, "rgba(255,255,255,0.3)", "rgba(255,255,255,0.8)"};
             for (int row = 0; row < 4; ++row) {
                 for (int col = 0; col < 4; ++col) {
                     // Multiplying the row by 3 shifts the shades by one place per row: 0 1 2 3,
                     // then 3 0 1 2. Neighbouring cells therefore differ both across and down.
                     // Cells are 4.6 wide at steps of 5, leaving a thin gap.
                     g.rect(6 + col * 5, 6 + row * 5, 10.6 + col * 5, 10.6 + row * 5, shades[(row * 3 + col) % 4]);
                 }
             }
         }},
        {"noise", noiseGlyph},
        {"text",
         [](Icon& g) {
             g.rect(7, 6, 25, 10, white);
             g.rect(14, 6, 18, 26, white);
             g.rect(11, 24, 21, 26, white);
         }},
        {"strip",
         [](Icon& g) {
             g.circle(16, 16, 10, none, white, 2);
             g.circle(16, 10.5, 1.8, white);
             g.rect(14.5, 14, 17.5, 22, white);
             g.line(8.5, 23.5, 23.5, 8.5, white, 2);
         }},
        {"delete",
         [](Icon& g) {
             g.rect(7, 8, 25, 10, white);
             g.rect(13, 5, 19, 8, none, white, 1.5);
             g.polygon({{9, 12}, {23, 12}, {21.5, 27}, {10.5, 27}}, white);
             g.line(14, 15, 14, 24, g.tile(), 1.5);
             g.line(18, 15, 18, 24, g.tile(), 1.5);
         }},
        {"move",
         [](Icon& g) {
             document(g);
             g.line(11, 19, 19, 19, white, 2.5);
             g.arrowHead(22, 19, 0, 6, white);
         }},
    };
    return table;
}

// One output variant. The folder ends with a slash because the stem is appended directly, and
// pixels is the real side length, already doubled for "@2x".
struct IconSize
{
    const char* folder;
    size_t pixels;
    const char* suffix;
};

void drawJobIcons(const std::string& root)
{
    const IconSize sizes[] = {
        {"jobs-24/", 24, ""}, {"jobs-24/", 48, "@2x"}, {"jobs-32/", 32, ""}, {"jobs-32/", 64, "@2x"}};
    struct JobType
    {
        const char* id;
        const char* file;
        int category;
    };
// Keeps three of the five columns of the job type table. A type added there is drawn here without
// further change, provided glyphs() has an entry for its id.
#define QUORIN_JOB_ICON(id, name, file, category, panel) {id, file, category},
    const JobType types[] = {QUORIN_JOB_TYPES(QUORIN_JOB_ICON)};
#undef QUORIN_JOB_ICON
    for (const JobType& type : types) {
        const auto glyph = glyphs().find(type.id);
        if (glyph == glyphs().end()) {
            // Stops the run at the first type without a glyph. Icons of the types before it have
            // been passed to saveBitmap already.
            throw std::runtime_error(std::string("no icon for the job type ") + type.id);
        }
        const std::string file = type.file;
        const std::string stem = file.substr(0, file.rfind('.'));
        for (const IconSize& size : sizes) {
            // A fresh icon per size, so the shapes are drawn anew at that scale instead of being
            // resized from another bitmap.
            Icon icon(size.pixels, categoryColours[type.category]);
            glyph->second(icon);
            saveBitmap(icon.image(), root, size.folder + stem + size.suffix + ".png");
        }
    }
}

} // namespace

// Runs during static initialisation and just passes the function's address. The glyph table is not
// built until drawJobIcons asks for it.
static RegisterBitmapGenerator reg(&drawJobIcons);
