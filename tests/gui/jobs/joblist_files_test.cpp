// SPDX-License-Identifier: GPL-3.0-or-later
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <wx/sstream.h>

#include "gui/documents/CompressedXml.h"
#include "processors/text_overlay.h"
#include "support/joblist_test_support.h"
#include "support/fixtures.h"
#include "support/run_support.h"

namespace {

// Checks that job lists survive being saved and loaded, both as compressed preset files and as the
// jobs element of a workspace. The helpers write a list to bytes, read bytes back and compare
// descriptions job by job, including overrides and selection. Reading adds the file's output job
// as an ordinary job beside the pinned one, so the tests call ensurePinnedJob afterwards to bring
// the list into its final form. Other tests cover input that must be refused without changing the
// list, the limit on the number of jobs, and failed writes.
std::string bytesOf(const wxMemoryOutputStream& out)
{
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

// A well-formed document in the program's compressed form.
std::string compressedDocument(const char* xml)
{
    // Loading is checked here so that a mistake in a test's own XML fails at this point and is not
    // mistaken for a refused job list.
    wxStringInputStream in(xml);
    wxXmlDocument document;
    EXPECT_TRUE(document.Load(in));
    wxMemoryOutputStream out;
    EXPECT_TRUE(saveCompressedXml(document, out));
    return bytesOf(out);
}

// An index of -1 writes the global settings; an image index writes the settings in effect for that
// image.
std::string written(JobsPanel* jobs, int imageIndex)
{
    wxMemoryOutputStream out;
    EXPECT_TRUE(jobs->writeJobList(out, imageIndex));
    return bytesOf(out);
}

bool readBack(JobsPanel* jobs, const std::string& bytes, bool replace = false)
{
    // The stream reads straight from the string's memory without copying it, so the bytes must
    // outlive the call.
    wxMemoryInputStream in(bytes.data(), bytes.size());
    return jobs->readJobList(in, replace);
}

void expectSameJobs(const std::vector<JobDescription>& actual, const std::vector<JobDescription>& expected)
{
    // The loop indexes both lists, so a difference in length has to stop the comparison here.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].typeId, expected[i].typeId) << i;
        EXPECT_EQ(actual[i].settings, expected[i].settings) << i;
        EXPECT_EQ(actual[i].selected, expected[i].selected) << i;
        ASSERT_EQ(actual[i].overrides.size(), expected[i].overrides.size()) << i;
        // With equal counts, finding each expected image index proves that both sides hold the
        // same set of overrides.
        for (const auto& entry : expected[i].overrides) {
            const auto found = actual[i].overrides.find(entry.first);
            ASSERT_NE(found, actual[i].overrides.end()) << i << " image " << entry.first;
            EXPECT_EQ(found->second.settings, entry.second.settings) << i << " image " << entry.first;
            EXPECT_EQ(found->second.active, entry.second.active) << i << " image " << entry.first;
        }
    }
}

class JobListFilesTest : public JobListTest
{
protected:
    // Brightness/contrast, a resize job and the pinned output job,
    // each with settings of its own.
    void fillJobList()
    {
        startWorkspace();
        ASSERT_TRUE(m_jobs->appendNewJob(brightnessType, false));
        ASSERT_TRUE(m_jobs->appendNewJob(resizeType, false));
        // The job is switched off as well, so the round trip also covers an "enabled" value that
        // differs from the starting state.
        m_jobs->getJobPage(0)->getGlobalPanel()->setSettings(
            makeSettings({{"brightness", "35"}, {"contrast", "-12"}, {"enabled", "0"}}));
        // A label made only of blanks must come back unchanged, although XML readers often drop
        // text that is only white space.
        m_jobs->getJobPage(1)->getGlobalPanel()->setSettings(
            makeSettings({{"width", "640"}, {"keepAspectRatio", "1"}, {"label", "  "}}));
        // The file name carries accented letters, which tests the encoding along the whole way
        // through XML and compression.
        m_jobs->getJobPage(2)->getGlobalPanel()->setSettings(makeSettings(
            {{"type", "PNG"}, {"filename", wxString::FromUTF8("[name]-\xc3\xa9t\xc3\xa9.png")}, {"density", "300"}}));
        pumpEvents();
    }

    // The loop takes out whatever removeAllJobs leaves, such as the pinned job. Clearing the
    // recorded events last lets a test count only what it causes itself.
    void emptyJobList()
    {
        m_jobs->removeAllJobs();
        while (m_jobs->getPageCount() > 0) {
            m_jobs->removeJob(0);
        }
        m_frame->takeEvents();
    }

