// Draws the program's GUI pictures into the resources folder at build time.
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "bitmap_generator.h"

std::vector<BitmapGenerator>& bitmapGenerators()
{
    static std::vector<BitmapGenerator> list;
    return list;
}

static void makeDirs(const std::string& path)
{
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        mkdir(path.substr(0, pos).c_str(), 0755);
    }
    mkdir(path.c_str(), 0755);
}

void saveBitmap(Magick::Image& image, const std::string& root, const std::string& relativePath)
{
    const std::string path = root + "/" + relativePath;
    makeDirs(path.substr(0, path.rfind('/')));
    image.matte(true);
    image.depth(8);
    image.write("PNG32:" + path);
}

Magick::Image transparentCanvas(size_t width, size_t height)
{
    Magick::Image image(Magick::Geometry(width, height), Magick::Color("none"));
    image.matte(true);
    return image;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <bitmaps folder>\n", argv[0]);
        return 2;
    }
    Magick::InitializeMagick(argv[0]);
    const std::string root = argv[1];
    makeDirs(root);
    try {
        for (BitmapGenerator generator : bitmapGenerators()) {
            generator(root);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "drawing the bitmaps failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
