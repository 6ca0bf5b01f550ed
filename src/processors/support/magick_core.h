// SPDX-License-Identifier: GPL-3.0-or-later
// Calls of the library's core layer that its object interface lacks, with
// the core's errors and warnings thrown as the object interface throws them.
#pragma once

#include <Magick++.h>

// Mean and standard deviation of an image, each averaged over its channels.
struct ImageMean
{
    double mean;
    double deviation;
};

ImageMean imageMean(const Magick::Image& image);

// Magick::Image::quantumOperator, which this library version runs on the
// pixels the image shares with its copies: the image gets pixels of its own
// first.
void evaluate(Magick::Image& image, Magick::ChannelType channel, Magick::MagickEvaluateOperator op, double value);

// Magick::Image::gamma, which also multiplies the gamma that the image
// declares for its levels (a PNG's gAMA), so that a viewer showed the file
// written brighter or darker than its preview, and past the range libpng
// takes the file was not written at all: here the levels change, the
// declaration stays.
void gammaCorrect(Magick::Image& image, double gamma);
void gammaCorrect(Magick::Image& image, double red, double green, double blue);

// The exception information of one core call, thrown by check() when the
// call reported a problem and freed with the object.
class CoreException
{
public:
    CoreException();
    ~CoreException();
    CoreException(const CoreException&) = delete;
    CoreException& operator=(const CoreException&) = delete;

    MagickCore::ExceptionInfo* info() const { return m_info; }
    void check(bool quiet = false) const;

private:
    MagickCore::ExceptionInfo* m_info;
};
