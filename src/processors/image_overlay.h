// SPDX-License-Identifier: GPL-3.0-or-later
// The image job: a second image read from a file (a logo or watermark),
// scaled, rotated and made partly transparent, laid over the image at an
// anchor and offset. The prepared overlay is cached; during previews every
// clone uses the cache of the processor it was first cloned from.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "main/processor.h"
#include "processors/support/placement.h"

class ImageProcessor : public Operation<ImageProcessor>, public PlacementFields
{
public:
    std::string filename;
    double scale = 1.0;
    double rotateDegrees = 0.0;
    double opacity = 1.0;

    double weight() const override { return 2.0; }
    void process(Image* image) override;

    // The prepared overlay for the leaf, from the cache or freshly loaded;
    // a load's stages go on the operation's stage.
    Magick::Image overlay(Image* image, ProgressStage& stage);
    // Reads and prepares the overlay.
    Magick::Image loadOverlay(Image* image, ProgressStage& stage);

private:
    // A prepared overlay and the settings it was prepared with.
    struct Cache
    {
        std::mutex mutex;
        std::unique_ptr<Magick::Image> overlay;
        double previewScale = 1.0;
        std::string filename;
        double scale = 0.0;
        double rotation = 0.0;
    };

    // The processor's own cache and, in a clone, the cache of the processor
    // the clones come from. Both are shared-owned, so a preview clone can
    // outlive the job panel's processor without using a cache that is gone.
    class CacheLink
    {
    public:
        CacheLink() : m_own(std::make_shared<Cache>()) {}
        // A copy starts with an empty cache of its own.
        CacheLink(const CacheLink& source)
            : m_own(std::make_shared<Cache>()), m_master(source.m_master ? source.m_master : source.m_own)
        {
        }
        CacheLink& operator=(const CacheLink&) = delete;

        // Previews share the master's cache; a manager run outside a batch
        // keeps its own (a batch's inputs share the run's read instead).
        Cache& select(bool preview) const { return preview && m_master ? *m_master : *m_own; }

    private:
        std::shared_ptr<Cache> m_own;
        std::shared_ptr<Cache> m_master;
    };

    CacheLink m_cache;
};
