// The templates of the start dialog, read from the job lists installed with
// the program into a job list as a new workspace opens them: on a photo and
// on its negative, the run of each template's chain writes what its preview
// shows. "Enhance Negatives (Color)" once showed a teal positive and wrote a
// solid red one.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/dialogs/NewWorkspaceDialog.h"
#include "support/joblist_test_support.h"
#include "support/pixel_test_support.h"
#include "support/preview_agreement.h"

namespace {

class TemplatePreviewAgreement : public JobListTest
{
};

} // namespace

TEST_F(TemplatePreviewAgreement, EveryInstalledTemplateWritesWhatItsPreviewShows)
{
    const std::vector<std::string> templates = NewWorkspaceDialog::builtInTemplatePaths();
    ASSERT_FALSE(templates.empty());
    const AgreementPhotos& photos = agreementPhotos();
    for (const std::string& path : templates) {
        ASSERT_TRUE(m_jobs->readJobListFile(path, true)) << path;
        const std::vector<Processor*> chain = m_jobs->collectProcessors(-1);
        for (const std::string& photo : {photos.photo, photos.negative}) {
            SCOPED_TRACE(path + " on " + photo);
            // The template's output job writes beside its input.
            TempDir dir;
            const std::string input = dir.file("photo.png");
            ASSERT_TRUE(std::filesystem::copy_file(photo, input));
            const PreviewAndRun both = previewAndRun(input, chain);
            EXPECT_LE(sizeDeparture(both.run, both.shown), 2.0);
            EXPECT_LE(meanColourDifference(both.run.averaged, both.shown), 3.0);
        }
    }
}
