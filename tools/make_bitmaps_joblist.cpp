// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the job list's empty state, of its add button and of its
// preset button (bitmaps/empty-jobs.png, bitmaps/empty-add.png,
// bitmaps/job-preset-manager.png, with their "@2x" variants): a pale stack of
// job rows, a round plus in the accent colour, and a stack of lists.
#include <string>

#include "bitmap_generator.h"

namespace {

const char* const pale = "#d7d7d7";
const char* const accent = "#00aeef";
const char* const white = "#ffffff";

// Three job rows, each with its icon square, and a plus below them. The
// plus strokes meet with the library's default join, as they were first drawn.
Magick::Image emptyJobs(int scale)
{
    GridCanvas picture(64 * scale, 64 * scale, scale, Magick::MiterJoin);
    for (double top : {6.0, 21.0, 36.0}) {
        picture.roundRect(6, top, 58, top + 11, 3, pale);
        picture.roundRect(9, top + 2.5, 15, top + 8.5, 1.5, white);
        picture.roundRect(19, top + 4.5, 44, top + 6.5, 1, white);
    }
    picture.line(32, 51, 32, 61, pale, 2.5);
    picture.line(27, 56, 37, 56, pale, 2.5);
    return picture.image();
}

Magick::Image emptyAdd(int scale)
{
    GridCanvas picture(28 * scale, 28 * scale, scale, Magick::MiterJoin);
    picture.circle(14, 14, 12, accent);
    picture.line(14, 8, 14, 20, white, 2.5);
    picture.line(8, 14, 20, 14, white, 2.5);
    return picture.image();
}

// Two job lists stacked, the front one with its rows.
Magick::Image presetManager(int scale)
{
    GridCanvas picture(24 * scale, 24 * scale, scale);
    picture.roundRect(7, 3, 21, 17, 2, "none", accent, 1.5);
    picture.roundRect(3, 7, 17, 21, 2, white, accent, 1.5);
    for (double y : {11.0, 14.0, 17.0}) {
        picture.line(6.5, y, 13.5, y, accent, 1.5);
    }
    return picture.image();
}

void makeJobListBitmaps(const std::string& root)
{
    for (int scale : {1, 2}) {
        const std::string suffix = scale == 1 ? ".png" : "@2x.png";
        Magick::Image jobs = emptyJobs(scale);
        saveBitmap(jobs, root, "empty-jobs" + suffix);
        Magick::Image add = emptyAdd(scale);
        saveBitmap(add, root, "empty-add" + suffix);
        Magick::Image presets = presetManager(scale);
        saveBitmap(presets, root, "job-preset-manager" + suffix);
    }
}

RegisterBitmapGenerator reg(&makeJobListBitmaps);

} // namespace
