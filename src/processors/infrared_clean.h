// SPDX-License-Identifier: GPL-3.0-or-later
// Dust and scratch removal for film scans whose infrared channel is the
// alpha channel: the defects the infrared marks are filled from the picture
// around them by the in-painting module, on four tiles at once.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "main/processor.h"

class InfraredCleanProcessor : public Operation<InfraredCleanProcessor>
{
public:
    // Defect threshold, a fraction of the maximum channel value.
    double clip = 0.16;
    // 0 custom (the fields below), 1 simplified lite, 2 lite, 3 good, 4 best;
    // any other value acts as lite.
    int quality = 1;
    bool showMask = false;
    double resize = 1.0;
    int windowRadius = 3;
    int copyRadius = 3;
    int limitSearchRadius = 60;
    int skipNum = 3;
    bool autoLimitSearch = false;
    double homogeneityThreshold = 0.0;
    double similarityThreshold = 0.0;
    double dissimilarityThreshold = 1.0;

    double weight() const override;
    void process(Image* image) override;

    // What a worker thread and the operation's thread share of one tile.
    struct TileWork;

    // The in-painting with the option texts over every tile, as runOnTiles
    // runs a body.
    void fillTiles(std::vector<Magick::Image>& tiles, const std::vector<std::string>& options);

    // What the first in-painting pass works with.
    struct Parameters
    {
        int windowRadius;
        int copyRadius;
        int limitSearchRadius;
        int skipNum;
        bool autoLimitSearch;
        double homogeneity;
        double resize;
    };
    Parameters parameters() const;
    // The option texts of the two in-painting passes.
    std::vector<std::string> firstPassOptions(const Parameters& set) const;
    static std::vector<std::string> secondPassOptions(const Parameters& set);

private:
    // The body over every tile on worker threads, at most four at once;
    // returns when all have finished. A tile whose body failed is the
    // operation's error; an abort is thrown here once all have stopped.
    void runOnTiles(std::vector<Magick::Image>& tiles, const std::function<std::string(TileWork&)>& body);
    // The library's blur on tiles at once, as it would blur the whole image.
    void blurOnTiles(Magick::Image& image, double sigma);
};
