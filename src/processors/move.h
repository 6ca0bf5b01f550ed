// SPDX-License-Identifier: GPL-3.0-or-later
// Moves or copies the input file to a folder and a name built from tags.
#pragma once

#include <string>

#include <wx/filename.h>

#include "main/processor.h"

class MoveProcessor : public Operation<MoveProcessor>
{
public:
    std::string filename = "[name][ext]";
    bool takesSamples() const override { return true; }
    std::string folder;
    bool copy = false;
    bool overwrite = true;
    bool sequenceAppend = false;
    int sequenceStart = 1;

    double weight() const override { return 1.0; }
    void process(Image* image) override;

    bool targetFileName(Image* image, wxFileName& target);

private:
    // The target's path, "[seq]" still in it where a number goes.
    bool targetPattern(Image* image, std::string& pattern);
    // The status text, and the reason the run's row shows: a failure is an
    // error of the job, a skip is not.
    void fail(const std::string& text, const std::string& reason);
    void skip(const std::string& text, const std::string& reason);
};