    // A second workspace window with a queue of the given length.
    std::unique_ptr<JobListFrame, void (*)(JobListFrame*)> otherWindow(int images)
    {
        // The deleter calls Destroy because wxWidgets expects top-level windows to be closed that
        // way and not deleted directly.
        std::unique_ptr<JobListFrame, void (*)(JobListFrame*)> frame(new JobListFrame,
                                                                     [](JobListFrame* f) { f->Destroy(); });
        frame->Show();
        frame->addImages(images);
        pumpEvents();
        return frame;
    }
};

} // namespace

TEST_F(JobListFilesTest, JobListFileRoundTripsEveryJobWithItsSettings)
{
    fillJobList();
    const std::vector<JobDescription> before = m_jobs->describeJobs();
    TempDir folder;
    const std::string path = folder.path() + "/list.qrj";
    ASSERT_TRUE(m_jobs->writeJobListFile(path, -1));
    const std::string bytes = written(m_jobs, -1);

    // The same list is read once from memory and once from disk, so both entry points must give
    // the same result.
    for (bool fromFile : {false, true}) {
        emptyJobList();
        // A fresh pinned job stands in the list before reading, as it would in a new workspace.
        // The three jobs read therefore make four, until the second ensurePinnedJob brings them
        // back to three.
        m_jobs->ensurePinnedJob(outputType);
        m_frame->takeEvents();
        ASSERT_TRUE(fromFile ? m_jobs->readJobListFile(path) : readBack(m_jobs, bytes)) << fromFile;
        // The read output job is appended; pinning hands it the pinned place.
        EXPECT_EQ(types(), (std::vector<JobTypeIndex>{brightnessType, resizeType, outputType, outputType}));
        m_jobs->ensurePinnedJob(outputType);
        std::vector<JobDescription> after = m_jobs->describeJobs();
        // The list had no selection when it was described, so any mark set by reading is removed
        // before comparing.
        for (JobDescription& job : after) {
            job.selected = false;
        }
        expectSameJobs(after, before);
        // The events were cleared after the pinned job was made, so three means one event for each
        // job read and none for the pinning.
        EXPECT_EQ(m_frame->takeEvents()[EVT_JOB_ADDED], 3) << fromFile;
    }
}

TEST_F(JobListFilesTest, JobListFileForAnImageHoldsItsOverrideAsTheGlobalSettings)
{
    m_frame->addImages(4);
    fillJobList();
    JobPage* page = m_jobs->getJobPage(0);
    page->setOverride(3, true);
    page->getImagePanel(3)->setSettings(makeSettings({{"brightness", "-80"}}));

    std::vector<JobDescription> read;
    // The file is parsed into plain descriptions without a panel, which shows what was really
    // written.
    const std::string bytes = written(m_jobs, 3);
    wxMemoryInputStream in(bytes.data(), bytes.size());
    ASSERT_TRUE(readJobList(in, read));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(*read[0].settings.find("brightness"), "-80");
    // The override changed brightness alone. Its contrast is the -12 of the global settings, so an
    // override starts out as a copy of them.
    EXPECT_EQ(*read[0].settings.find("contrast"), "-12");
    // A job without an override for image 3 is written with its global settings.
    EXPECT_EQ(*read[1].settings.find("width"), "640");
    EXPECT_TRUE(read[0].overrides.empty());
}

TEST_F(JobListFilesTest, WorkspaceJobsRoundTripWithOverridesAndSelection)
{
    m_frame->addImages(4);
    fillJobList();
    m_jobs->getJobPage(1)->setOverride(2, true);
    m_jobs->getJobPage(1)->getImagePanel(2)->setSettings(makeSettings({{"width", "800"}}));
    m_jobs->getJobPage(2)->setOverride(0, true);
    m_jobs->getJobPage(2)->getImagePanel(0)->setSettings(makeSettings({{"type", "TIFF"}, {"overwrite", "0"}}));
    // This override is stored but switched off. It must be left out of the XML, while the active
    // ones on the other two jobs are written.
    JobDescription inactive;
    inactive.typeId = "brightnessContrast";
    inactive.overrides[1] = JobOverride{makeSettings({{"brightness", "5"}}), false};
    m_jobs->getJobPage(0)->apply(inactive);
    m_jobs->selectJob(1);
    pumpEvents();

    wxXmlNode element(wxXML_ELEMENT_NODE, "jobs");
    m_jobs->writeJobsXml(&element);
    std::vector<JobDescription> expected = m_jobs->describeJobs();
    // An inactive override is neither used nor written.
    expected[0].overrides.erase(1);

    // The second window gets a queue of the same length, so the image indexes 0 and 2 used by the
    // overrides exist there too.
    auto other = otherWindow(4);
    ASSERT_TRUE(other->jobs()->readJobsXml(&element));
    other->jobs()->ensurePinnedJob(outputType);
    expectSameJobs(other->jobs()->describeJobs(), expected);
    EXPECT_EQ(other->jobs()->getSelectedJob(), 1);
    EXPECT_TRUE(other->jobs()->getJobPage(2)->getImagePanel(0)->isOverride());
}

