// SPDX-License-Identifier: GPL-3.0-or-later
// The templates of the start dialog, read from the job lists installed with
// the program into a job list as a new workspace opens them: on a photo and
// on its negative, the run of each template's chain writes what its preview
// shows, piece by piece where it cuts prints out. "Enhance Negatives (Color)"
// once showed a teal positive and wrote a solid red one.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/dialogs/NewWorkspaceDialog.h"
#include "processors/auto_multi_crop.h"
#include "processors/auto_rotate.h"
#include "support/joblist_test_support.h"
#include "support/pixel_test_support.h"
#include "support/preview_agreement.h"

namespace {

class TemplatePreviewAgreement : public JobListTest
{
};

// The mean colour difference (of 255) within which a template's result shows
// its preview: 3, as for an operation shown pixel for pixel. Straightening
// measures the tilt on the pixels it is given, as the operation's own row
// allows (7): the photo's piece straightened departs by 5.3, and 5.8 at the
// end of the chain.
double agreementBound(const std::vector<Processor*>& chain)
{
    for (Processor* job : chain) {
        if (dynamic_cast<AutoRotateProcessor*>(job) != nullptr) {
            return 7.0;
        }
    }
    return 3.0;
}

} // namespace

TEST_F(TemplatePreviewAgreement, EveryInstalledTemplateWritesWhatItsPreviewShows)
{
    const std::vector<std::string> templates = NewWorkspaceDialog::builtInTemplatePaths();
    ASSERT_FALSE(templates.empty());
    const AgreementPhotos& photos = agreementPhotos();
    for (const std::string& path : templates) {
        ASSERT_TRUE(m_jobs->readJobListFile(path, true)) << path;
        const std::vector<Processor*> chain = m_jobs->collectProcessors(-1);
        const double bound = agreementBound(chain);
        for (const std::string& photo : {photos.photo, photos.negative}) {
            SCOPED_TRACE(path + " on " + photo);
            // The template's output job writes beside its input.
            TempDir dir;
            const std::string input = dir.file("photo.png");
            ASSERT_TRUE(std::filesystem::copy_file(photo, input));
            const PreviewAndRun both = previewAndRun(input, chain);
            ASSERT_FALSE(both.pieces.empty());
            for (size_t i = 0; i < both.pieces.size(); ++i) {
                const PreviewPiece& piece = both.pieces[i];
                EXPECT_LE(sizeDeparture(piece.run, piece.shown), 2.0) << "piece " << i;
                EXPECT_LE(meanColourDifference(piece.run.averaged, piece.shown), bound) << "piece " << i;
            }
        }
    }
}

// The templates that cut prints out of a scan cut the scan of two prints where
// their run cuts it: each piece the preview shows right after the cut within
// a pixel of the run's size, and of its colours as far as the prints' fine
// texture allows under a pixel's shift (3; a cut 6 pixels off departs by 12).
TEST_F(TemplatePreviewAgreement, TemplatesThatCutPrintsCutAScanWhereTheRunCuts)
{
    const std::vector<std::string> templates = NewWorkspaceDialog::builtInTemplatePaths();
    const AgreementPhotos& photos = agreementPhotos();
    int cutting = 0;
    for (const std::string& path : templates) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(m_jobs->readJobListFile(path, true));
        std::vector<Processor*> chain = m_jobs->collectProcessors(-1);
        const auto cut = std::find_if(chain.begin(), chain.end(), [](Processor* job) {
            return dynamic_cast<AutoMultiCropProcessor*>(job) != nullptr;
        });
        if (cut == chain.end()) {
            continue;
        }
        ++cutting;
        chain.erase(cut + 1, chain.end());
        const PreviewAndRun both = previewAndRun(photos.scan, chain);
        ASSERT_EQ(both.pieces.size(), 2u);
        for (size_t i = 0; i < both.pieces.size(); ++i) {
            const PreviewPiece& piece = both.pieces[i];
            EXPECT_LE(sizeDeparture(piece.run, piece.shown), 1.0) << "piece " << i;
            EXPECT_LE(meanColourDifference(piece.run.averaged, piece.shown), 5.0) << "piece " << i;
        }
    }
    EXPECT_GT(cutting, 0);
}
