// The build draws the program's pictures with these helpers. Each
// make_bitmaps_*.cpp file registers one generator for its group of pictures.
#pragma once

#include <string>
#include <vector>

#include <Magick++.h>

typedef void (*BitmapGenerator)(const std::string& bitmapsRoot);

std::vector<BitmapGenerator>& bitmapGenerators();

struct RegisterBitmapGenerator
{
    explicit RegisterBitmapGenerator(BitmapGenerator generator) { bitmapGenerators().push_back(generator); }
};

// Writes the image as a PNG under the root (relative path with folders,
// created as needed), with an alpha channel.
void saveBitmap(Magick::Image& image, const std::string& root, const std::string& relativePath);

// A transparent canvas of the given size.
Magick::Image transparentCanvas(size_t width, size_t height);
