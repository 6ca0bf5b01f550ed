// Small generated images and folders for the tests.
#pragma once

#include <string>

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

// A w x h image with a horizontal gradient in red, a vertical one in green
// and a fixed blue, so that geometry and tone changes both show.
Magick::Image gradientImage(size_t width, size_t height);

// Writers of the fixtures that stand for the kinds of files users bring.
std::string writeExifJpeg(const std::string& path, const std::string& dateTimeOriginal);
std::string writeRgbaPng(const std::string& path);
std::string writeCmykJpegWithIcc(const std::string& path);
std::string write16BitPng(const std::string& path);

// A minimal, well-formed ICC profile blob.
Magick::Blob minimalIccProfile();

void writeTextFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

// Largest difference of any channel, on the 0..255 scale, over two images of
// one size (read back from files or in memory).
double maxChannelDifference(const Magick::Image& a, const Magick::Image& b);

// Runs a shell command and returns its exit status.
int runCommand(const std::string& command);
