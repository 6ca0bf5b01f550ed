// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/point_pass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "main/image.h"

namespace {

// A run short enough to stay in the first-level cache through every map.
constexpr std::size_t runPixels = 1024;

const double quantumRange = QuantumRange;
const double quantumScale = 1.0 / QuantumRange;

template <class Channel>
PixelMap eachColour(Channel channel)
{
    return PixelMap(
        [channel](Magick::PixelPacket* pixels, std::size_t count) {
            for (std::size_t i = 0; i < count; ++i) {
                pixels[i].red = channel(pixels[i].red);
                pixels[i].green = channel(pixels[i].green);
                pixels[i].blue = channel(pixels[i].blue);
            }
        },
        channel);
}

// The library's clamp after a level; a NaN stays NaN as there.
Magick::Quantum clamped(Magick::Quantum value)
{
    if (value < 0.0f) {
        return 0.0f;
    }
    return value >= static_cast<Magick::Quantum>(quantumRange) ? static_cast<Magick::Quantum>(quantumRange) : value;
}

// Magick++ hands level's numbers on as text with six digits.
double asLevelText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return std::strtod(text, nullptr);
}

} // namespace

bool takesPixelMaps(const Magick::Image& image)
{
    return image.classType() == Magick::DirectClass && image.colorSpace() != Magick::CMYKColorspace;
}

namespace {

// Each row of the image's pixels through row (its pixels, its number), in
// bands on the library's threads; stops between rows once the abort flag
// is set. Pixels that are being made (fresh) are queued, not read.
void eachRow(MagickCore::Image* image, bool fresh, const std::function<void(Magick::PixelPacket*, std::size_t)>& row,
             const std::atomic<bool>* abort)
{
    const std::size_t columns = image->columns;
    const std::size_t rows = image->rows;
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
    MagickCore::CacheView* view = MagickCore::AcquireAuthenticCacheView(image, exception);
    // The whole image at once: for an image in memory this is its own cache.
    Magick::PixelPacket* pixels =
        fresh ? MagickCore::QueueCacheViewAuthenticPixels(view, 0, 0, columns, rows, exception)
              : MagickCore::GetCacheViewAuthenticPixels(view, 0, 0, columns, rows, exception);
    if (pixels == nullptr) {
        MagickCore::DestroyCacheView(view);
        MagickCore::DestroyExceptionInfo(exception);
        throw Magick::ErrorResourceLimit("memory allocation failed");
    }
    const auto band = [&](std::size_t first, std::size_t last) {
        for (std::size_t y = first; y < last; ++y) {
            if (abort != nullptr && *abort) {
                return;
            }
            row(pixels + y * columns, y);
        }
    };
    const std::size_t threads = std::max<std::size_t>(1, std::min<std::size_t>(magickThreads(), rows / 16));
    std::vector<std::thread> others;
    const std::size_t share = (rows + threads - 1) / threads;
    for (std::size_t t = 1; t < threads; ++t) {
        others.emplace_back(band, std::min(rows, t * share), std::min(rows, (t + 1) * share));
    }
    band(0, std::min(rows, share));
    for (std::thread& other : others) {
        other.join();
    }
    MagickCore::SyncCacheViewAuthenticPixels(view, exception);
    MagickCore::DestroyCacheView(view);
    MagickCore::DestroyExceptionInfo(exception);
}

} // namespace

void mapRun(Magick::PixelPacket* pixels, std::size_t count, const std::vector<PixelMap>& maps)
{
    for (std::size_t x = 0; x < count; x += runPixels) {
        const std::size_t run = std::min(runPixels, count - x);
        for (const PixelMap& map : maps) {
            map(pixels + x, run);
        }
    }
}

void applyPixelMaps(Magick::Image& image, const std::vector<PixelMap>& maps, const std::atomic<bool>* abort)
{
    if (maps.empty()) {
        return;
    }
    image.modifyImage();
    image.classType(Magick::DirectClass);
    const std::size_t columns = image.columns();
    eachRow(
        image.image(), false, [&](Magick::PixelPacket* row, std::size_t) { mapRun(row, columns, maps); }, abort);
}

void fillFromSamples(Magick::Image& header, const Samples& samples, const std::vector<PixelMap>& maps)
{
    MagickCore::Image* image = pixelImageOf(header.constImage(), header.columns(), header.rows());
    if (image == nullptr) {
        throw Magick::ErrorResourceLimit("memory allocation failed");
    }
    const std::size_t columns = header.columns();
    eachRow(
        image, true,
        [&](Magick::PixelPacket* row, std::size_t y) {
            for (std::size_t x = 0; x < columns; x += runPixels) {
                const std::size_t run = std::min(runPixels, columns - x);
                fromSamples(samples.row(y) + x * 3, run, row + x);
                for (const PixelMap& map : maps) {
                    map(row + x, run);
                }
            }
        },
        nullptr);
    // Before the header goes, which the copy's first access needed.
    header.replaceImage(image);
}

void PointPass::add(Image* image, PixelMap map)
{
    m_maps.emplace_back(image, std::move(map));
}

void PointPass::apply(const std::atomic<bool>* abort)
{
    // Each image once, with its maps in the order the jobs gave them.
    while (!m_maps.empty()) {
        Image* image = m_maps.front().first;
        std::vector<PixelMap> maps;
        for (auto it = m_maps.begin(); it != m_maps.end();) {
            if (it->first == image) {
                maps.push_back(std::move(it->second));
                it = m_maps.erase(it);
            } else {
                ++it;
            }
        }
        if (image->holdsSamples()) {
            // Mapped where the pixels are made: as they are written, or
            // once something needs them.
            image->mapSamples(std::move(maps));
        } else {
            applyPixelMaps(image->magick(), maps, abort);
        }
    }
}

namespace pixel_maps {

PixelMap brightnessContrast(double brightness, double contrast)
{
    // The library's slope and intercept, applied as its polynomial is: in
    // HDRI the result is not clamped.
    const double slope = std::max(0.0, std::tan(M_PI * (contrast / 100.0 + 1.0) / 4.0));
    const double intercept = brightness / 100.0 + ((100.0 - brightness) / 200.0) * (1.0 - slope);
    return eachColour([slope, intercept](Magick::Quantum value) {
        return static_cast<Magick::Quantum>((slope * quantumScale * value + intercept) * quantumRange);
    });
}

PixelMap level(double black, double white, double gamma)
{
    black = asLevelText(black);
    white = asLevelText(white);
    gamma = asLevelText(gamma);
    // The library's reciprocal, which keeps a near-zero width finite.
    const double width = white - black;
    const double scale = std::fabs(width) < MagickEpsilon ? (width < 0.0 ? -1.0 : 1.0) / MagickEpsilon : 1.0 / width;
    const double exponent = 1.0 / gamma;
    return eachColour([black, scale, exponent](Magick::Quantum value) {
        const double v = scale * (static_cast<double>(value) - black);
        return clamped(static_cast<Magick::Quantum>(quantumRange * (v < 0.0 ? v : std::pow(v, exponent))));
    });
}

PixelMap levelize(double black, double white)
{
    return eachColour([black, white](Magick::Quantum value) {
        return static_cast<Magick::Quantum>((white - black) * (quantumScale * value) + black);
    });
}

PixelMap negate()
{
    return eachColour([](Magick::Quantum value) { return static_cast<Magick::Quantum>(quantumRange - value); });
}

PixelMap solarize(double threshold)
{
    return eachColour([threshold](Magick::Quantum value) {
        return value > threshold ? static_cast<Magick::Quantum>(quantumRange - value) : value;
    });
}

} // namespace pixel_maps
