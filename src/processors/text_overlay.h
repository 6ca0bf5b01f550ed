// SPDX-License-Identifier: GPL-3.0-or-later
// The text job: one text, its date tags expanded per image, drawn into a
// transparent layer with an optional drop shadow and an overall opacity, and
// the layer laid over the image at an anchor and offset.
#pragma once

#include <string>

#include "main/processor.h"
#include "processors/support/placement.h"

// A text is drawn up to this many characters, its tags expanded: every
// character costs the library its glyph, drawn off the image or not, and a
// long line without breaks costs the job's text field seconds to lay out.
const size_t maxTextCharacters = 1000;

class TextProcessor : public Operation<TextProcessor>, public PlacementFields
{
public:
    std::string content;
    // The font file to draw with; when empty, fontFamily names the font.
    std::string fontFile;
    std::string fontFamily = "Arial";
    std::string fontStyle = "Regular";
    int fontSize = 24;
    bool underline = false;
    bool strikethrough = false;
    bool overline = false;
    bool fillColorEnabled = true;
    int fillColorRed = 0;
    int fillColorGreen = 0;
    int fillColorBlue = 0;
    bool underColorEnabled = false;
    int underColorRed = 255;
    int underColorGreen = 255;
    int underColorBlue = 0;
    int strokeColorRed = 255;
    int strokeColorGreen = 0;
    int strokeColorBlue = 0;
    double strokeWidth = 0.0;
    double rotateDegrees = 0.0;
    double opacity = 1.0;
    bool shadowEnabled = false;
    double shadowOpacity = 0.75;
    double shadowRadius = 3.0;
    int shadowOffsetX = 5;
    int shadowOffsetY = 5;

    double weight() const override { return 2.0; }
    void process(Image* image) override;
};