TEST_F(JobListFilesTest, WorkspaceSelectsTheLastMarkedJobOfAKnownType)
{
    wxXmlNode element(wxXML_ELEMENT_NODE, "jobs");
    const struct
    {
        // Three jobs are marked as selected. The unknown type is skipped together with its mark,
        // so the last valid mark is on brightnessContrast, at index 1 of the three jobs that
        // remain.
        const char* type;
        bool selected;
    } jobs[] = {{"resize", true}, {"brightnessContrast", true}, {"noSuchJob", true}, {"output", false}};
    for (const auto& entry : jobs) {
        wxXmlNode* job = new wxXmlNode(wxXML_ELEMENT_NODE, "job");
        job->AddAttribute("type", entry.type);
        if (entry.selected) {
            job->AddAttribute("selected", "1");
        }
        element.AddChild(job);
    }
    ASSERT_TRUE(m_jobs->readJobsXml(&element));
    EXPECT_EQ(types(), (std::vector<JobTypeIndex>{resizeType, brightnessType, outputType}));
    EXPECT_EQ(m_jobs->getSelectedJob(), 1);
}

TEST_F(JobListFilesTest, AFileThatCannotBeReadChangesNothing)
{
    fillJobList();
    const std::vector<JobDescription> before = m_jobs->describeJobs();
    m_frame->takeEvents();
    // A valid file provides the truncated case: cut in half, it still begins correctly and fails
    // only further on.
    const std::string good = written(m_jobs, -1);
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not compressed", "<?xml version=\"1.0\"?><preset><jobs><job type=\"resize\"/></jobs></preset>"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"workspace root", compressedDocument("<workspace><jobs><job type=\"resize\"/></jobs></workspace>")},
        {"empty jobs", compressedDocument("<preset><jobs/></preset>")},
        {"unknown types only", compressedDocument("<preset><jobs><job type=\"Resize\"/><job/></jobs></preset>")},
    };
    for (const auto& c : cases) {
        // Replacing is tried as well because it must not remove the present jobs until the file
        // has proved readable.
        for (bool replace : {false, true}) {
            EXPECT_FALSE(readBack(m_jobs, c.bytes, replace)) << c.what;
            expectSameJobs(m_jobs->describeJobs(), before);
            EXPECT_TRUE(m_frame->takeEvents().empty()) << c.what;
        }
    }

    TempDir folder;
    EXPECT_FALSE(m_jobs->readJobListFile(folder.path() + "/missing.qrj", true));
    wxXmlNode tooMany(wxXML_ELEMENT_NODE, "jobs");
    // The loop runs up to and including the limit, so the element holds one job too many.
    for (size_t i = 0; i <= maxJobsInFile; ++i) {
        // This constructor attaches the new node to its parent, so no separate AddChild is needed.
        wxXmlNode* job = new wxXmlNode(&tooMany, wxXML_ELEMENT_NODE, "job");
        job->AddAttribute("type", "resize");
    }
    EXPECT_FALSE(m_jobs->readJobsXml(&tooMany));
    expectSameJobs(m_jobs->describeJobs(), before);
}

// Each job read builds its settings panel, whose text field lays its text
// out: a file of a thousand text jobs kept the window busy for two minutes,
// and a few dozen long texts without a break for minutes more.
TEST_F(JobListFilesTest, TheLargestListAFileMayHoldOpensWithItsPagesLaidOutWhenShown)
{
    startWorkspace();
    const std::string longText(60000, 'W');
    // The program's own files end with the output job, which takes the pinned place.
    std::string xml = "<preset><jobs>";
    for (size_t i = 0; i < maxJobsInFile; ++i) {
        // Three kinds of job alternate by the remainder of i: 0 gives output, 1 a text job with
        // the long content and 2 hueSaturation. Index 1 is therefore a text job, which the last
        // check relies on.
        xml += i % 3 == 1 ? "<job type=\"text\"><content>" + longText + "</content></job>"
                          : std::string(i % 3 == 2 ? "<job type=\"hueSaturation\"/>" : "<job type=\"output\"/>");
    }
    xml += "</jobs></preset>";
    ASSERT_TRUE(readBack(m_jobs, compressedDocument(xml.c_str()), true));
    m_jobs->ensurePinnedJob(outputType);
    const int last = static_cast<int>(maxJobsInFile) - 3;
    m_jobs->selectJob(last);
    pumpEvents();
    // The count stays at the limit because the output job at the end of the file takes the pinned
    // place instead of standing beside it.
    EXPECT_EQ(m_jobs->getPageCount(), static_cast<int>(maxJobsInFile));

    // A page read while hidden is laid out once it is shown.
    JobPage* page = m_jobs->getJobPage(last);
    ASSERT_TRUE(page->IsShown());
    ASSERT_NE(page->getShownPanel(), nullptr);
    // A panel that was not laid out would keep a small initial size, so filling more than half the
    // page shows that showing it triggered the layout.
    EXPECT_GT(page->getShownPanel()->GetSize().GetWidth(), page->GetSize().GetWidth() / 2);
    EXPECT_GT(page->getShownPanel()->GetSize().GetHeight(), 100);
    // A text loads cut to what the job draws.
    EXPECT_EQ(*settingsOf(m_jobs->getJobPage(1)->getGlobalPanel()).find("content"),
              wxString(maxTextCharacters, 'W'));
}

