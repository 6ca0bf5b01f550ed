// SPDX-License-Identifier: GPL-3.0-or-later
// Jobs that map each pixel by itself (brightness/contrast, levels, negate
// and the like) map it in a loop of our own over the pixel cache: the
// library's call for one such job walks every pixel, and a chain of them
// walks them once each. A pass takes the maps of the jobs next to each other
// and sends each run of pixels through all of them while it is in cache.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <vector>

#include <Magick++.h>

class Image;
class Samples;

// Maps a run of pixels in place, each by itself, giving the library's
// numbers for the operation it stands for. A map that is one function of a
// value, the same for red, green and blue, says so (channel): over 8-bit
// samples it is then a table of 256 values.
class PixelMap
{
public:
    using Run = std::function<void(Magick::PixelPacket* pixels, std::size_t count)>;
    using Channel = std::function<Magick::Quantum(Magick::Quantum)>;

    PixelMap() = default;
    template <class F, class = std::enable_if_t<!std::is_same<std::decay_t<F>, PixelMap>::value>>
    PixelMap(F run) : m_run(std::move(run))
    {
    }
    PixelMap(Run run, Channel channel) : m_run(std::move(run)), m_channel(std::move(channel)) {}

    void operator()(Magick::PixelPacket* pixels, std::size_t count) const { m_run(pixels, count); }
    explicit operator bool() const { return static_cast<bool>(m_run); }
    // Empty where the map is not one function of each value alike.
    const Channel& channel() const { return m_channel; }

private:
    Run m_run;
    Channel m_channel;
};

// Whether our pass gives the library's result for the image: one of red,
// green and blue in pixels of its own. A palette image (which the library
// maps in its palette and keeps so) and CMYK's black are the library's.
bool takesPixelMaps(const Magick::Image& image);

// Sends every pixel of the image through the maps in their order, on the
// library's threads. Stops between rows once the abort flag is set.
void applyPixelMaps(Magick::Image& image, const std::vector<PixelMap>& maps,
                    const std::atomic<bool>* abort = nullptr);

// Sends a run of pixels through the maps in their order, a stretch that
// stays in cache at a time.
void mapRun(Magick::PixelPacket* pixels, std::size_t count, const std::vector<PixelMap>& maps);

// Makes the pixels of an image without any (Image::header) of the samples,
// each sent through the maps.
void fillFromSamples(Magick::Image& header, const Samples& samples, const std::vector<PixelMap>& maps);

// The maps of a chain of jobs, each for the image (leaf) it was given,
// applied together at the chain's end.
class PointPass
{
public:
    void add(Image* image, PixelMap map);
    void apply(const std::atomic<bool>* abort);
    bool empty() const { return m_maps.empty(); }

private:
    std::vector<std::pair<Image*, PixelMap>> m_maps;
};

// Maps of the library's operations, as its calls compute them.
namespace pixel_maps {
// brightnessContrast(brightness, contrast), both in percent.
PixelMap brightnessContrast(double brightness, double contrast);
// level(black, white, gamma): the points and gamma as the call hands them
// on, with the clamp of red, green and blue the library's level ends with.
PixelMap level(double black, double white, double gamma);
// levelize(black, white, 1.0).
PixelMap levelize(double black, double white);
// negate(false).
PixelMap negate();
// solarize(threshold).
PixelMap solarize(double threshold);
} // namespace pixel_maps
