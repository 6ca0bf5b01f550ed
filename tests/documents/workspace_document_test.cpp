// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <wx/datetime.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <wx/zstream.h>

#include "gui/documents/CompressedXml.h"
#include "gui/documents/WorkspaceDocument.h"
#include "support/document_test_support.h"
#include "support/fixtures.h"

namespace {

// A workspace of three images, the second selected, and two jobs: a
// brightness job with an override for the second image (and an inactive one
// for the third), and the selected output job.
WorkspaceDocument tripWorkspace()
{
    WorkspaceDocument document;
    document.path = "/photos/trip.qrs";
    // The third name mixes two-byte UTF-8 letters with "&", "<" and ">", which XML must escape, so
    // a round trip shows that names survive saving.
    document.images = {{"/photos/a.png", false},
                       {"/photos/b.png", true},
                       {"/photos/" + std::string("\xc3\xa9t\xc3\xa9 & <1>;2.png"), false}};
    JobDescription brightness;
    brightness.typeId = "brightnessContrast";
    brightness.settings = settingsOf({{"brightness", "25"}, {"contrast", "0"}, {"enabled", "1"}});
    // The keys are zero-based positions in images, so 1 means /photos/b.png.
    brightness.overrides[1] = JobOverride{settingsOf({{"brightness", "-40"}, {"contrast", "0"}}), true};
    brightness.overrides[2] = JobOverride{settingsOf({{"brightness", "90"}}), false};
    JobDescription output;
    output.typeId = "output";
    output.settings = settingsOf({{"folder", "/photos/out"}, {"template", "[name]-processed[ext]"}});
    output.selected = true;
    document.jobs = {brightness, output};
    return document;
}

std::string savedXml(const WorkspaceDocument& document, const wxDateTime& time)
{
    // Goes through write() and an uncompressed save, so tests can compare plain text. The caller
    // passes the time, which makes the date in the output predictable; the 2 is the indentation
    // step.
    wxXmlDocument xml;
    document.write(xml, time);
    wxMemoryOutputStream out;
    EXPECT_TRUE(xml.Save(out, 2));
    // The string gets its full size first, because CopyTo fills an existing buffer and does not
    // grow it.
    std::string text(out.GetLength(), '\0');
    out.CopyTo(&text[0], text.size());
    return text;
}

void expectSameWorkspace(const WorkspaceDocument& read, const WorkspaceDocument& expected)
{
    EXPECT_EQ(read.path, expected.path);
    EXPECT_EQ(read.images, expected.images);
    // A failed ASSERT leaves this helper but not the calling test. The sizes must match before the
    // loop indexes both lists.
    ASSERT_EQ(read.jobs.size(), expected.jobs.size());
    for (size_t i = 0; i < read.jobs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.jobs[i].typeId, expected.jobs[i].typeId);
        EXPECT_EQ(read.jobs[i].settings, expected.jobs[i].settings);
        EXPECT_EQ(read.jobs[i].selected, expected.jobs[i].selected);
        // Equal sizes, together with each expected key being found below, mean that read has no
        // extra overrides either.
        ASSERT_EQ(read.jobs[i].overrides.size(), expected.jobs[i].overrides.size());
        for (const auto& entry : expected.jobs[i].overrides) {
            ASSERT_EQ(read.jobs[i].overrides.count(entry.first), 1u) << entry.first;
            EXPECT_EQ(read.jobs[i].overrides.at(entry.first).active, entry.second.active);
            EXPECT_EQ(read.jobs[i].overrides.at(entry.first).settings, entry.second.settings);
        }
    }
}

} // namespace

TEST(WorkspaceDocument, SavedFileLoadsBackWithQueueJobsOverridesAndSelection)
{
    TempDir dir;
    const WorkspaceDocument saved = tripWorkspace();
    const std::string file = dir.file("trip.qrs");
    std::string error;
    ASSERT_TRUE(saved.save(file, &error)) << error;

    WorkspaceDocument read;
    // Stale values show that load() replaces the contents instead of adding to them.
    read.path = "stale";
    read.images = {{"/stale.png", true}};
    ASSERT_TRUE(read.load(file));
    // An inactive override is not stored.
    WorkspaceDocument expected = saved;
    expected.jobs[0].overrides.erase(2);
    expectSameWorkspace(read, expected);

    // The file records the workspace's path, not where it was written.
    WorkspaceDocument elsewhere = saved;
    elsewhere.path.clear();
    ASSERT_TRUE(elsewhere.save(dir.file("copy.qrs")));
    // read still holds the path from the first load, so an empty path afterwards shows that load()
    // resets it.
    ASSERT_TRUE(read.load(dir.file("copy.qrs")));
    EXPECT_EQ(read.path, "");
}

