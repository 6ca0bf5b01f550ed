// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/auto_orient.h"

#include <cmath>
#include <mutex>
#include <vector>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <wx/log.h>

#include "main/cascades.h"
#include "main/utils.h"

namespace {

constexpr size_t classifierCount = sizeof(kCascadeFiles) / sizeof(kCascadeFiles[0]);

// One classifier of the process-wide list. A classifier keeps working
// buffers of its own during a detection, so one detection at a time uses it.
struct SharedClassifier
{
    cv::CascadeClassifier classifier;
    std::mutex lock;
    bool usable = false;

    bool detect(const cv::Mat& image)
    {
        std::vector<cv::Rect> objects;
        std::lock_guard<std::mutex> hold(lock);
        classifier.detectMultiScale(image, objects, 1.2, 2, cv::CASCADE_DO_CANNY_PRUNING, cv::Size(), cv::Size());
        return !objects.empty();
    }
};

// Never destroyed: a worker still detecting while the program exits must
// not meet a classifier that is gone.
SharedClassifier* const classifiers = new SharedClassifier[classifierCount];
std::once_flag classifiersLoaded;

// A quarter turn clockwise.
cv::Mat turned(const cv::Mat& image)
{
    cv::Mat transposed;
    cv::transpose(image, transposed);
    cv::Mat result;
    cv::flip(transposed, result, 1);
    return result;
}

} // namespace

void AutoOrientProcessor::loadClassifiers()
{
    std::call_once(classifiersLoaded, [] {
        for (size_t i = 0; i < classifierCount; ++i) {
            const CascadeFile& file = kCascadeFiles[i];
            const std::string path = resourcePath(file.name, false);
            SharedClassifier& entry = classifiers[i];
            if (isIntactResource(path, file.sha256)) {
                try {
                    entry.usable = entry.classifier.load(path) && !entry.classifier.empty();
                } catch (const cv::Exception&) {
                    entry.usable = false;
                }
            }
            if (!entry.usable) {
                wxLogWarning("Invalid resource \"%s\": orientation by it is skipped", file.name);
            }
        }
    });
}

void AutoOrientProcessor::process(Image* image)
{
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 0.25, "Orient image automatically");
    Magick::Image& magick = image->magick();

    if (useExifProfile) {
        // The turn follows the orientation the file was read with; the
        // profile of the file stands in for one a job before may have
        // dropped, and the image keeps its own afterwards.
        const Magick::Blob present = magick.exifProfile();
        magick.exifProfile(image->exifProfile());
        magick.autoOrient();
        checkAbort();
        if (present.length() > 0) {
            magick.exifProfile(present);
        }
    }

    int angle = 0;
    bool decided = false;
    if (!isPreview() && (detectFaces || detectBodies || detectSkies)) {
        loadClassifiers();
        const cv::Mat colour = magickToCvMat(magick);
        try {
            cv::Mat grey;
            cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
            stage.update(0.4);
            grey.convertTo(grey, CV_8U, 1, 0);
            stage.update(0.8);
            const int n =
                static_cast<int>(std::floor(std::pow(static_cast<double>(grey.rows) * grey.cols / 1000000.0, 0.75)) +
                                 2);
            cv::resize(grey, grey, cv::Size(), 1.0 / n, 1.0 / n, cv::INTER_LINEAR);
            stage.update(1.0);
            stage.next(0.6);
            decided = detectObjects(grey, m_progress, angle);
            if (!decided) {
                stage.next(0.85);
                decided = detectSky(grey, m_progress, angle);
            }
        } catch (const cv::Exception&) {
            // A copy too small to search: the angle found so far stands.
        }
    }

    if (angle != 0) {
        stage.next(0.95);
        magick.rotate(angle);
        checkAbort();
        stage.next(1.0);
        magick.repage();
    }
    // What the picture shows decided: the pixels stand upright, whatever the
    // camera recorded, and viewers must not turn them again.
    if (decided) {
        magick.orientation(Magick::TopLeftOrientation);
    }
}

bool AutoOrientProcessor::detectObjects(const cv::Mat& grey, Progress* step, int& angle)
{
    std::vector<size_t> chosen;
    if (detectFaces) {
        chosen.insert(chosen.end(), {0, 1});
    }
    if (detectBodies) {
        chosen.insert(chosen.end(), {2, 3, 4});
    }
    if (chosen.empty()) {
        return false;
    }
    angle = 0;
    int attempt = 1;
    const double reports = static_cast<double>(chosen.size()) + 8.0;
    // The first hit decides: smaller scales first, the classifiers in order,
    // then the quarter turns.
    for (const double s : {0.25, 0.5, 0.75, 1.0}) {
        cv::Mat work;
        if (s == 1.0) {
            work = grey.clone();
        } else {
            cv::resize(grey, work, cv::Size(), s, s, cv::INTER_NEAREST);
        }
        for (const size_t index : chosen) {
            SharedClassifier& entry = classifiers[index];
            for (int j = 0; j < 4; ++j) {
                step->update(attempt / reports, std::string());
                ++attempt;
                if (entry.usable && entry.detect(work)) {
                    angle = j * 90;
                    return true;
                }
                work = turned(work);
            }
        }
    }
    step->update(1.0, std::string());
    return false;
}

bool AutoOrientProcessor::detectSky(const cv::Mat& grey, Progress* step, int& angle)
{
    if (!detectSkies) {
        return false;
    }
    step->update(0.0, std::string());
    cv::Mat small;
    cv::resize(grey, small, cv::Size(), 0.25, 0.25, cv::INTER_LINEAR);
    step->update(0.1, std::string());
    const int rows3 = small.rows / 3;
    const int cols3 = small.cols / 3;
    // In the order top, left, bottom, right: the turn that brings each up.
    const cv::Mat regions[] = {
        small(cv::Range(0, rows3), cv::Range::all()),
        small(cv::Range::all(), cv::Range(0, cols3)),
        small(cv::Range(2 * rows3, small.rows), cv::Range::all()),
        small(cv::Range::all(), cv::Range(2 * cols3, small.cols)),
    };
    step->update(0.8, std::string());
    long best = 0;
    int bestIndex = 0;
    for (int i = 0; i < 4; ++i) {
        const cv::Mat& region = regions[i];
        if (region.rows < 1 || region.cols < 1) {
            continue;
        }
        const long mean = static_cast<long>(cv::sum(region)[0]) / (static_cast<long>(region.rows) * region.cols);
        if (mean > best) {
            best = mean;
            bestIndex = i;
        }
    }
    step->update(1.0, std::string());
    angle = bestIndex * 90;
    return true;
}