// A list holds no more jobs than a file may: what it saves reads back, and
// what would take it beyond is refused whole, saying why.
TEST_F(JobListFilesTest, AListTakesNoMoreJobsThanAFileMayHoldSoThatWhatItSavesReadsBack)
{
    // Created before anything is refused, so that the message boxes are recorded and can be
    // counted below.
    MessageBoxAnswers answers;
    startWorkspace();
    // The pinned output job counts toward the limit, so one job fewer than the limit is appended.
    while (m_jobs->getPageCount() < static_cast<int>(maxJobsInFile)) {
        ASSERT_TRUE(m_jobs->appendNewJob(brightnessType, false));
    }
    EXPECT_TRUE(m_jobs->isFull());
    EXPECT_TRUE(answers.shown().empty());
    const std::vector<JobDescription> full = m_jobs->describeJobs();

    // Adding, adding several, cloning, appending a file: each refused once, nothing changes.
    EXPECT_FALSE(m_jobs->appendNewJob(resizeType, false));
    // Several jobs go in together or not at all: the return value is the number inserted, here 0.
    EXPECT_EQ(m_jobs->insertNewJobs(0, {resizeType, resizeType}, false), 0);
    EXPECT_FALSE(m_jobs->cloneJob(0, false));
    const std::string small = compressedDocument("<preset><jobs><job type=\"resize\"/></jobs></preset>");
    EXPECT_FALSE(readBack(m_jobs, small, false));
    expectSameJobs(m_jobs->describeJobs(), full);
    // Four attempts were refused, and together they leave three boxes with this caption.
    EXPECT_EQ(answers.countWithCaption("Error"), 3u);
    EXPECT_EQ(answers.shown().back().message, wxString::Format("A job list holds at most %d jobs.",
                                                               static_cast<int>(maxJobsInFile)));

    // The full list's file reads back whole, in place of the movable jobs.
    const std::string bytes = written(m_jobs, -1);
    // Replacing a full list with an equally long file works because the file brings its own output
    // job, so the total does not pass the limit.
    ASSERT_TRUE(readBack(m_jobs, bytes, true));
    m_jobs->ensurePinnedJob(outputType);
    expectSameJobs(m_jobs->describeJobs(), full);

    // A file of as many jobs that would keep the pinned one beside them is refused.
    std::string xml = "<preset><jobs>";
    for (size_t i = 0; i < maxJobsInFile; ++i) {
        xml += "<job type=\"resize\"/>";
    }
    xml += "</jobs></preset>";
    // This file has no output job, so the pinned one would stay and make the total one more than
    // the limit.
    EXPECT_FALSE(readBack(m_jobs, compressedDocument(xml.c_str()), true));
    expectSameJobs(m_jobs->describeJobs(), full);
}

TEST_F(JobListFilesTest, ReplacingTakesTheReadJobsInPlaceOfTheMovableOnes)
{
    fillJobList();
    const std::string bytes = written(m_jobs, -1);
    // The extra job is not in the saved bytes, so it must be gone after replacing.
    m_jobs->appendNewJob(resizeType, false);
    ASSERT_TRUE(readBack(m_jobs, bytes, true));
    m_jobs->ensurePinnedJob(outputType);
    EXPECT_EQ(types(), (std::vector<JobTypeIndex>{brightnessType, resizeType, outputType}));
}

TEST_F(JobListFilesTest, FailedWriteOfAFileIsReportedWithItsReason)
{
    fillJobList();
    TempDir folder;
    std::string error;
    // The parent folders do not exist and are not created, so the write fails and the reason comes
    // back through the last argument.
    EXPECT_FALSE(m_jobs->writeJobListFile(folder.path() + "/no/such/folder/list.qrj", -1, &error));
    EXPECT_FALSE(error.empty());
}