TEST(WorkspaceDocument, FileHoldsMetaPathFirstThenImagesAndJobs)
{
    WorkspaceDocument document = tripWorkspace();
    const std::string text = savedXml(document, wxDateTime(20, wxDateTime::May, 2017, 14, 3, 9));
    // Requiring position 0 pins the whole beginning of the file: declaration, element order,
    // indentation and the fixed date. basePath is the path's folder, and an image that is not
    // selected gets no selected attribute.
    EXPECT_EQ(text.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<workspace>\n  <meta>\n"
                        "    <path>/photos/trip.qrs</path>\n    <basePath>/photos</basePath>\n"
                        "    <date>2017-05-20T14:03:09</date>\n    <appVersion>1.0</appVersion>\n"
                        "    <appVendorName>Quorin</appVendorName>\n    <appName>Quorin</appName>\n  </meta>\n"
                        "  <images>\n    <image path=\"/photos/a.png\"/>\n"
                        "    <image path=\"/photos/b.png\" selected=\"1\"/>\n"),
              0u)
        << text;
    EXPECT_NE(text.find("</images>\n  <jobs>\n    <job type=\"brightnessContrast\">"), std::string::npos) << text;

    // An empty queue is an empty element; a workspace never saved has no path.
    document.images.clear();
    document.path.clear();
    const std::string empty = savedXml(document, wxDateTime::Now());
    EXPECT_NE(empty.find("</meta>\n  <images/>\n  <jobs>"), std::string::npos) << empty;
    // Looks for "/photos/trip" and not "/photos", because the output job still stores the folder
    // "/photos/out".
    EXPECT_EQ(empty.find("/photos/trip"), std::string::npos) << empty;
}

