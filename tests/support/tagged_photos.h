// SPDX-License-Identifier: GPL-3.0-or-later
// Photos as cameras, cataloguing programs and editors leave them, and what
// exiftool (a tool of its own, not this program's image library) reads in a
// file: for the tests of the metadata that the program keeps or strips.
#pragma once

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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

// A phone's portrait: stored landscape (320 x 240) with the camera's record
// that it is to be turned a quarter clockwise (EXIF Orientation 6), and an
// embedded thumbnail of the stored picture, the capture date, the camera,
// the photographer's copyright and the place. Its top-left corner (red) is
// at the top right when upright, its bottom-right one (blue) at the bottom
// left.
inline std::string writePhonePortrait(const TempDir& dir, const std::string& name = "portrait.jpg")
{
    const std::string path = dir.file(name);
    Magick::Image stored(Magick::Geometry(320, 240), Magick::Color("gray50"));
    stored.fillColor("red");
    stored.draw(Magick::DrawableRectangle(0, 0, 79, 59));
    stored.fillColor("blue");
    stored.draw(Magick::DrawableRectangle(240, 180, 319, 239));
    stored.quality(92);
    stored.write(dir.file("stored.jpg"));
    std::rename(dir.file("stored.jpg").c_str(), path.c_str());
    Magick::Image thumbnail(stored);
    thumbnail.resize(Magick::Geometry("160x120!"));
    thumbnail.write(dir.file("thumbnail.jpg"));
    EXPECT_TRUE(exiftool("-overwrite_original -Orientation#=6 -Make=Phone -Model=PhoneCamera "
                         "'-DateTimeOriginal=2023:05:06 07:08:09' '-Copyright=(c) A. Photographer' "
                         "'-Artist=A. Photographer' -GPSLatitude=48.8583 -GPSLatitudeRef=N -GPSLongitude=2.2945 "
                         "-GPSLongitudeRef=E -ExifImageWidth=320 -ExifImageHeight=240 "
                         "'-XMP-dc:Creator=A. Photographer' -IPTC:Keywords=portrait '-ThumbnailImage<=" +
                         dir.file("thumbnail.jpg") + "' '" + path + "'"));
    return path;
}

// Fields of the file as exiftool reads them (-n: numbers as numbers), one
// per tag, in their order; empty for a field the file does not have.
inline std::vector<std::string> exifFields(const std::string& path, const std::vector<std::string>& tags)
{
    const std::string listing = path + ".fields.txt";
    std::string command = "exiftool -q -q -n -s3 -f";
    for (const std::string& tag : tags) {
        command += " '-" + tag + "'";
    }
    runCommand(command + " '" + path + "' > '" + listing + "'");
    std::istringstream lines(readFile(listing));
    std::vector<std::string> values;
    for (std::string line; values.size() < tags.size() && std::getline(lines, line);) {
        values.push_back(line == "-" ? std::string() : line);
    }
    values.resize(tags.size());
    return values;
}

inline std::string exifField(const std::string& path, const std::string& tag)
{
    return exifFields(path, {tag})[0];
}

// How a picture of writePhonePortrait stands: "upright" when its red corner
// is at the top right and it is taller than wide, else its width and height
// and the corner's place.
inline std::string standing(Magick::Image picture)
{
    picture.type(Magick::TrueColorType);
    const size_t w = picture.columns();
    const size_t h = picture.rows();
    if (w == 0 || h == 0) {
        return "no picture";
    }
    const Magick::ColorRGB corner = picture.pixelColor(static_cast<ssize_t>(w * 9 / 10), static_cast<ssize_t>(h / 10));
    const Magick::ColorRGB opposite =
        picture.pixelColor(static_cast<ssize_t>(w / 10), static_cast<ssize_t>(h * 9 / 10));
    const bool red = corner.red() > 0.7 && corner.green() < 0.3 && corner.blue() < 0.3;
    const bool blue = opposite.blue() > 0.7 && opposite.red() < 0.3 && opposite.green() < 0.3;
    if (h > w && red && blue) {
        return "upright";
    }
    std::ostringstream text;
    text << w << "x" << h << (red ? " red at the top right" : " no red at the top right");
    return text.str();
}

// How a viewer shows the file: as the image library's command line turns it
// by its orientation.
inline std::string shownStanding(const TempDir& dir, const std::string& path)
{
    const std::string shown = dir.file("shown.png");
    std::remove(shown.c_str());
    if (runCommand("convert '" + path + "[0]' -auto-orient '" + shown + "'") != 0) {
        return "not read";
    }
    return standing(Magick::Image(shown));
}
