// SPDX-License-Identifier: GPL-3.0-or-later
// Photos as cameras, cataloguing programs and editors leave them, and what
// exiftool (a tool of its own, not this program's image library) reads in a
// file: for the tests of the metadata that the program keeps or strips.
#pragma once

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include <Magick++.h>
#include <gtest/gtest.h>

#include "support/fixtures.h"

// An RGB display profile that the PNG library accepts.
inline std::string rgbIccProfile()
{
    const Magick::Blob profile = wideGamutRgbProfile();
    return std::string(static_cast<const char*>(profile.data()), profile.length());
}

inline bool exiftool(const std::string& arguments)
{
    return runCommand("exiftool -q -q " + arguments) == 0;
}

// A photo as a camera and a cataloguing program leave it: EXIF with GPS,
// IPTC, XMP, an ICC profile and a comment.
inline std::string writeTaggedJpeg(const TempDir& dir)
{
    const std::string path = dir.file("photo.jpg");
    Magick::Image photo(testPhotoPath("chelsea.png"));
    photo.quality(90);
    photo.write(path);
    writeTextFile(dir.file("profile.icc"), rgbIccProfile());
    EXPECT_TRUE(exiftool("-overwrite_original '-ICC_Profile<=" + dir.file("profile.icc") +
                         "' -Make=Maker -Model=Camera '-DateTimeOriginal=2016:08:01 12:30:00' "
                         "-GPSLatitude=48.8583 -GPSLatitudeRef=N -GPSLongitude=2.2945 -GPSLongitudeRef=E "
                         "-IPTC:Keywords=cat '-IPTC:By-line=A. Photographer' '-XMP-dc:Creator=A. Photographer' "
                         "'-Comment=a comment' '" +
                         path + "'"));
    return path;
}

// The photo above as a PNG, with text chunks of an editor besides.
inline std::string writeTaggedPng(const TempDir& dir)
{
    const std::string path = dir.file("photo.png");
    Magick::Image photo(writeTaggedJpeg(dir));
    photo.write(path);
    EXPECT_TRUE(exiftool("-overwrite_original -PNG:Author=Someone '-PNG:Description=A cat' "
                         "'-PNG:CreationTime=2016:08:01 12:30:00' '" +
                         path + "'"));
    return path;
}

// The chunk, or the kind of text chunk, that holds a PNG field.
inline std::string pngKind(const std::string& tag)
{
    static const std::pair<const char*, const char*> kinds[] = {
        {"Author", "text"},     {"Description", "text"},   {"CreationTime", "text"}, {"Exif", "exif-text"},
        {"Icc", "icc-text"},    {"Datecreate", "created"}, {"Datemodify", "modified"}, {"ModifyDate", "tIME"},
        {"Background", "bKGD"}, {"WhitePoint", "cHRM"},    {"Red", "cHRM"},          {"Green", "cHRM"},
        {"Blue", "cHRM"},       {"Gamma", "gAMA"},         {"Pixel", "pHYs"},        {"SRGB", "sRGB"},
        {"ProfileName", "icc"},
    };
    for (const auto& kind : kinds) {
        if (tag.compare(0, strlen(kind.first), kind.first) == 0) {
            return kind.second;
        }
    }
    return "png:" + tag;
}

// The kinds of data the file holds, as exiftool names them (icc, exif, gps,
// iptc, xmp, comment, and a PNG's chunks), in their order; the PNG header's
// own fields aside.
inline std::string metadataOf(const std::string& path)
{
    const std::string listing = path + ".tags";
    runCommand("exiftool -a -G1 -s -q -q '" + path + "' > '" + listing + "'");
    std::istringstream lines(readFile(listing));
    static const std::set<std::string> header = {"ImageWidth", "ImageHeight", "BitDepth", "ColorType",
                                                 "Compression", "Filter", "Interlace"};
    std::set<std::string> kinds;
    for (std::string line; std::getline(lines, line);) {
        const size_t close = line.find(']');
        if (line.empty() || line[0] != '[' || close == std::string::npos) {
            continue;
        }
        const std::string group = line.substr(1, close - 1);
        std::istringstream rest(line.substr(close + 1));
        std::string tag;
        rest >> tag;
        if (group == "ICC_Profile" || group == "ICC-header") {
            kinds.insert("icc");
        } else if (group == "IFD0" || group == "ExifIFD" || group == "IFD1") {
            kinds.insert("exif");
        } else if (group == "GPS") {
            kinds.insert("gps");
        } else if (group == "IPTC") {
            kinds.insert("iptc");
        } else if (group.compare(0, 3, "XMP") == 0) {
            kinds.insert("xmp");
        } else if (tag == "Comment" && (group == "File" || group == "PNG")) {
            kinds.insert("comment");
        } else if (group.compare(0, 3, "PNG") == 0 && header.count(tag) == 0) {
            kinds.insert(pngKind(tag));
        }
    }
    std::string text;
    for (const std::string& kind : kinds) {
        text += (text.empty() ? "" : " ") + kind;
    }
    return text;
}
