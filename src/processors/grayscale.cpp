// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/grayscale.h"

#include "processors/support/writable_pixels.h"

void GrayscaleProcessor::process(Image* image)
{
    precondition(red >= -1.0 && red <= 1.0 && green >= -1.0 && green <= 1.0 && blue >= -1.0 && blue <= 1.0,
                 "red >= -1.0 && red <= 1.0 && green >= -1.0 && green <= 1.0 && blue >= -1.0 && blue <= 1.0");
    m_progress->update(0.0, "Convert to grayscale");
    Magick::Image& magick = image->magick();
    makePixelsWritable(magick);
    const size_t columns = magick.columns();
    const size_t rows = magick.rows();
    Magick::Pixels view(magick);
    m_progress->update(0.05, std::string());
    Magick::PixelPacket* pixels = view.get(0, 0, columns, rows);
    m_progress->update(0.1, std::string());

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

    Progress rowProgress(m_progress, 1.0, std::string());
    for (size_t y = 0; y < rows; ++y) {
        rowProgress.update(static_cast<double>(y) / static_cast<double>(rows), std::string());
        Magick::PixelPacket* row = pixels + y * columns;
        for (size_t x = 0; x < columns; ++x) {
            const Magick::Quantum grey = static_cast<Magick::Quantum>(
                weightRed * row[x].red + weightGreen * row[x].green + weightBlue * row[x].blue);
            row[x].red = grey;
            row[x].green = grey;
            row[x].blue = grey;
        }
    }
    view.sync();
    m_progress->update(1.0, std::string());
}
