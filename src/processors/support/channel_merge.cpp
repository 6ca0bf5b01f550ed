// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/support/channel_merge.h"

#include "main/processor.h"
#include "processors/support/magick_progress_pause.h"

// Copies hue and chroma pixel by pixel between two images converted to HCLp, then converts the
// destination back. The source is read over the destination's width and height, so both should be
// of one size.
void mergeHclChannels(Processor* processor, Magick::Image& source, Magick::Image& destination)
{
    MagickProgressPause pause(processor);
    // Both images are changed below, so each first needs pixel data it shares with no other copy.
    source.modifyImage();
    destination.modifyImage();
    // The library's HCLp holds hue in red, chroma in green and luma in blue.
    source.colorSpace(Magick::HCLpColorspace);
    destination.colorSpace(Magick::HCLpColorspace);
    const size_t width = destination.columns();
    const size_t height = destination.rows();
    {
        Magick::Pixels sourceView(source);
        Magick::Pixels destinationView(destination);
        const Magick::PixelPacket* from = sourceView.getConst(0, 0, width, height);
        Magick::PixelPacket* to = destinationView.get(0, 0, width, height);
        Progress* progress = processor->currentProgress();
        // The pointers run straight through memory, so a group is just a share of the pixels for
        // progress, not a column: 4 x 3 pixels make 4 groups of 3.
        for (size_t group = 0; group < width; ++group) {
            if (progress != nullptr) {
                progress->update(static_cast<double>(group) / static_cast<double>(width), std::string());
            }
            for (size_t k = 0; k < height; ++k, ++from, ++to) {
                to->red = from->red;
                to->green = from->green;
                to->opacity = 0;  // opaque
            }
        }
        // The written pixels must be synced before the colour space conversion reads them.
        destinationView.sync();
    }
    destination.colorSpace(Magick::sRGBColorspace);
}
