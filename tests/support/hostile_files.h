// Broken and hostile image files, written by the tests themselves: headers
// declaring huge sizes or more pixels than the file can hold, files cut
// short, empty files, text named as an image, a FIFO, a symbolic link loop
// and a folder named like an image. Every path that reads an image must take
// each of them without crashing or blocking.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

struct HostileFile
{
    std::string path;
    // What a run shows for it: "Error: Unable to read image",
    // "Error: Image too large (W x H)" or "Error: File too small for an image
    // of W x H".
    std::string runText;
    // A regular file that exists (the delete job must leave it in place).
    bool isFile = true;
};

// A small good file of the format (png, gif, tif or jpg) with the size its
// header declares replaced; the pixel data stays that of the small image.
std::string writeHugeDeclaration(const std::string& path, const std::string& format, uint32_t columns,
                                 uint32_t rows);

// A valid PNG of columns x rows black pixels, one bit each: a few tens of
// kilobytes that would take gigabytes once read.
std::string writeDecompressionBomb(const std::string& path, uint32_t columns, uint32_t rows);

// A valid PNG of columns x rows pixels of one colour, 8 bits a channel: a
// real image of any size, compressed as far as deflate goes.
std::string writeFlatPng(const std::string& path, uint32_t columns, uint32_t rows);

// A small good PNG (64 x 48) that carries one more chunk before its pixels:
// "zTXt" a comment, "iCCP" a colour profile, whose compressed content
// inflates to inflatedBytes (a kilobyte of file for each megabyte).
std::string writeMetadataBomb(const std::string& path, const std::string& chunk, uint64_t inflatedBytes);

// The whole corpus in the folder, each file with the text a run must show.
std::vector<HostileFile> writeHostileFiles(const std::string& folder);

// A file that keeps growing while the object lives, up to a bound: the first
// half of a JPEG, then zeros appended in small pieces.
class GrowingFile
{
public:
    GrowingFile(const std::string& path, size_t maxBytes);
    ~GrowingFile();
    GrowingFile(const GrowingFile&) = delete;
    GrowingFile& operator=(const GrowingFile&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    std::atomic<bool> m_stop{false};
    std::thread m_writer;
};

// What a piece of work cost, run in a child process of its own: its time,
// its peak memory and the text it returned. A child that runs past the
// deadline is killed.
struct ChildCost
{
    bool finished = false;
    double seconds = 0.0;
    long peakKb = 0;
    // What the child shared with this process when it began (this process's
    // resident memory): peakKb - sharedKb is the work's own.
    long sharedKb = 0;
    std::string text;
};
ChildCost costInChild(const std::function<std::string()>& work, int deadlineSeconds);
