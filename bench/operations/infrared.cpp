// SPDX-License-Identifier: GPL-3.0-or-later
// Infrared cleaning of a film scan with each quality the panel offers. The
// photo becomes a scan first: dust specks and scratches drawn into an
// infrared (alpha) channel, a few hundredths of a second on 24 MP.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "operation_bench.h"
#include "processors/infrared_clean.h"

namespace {

// The cleaner, given a photo without an infrared channel, draws one.
class ScanInfraredClean : public InfraredCleanProcessor
{
public:
    void process(Image* image) override
    {
        Magick::Image& magick = image->magick();
        if (!magick.matte()) {
            addDust(magick, scale());
        }
        InfraredCleanProcessor::process(image);
    }

private:
    // About one speck per 60,000 pixels, 2 to 12 pixels across at full
    // size, and one scratch per 1.2 MP, in the same places at any scale.
    static void addDust(Magick::Image& image, double scale)
    {
        const long width = static_cast<long>(image.columns());
        const long height = static_cast<long>(image.rows());
        const double fullArea = static_cast<double>(width) * height / (scale * scale);
        image.matte(true);
        image.modifyImage();
        Magick::Pixels view(image);
        Magick::PixelPacket* pixels = view.get(0, 0, image.columns(), image.rows());
        uint32_t seed = 12345;
        const auto next = [&seed]() {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) / 16777216.0;
        };
        const auto mark = [&](double cx, double cy, double radius) {
            const long x0 = std::max(0L, static_cast<long>(cx - radius - 1));
            const long x1 = std::min(width - 1, static_cast<long>(cx + radius + 1));
            const long y0 = std::max(0L, static_cast<long>(cy - radius - 1));
            const long y1 = std::min(height - 1, static_cast<long>(cy + radius + 1));
            for (long y = y0; y <= y1; ++y) {
                for (long x = x0; x <= x1; ++x) {
                    const double d = std::hypot(x - cx, y - cy);
                    Magick::PixelPacket& p = pixels[y * width + x];
                    if (d <= radius + 1.0) {
                        const double opacity = d <= radius ? 1.0 : 0.4;
                        p.opacity = std::max<Magick::Quantum>(p.opacity, opacity * 65535.0);
                        p.red *= 1.0 - 0.85 * opacity;
                        p.green *= 1.0 - 0.85 * opacity;
                        p.blue *= 1.0 - 0.85 * opacity;
                    }
                }
            }
        };
        const long specks = static_cast<long>(fullArea / 60000.0);
        for (long i = 0; i < specks; ++i) {
            const double x = next() * width;
            const double y = next() * height;
            mark(x, y, (1.0 + 5.0 * next()) * scale);
        }
        const long scratches = static_cast<long>(fullArea / 1.2e6);
        for (long i = 0; i < scratches; ++i) {
            double x = next() * width;
            double y = next() * height;
            const double angle = next() * 6.283;
            const double length = (100.0 + 300.0 * next()) * scale;
            for (double t = 0; t < length; t += 0.5) {
                mark(x + t * std::cos(angle), y + t * std::sin(angle), 0.8 * scale);
            }
        }
        view.sync();
    }
};

BenchProcessorFactory cleaner(int quality)
{
    return [quality] {
        ScanInfraredClean* processor = new ScanInfraredClean();
        processor->quality = quality;
        return processor;
    };
}

} // namespace

QUORIN_BENCH_OPERATION("infraredClean lite", cleaner(2));
QUORIN_BENCH_OPERATION("infraredClean good", cleaner(3));
QUORIN_BENCH_OPERATION("infraredClean best", cleaner(4));
