// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/grayscale.h"

void GrayscaleProcessor::process(Image* image)
{
    precondition(red >= -1.0 && red <= 1.0 && green >= -1.0 && green <= 1.0 && blue >= -1.0 && blue <= 1.0,
                 "red >= -1.0 && red <= 1.0 && green >= -1.0 && green <= 1.0 && blue >= -1.0 && blue <= 1.0");
    m_progress->update(0.0, "Convert to grayscale");
    // Each slider value s weighs its channel s + 1, as a share of the three.
    double weightRed = red + 1.0;
    double weightGreen = green + 1.0;
    double weightBlue = blue + 1.0;
    const double sum = weightRed + weightGreen + weightBlue;
    if (sum != 0.0) {
        weightRed /= sum;
        weightGreen /= sum;
        weightBlue /= sum;
    }
    PixelMap grey = [weightRed, weightGreen, weightBlue](Magick::PixelPacket* pixels, std::size_t count) {
        for (std::size_t x = 0; x < count; ++x) {
            const Magick::Quantum value = static_cast<Magick::Quantum>(
                weightRed * pixels[x].red + weightGreen * pixels[x].green + weightBlue * pixels[x].blue);
            pixels[x].red = value;
            pixels[x].green = value;
            pixels[x].blue = value;
        }
    };
    // Not the library's operation: a palette or CMYK image is mapped
    // channel by channel all the same.
    if (!mapPixels(image, grey)) {
        applyPixelMaps(image->magick(), {grey}, &m_aborted);
    }
    m_progress->update(1.0, std::string());
}