// The cases fix how tolerant read() is. The position of meta does not matter, the first path,
// images and jobs elements win, and unknown elements are passed over. Element names are
// case-sensitive, so "Image" is ignored, and an image whose path is missing or empty is dropped.
// An empty selected attribute still selects, while "0" does not. A job of an unknown type is left
// out without failing the load.
TEST(WorkspaceDocument, ReadsWhatItNeedsAndSkipsTheRest)
{
    const struct
    {
        const char* name;
        std::string xml;
        std::vector<WorkspaceImage> images;
        std::vector<std::string> jobTypes;
        std::string path;
    } cases[] = {
        {"no meta, images or jobs", "<workspace/>", {}, {}, ""},
        {"meta after the others, with other elements",
         "<workspace><jobs><job type=\"crop\"/></jobs><images><image path=\"/a.png\"/></images>"
         "<meta><appName>x</appName><path>/w.qrs</path><path>/second.qrs</path></meta><other/></workspace>",
         {{"/a.png", false}},
         {"crop"},
         "/w.qrs"},
        {"only the first images and jobs",
         "<workspace><images><image path=\"/a.png\"/></images><images><image path=\"/b.png\"/></images>"
         "<jobs><job type=\"crop\"/></jobs><jobs><job type=\"blur\"/></jobs></workspace>",
         {{"/a.png", false}},
         {"crop"},
         ""},
        {"images without a path or of other names",
         "<workspace><images>\n  text\n  <image/><Image path=\"/x.png\"/><image path=\"\" selected=\"1\"/>"
         "<image path=\"/a.png\" selected=\"\"/><!-- note --><image path=\"/b.png\" selected=\"0\"/>"
         "</images></workspace>",
         {{"/a.png", true}, {"/b.png", false}},
         {},
         ""},
        {"jobs of unknown types",
         "<workspace><jobs><job type=\"sparkle\"/><job type=\"output\"/></jobs></workspace>",
         {},
         {"output"},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxXmlDocument xml;
        // read() takes a parsed document, so the XML is compressed and parsed in memory, with no
        // file needed.
        ASSERT_TRUE(loadCompressedXml(compress(c.xml), xml));
        WorkspaceDocument read;
        // Each case starts from stale values, so the ones without a path or images also show that
        // read() clears what it does not find.
        read.path = "stale";
        read.images = {{"/stale.png", true}};
        ASSERT_TRUE(read.read(xml));
        EXPECT_EQ(read.images, c.images);
        std::vector<std::string> types;
        // Only the type ids are compared here, which keeps the table short; settings and overrides
        // have tests of their own.
        for (const JobDescription& job : read.jobs) {
            types.push_back(job.typeId);
        }
        EXPECT_EQ(types, c.jobTypes);
        EXPECT_EQ(read.path, c.path);
    }
}

// With two images the valid indexes are 0 and 1. The state with index 1 is kept, the one with
// index 2 points past the queue and is dropped, and the job itself stays.
TEST(WorkspaceDocument, OverridesOfImagesOutsideItsQueueAreDropped)
{
    const std::string xml = "<workspace><images><image path=\"/a.png\"/><image path=\"/b.png\"/></images><jobs>"
                            "<job type=\"blur\"><state type=\"global\"><radius>1</radius></state>"
                            "<state type=\"image\" index=\"1\" override=\"1\"><radius>2</radius></state>"
                            "<state type=\"image\" index=\"2\" override=\"1\"><radius>3</radius></state>"
                            "</job></jobs></workspace>";
    wxXmlDocument parsed;
    ASSERT_TRUE(loadCompressedXml(compress(xml), parsed));
    WorkspaceDocument read;
    ASSERT_TRUE(read.read(parsed));
    // Stops here if the job is missing, since the next lines index into the list.
    ASSERT_EQ(read.jobs.size(), 1u);
    ASSERT_EQ(read.jobs[0].overrides.size(), 1u);
    EXPECT_EQ(read.jobs[0].overrides.at(1).settings, settingsOf({{"radius", "2"}}));
}

TEST(WorkspaceDocument, FilesThatCannotBeReadChangeNothing)
{
    TempDir dir;
    std::string manyJobs;
    // Running up to and including the limit gives maxJobsInFile + 1 jobs, the smallest number that
    // must be refused.
    for (size_t i = 0; i <= maxJobsInFile; ++i) {
        manyJobs += "<job type=\"crop\"/>";
    }
    std::string manyStates;
    // One state over the limit as well, all placed in a single job below.
    for (size_t i = 0; i <= maxStatesInFile; ++i) {
        manyStates += "<state type=\"global\"/>";
    }
    // A workspace that would load if compressed, so the first case fails for the missing
    // compression alone and the truncated one for the cut after 12 bytes.
    const std::string valid = "<workspace><images><image path=\"/a.png\"/></images></workspace>";
    const struct
    {
        const char* name;
        std::string bytes;
        DocumentError error;
    } cases[] = {
        {"not compressed", valid, DocumentError::damaged},
        {"not XML", compress("not a workspace"), DocumentError::damaged},
        {"truncated", compress(valid).substr(0, 12), DocumentError::damaged},
        {"a job list", compress("<preset><jobs><job type=\"crop\"/></jobs></preset>"), DocumentError::damaged},
        {"root of another name", compress("<Workspace><images><image path=\"/a.png\"/></images></Workspace>"), DocumentError::damaged},
        {"too many jobs", compress("<workspace><jobs>" + manyJobs + "</jobs></workspace>"), DocumentError::tooManyJobs},
        {"too many states", compress("<workspace><jobs><job type=\"blur\">" + manyStates + "</job></jobs></workspace>"),
         DocumentError::tooManyStates},
    };
    // The expected errors separate damage from size: a wrong root element, even one differing only
    // in letter case, counts as damaged, while too many jobs or states have errors of their own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("bad.qrs");
        writeTextFile(file, c.bytes);
        // The document starts out full, so a load that cleared or partly filled it before failing
        // would show up in the comparison below.
        WorkspaceDocument document = tripWorkspace();
        DocumentError error = DocumentError::none;
        EXPECT_FALSE(document.load(file, &error));
        EXPECT_EQ(error, c.error);
        expectSameWorkspace(document, tripWorkspace());
    }
    WorkspaceDocument document;
    // The error argument may be left out, as here.
    EXPECT_FALSE(document.load(dir.file("missing.qrs")));
    // Opening a pipe for reading normally blocks until a writer appears, and none does here.
    // load() must refuse it without waiting, or the test would hang.
    ASSERT_EQ(mkfifo(dir.file("pipe.qrs").c_str(), 0600), 0);
    EXPECT_FALSE(document.load(dir.file("pipe.qrs")));
}
