// SPDX-License-Identifier: GPL-3.0-or-later
// Strips metadata from every file the job list writes, per kind of data.
#pragma once

#include "main/processor.h"

class StripProcessor : public Operation<StripProcessor>
{
public:
    bool stripIcc = true;
    bool stripExif = true;
    bool stripIptc = true;
    bool stripComments = true;
    bool stripCreationDate = true;
    bool stripModificationDate = true;
    bool stripPngChunks = true;

    void beforeWrite(Processor* writer, Image* source, Magick::Image* image, const std::string& path) override;
    double weight() const override { return 1.0; }
    void process(Image* image) override;
};
