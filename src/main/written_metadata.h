// SPDX-License-Identifier: GPL-3.0-or-later
// What a written file says about its pixels. Every file the program writes
// goes through here: the camera's orientation record travels only in EXIF
// that a viewer reads it from, so a file that keeps none (stripped, or of a
// format viewers read no orientation from) gets its pixels turned upright
// instead; the embedded thumbnail of other pixels goes and the size tags
// tell the size written; and the EXIF, IPTC and XMP the image carries reach
// the file wherever its format holds them, also where the image library's
// writer leaves them out (EXIF of a TIFF).
#pragma once

#include <string>

#include <Magick++.h>

// The format the library writes for the path: its extension's, else the
// image's own ("JPEG", "TIFF", "PNG"...).
std::string writtenFormat(const Magick::Image& image, const std::string& path);

// Whether WrittenMetadata turns the image's pixels upright for the path.
bool turnsPixelsUpright(const Magick::Image& image, const std::string& path);

class WrittenMetadata
{
public:
    // Called with the image about to be written as path, after every job's
    // hook: turns its pixels upright where the file will carry no
    // orientation, and makes its EXIF and XMP describe the pixels written.
    WrittenMetadata(Magick::Image& image, const std::string& path);

    // Called with the file the library wrote (the temporary file, before it
    // takes its name): adds what the library left out. Throws when the
    // metadata cannot be written.
    void complete(const std::string& written) const;

private:
    std::string m_format;
    // What the file is to hold, as the image held it when it was prepared.
    Magick::Blob m_exif;
    Magick::Blob m_iptc;
    Magick::Blob m_xmp;
};
