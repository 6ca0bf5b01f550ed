// SPDX-License-Identifier: GPL-3.0-or-later
// Small generated images and folders for the tests.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <Magick++.h>

// A temporary folder removed with the object.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The white of scanner beds and paper backgrounds and the black of film
// borders, by numbers: a colour name looked up before the tests set the
// library up would load the system's policy in place of ours.
const Magick::Color white(QuantumRange, QuantumRange, QuantumRange);
const Magick::Color black(0, 0, 0);

// A w x h image with a horizontal gradient in red, a vertical one in green
// and a fixed blue, so that geometry and tone changes both show.
Magick::Image gradientImage(size_t width, size_t height);

// Writes gradientImage(width, height) to path with its modification time set
// back by age, and returns path.
std::string writeGradientFile(const std::string& path, size_t width, size_t height,
                              std::chrono::seconds age = std::chrono::seconds(0));

// Writers of the fixtures that stand for the kinds of files users bring.
std::string writeExifJpeg(const std::string& path, const std::string& dateTimeOriginal);
std::string writeRgbaPng(const std::string& path);
std::string writeCmykJpegWithIcc(const std::string& path);
std::string write16BitPng(const std::string& path);

// The bytes of an lcms2 profile (cmsHPROFILE), as a file holds them; the
// profile is closed.
Magick::Blob savedIccProfile(void* profile);

// A small CMYK printer profile that turns colours as the library's own
// plain transform does.
Magick::Blob minimalIccProfile();
// An RGB profile of Adobe's wide primaries and gamma 2.2: its numbers look
// more saturated than the same numbers in sRGB.
Magick::Blob wideGamutRgbProfile();

void writeTextFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
// The names in a folder, without "." and ".."; none for a missing folder.
std::vector<std::string> folderEntries(const std::string& folder);

// What a progress callback reported, in order: set &TextLog::record as the
// callback with the log as its data.
struct TextLog
{
    std::vector<std::pair<double, std::string>> entries;
    static void record(double fraction, std::string text, void* log);
    std::vector<double> fractions() const;
    // The texts, without the empty ones of plain progress updates.
    std::vector<std::string> texts() const;
};

// Largest difference of any channel, on the 0..255 scale, over two images of
// one size (read back from files or in memory).
double maxChannelDifference(const Magick::Image& a, const Magick::Image& b);

// A real photograph of tests/photos (scripts/fetch-test-photos.sh puts them
// there): astronaut.png (a portrait), coffee.png, chelsea.png, camera.png
// (grey), motorcycle_left.png, hubble_deep_field.jpg. Fails the calling test
// when the file is missing.
std::string testPhotoPath(const std::string& name);

// Runs a shell command and returns its exit status.
int runCommand(const std::string& command);

// This process's resident memory, in KiB.
long residentKilobytes();
