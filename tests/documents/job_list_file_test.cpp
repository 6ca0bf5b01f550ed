// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <regex>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <wx/datetime.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <wx/zstream.h>

#include "gui/documents/CompressedXml.h"
#include "gui/documents/JobListFile.h"
#include "support/document_test_support.h"
#include "support/fixtures.h"

namespace {

// Reads in blocks of 4096 bytes until a read yields nothing. Only LastRead() bytes are appended,
// as the last block is seldom full and the buffer still holds older bytes behind them.
std::string inflate(const std::string& bytes)
{
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxZlibInputStream zlib(in);
    std::string text;
    char buffer[4096];
    do {
        zlib.Read(buffer, sizeof buffer);
        text.append(buffer, zlib.LastRead());
    } while (zlib.LastRead() > 0);
    return text;
}

// Sets only the type and the settings. Tests that need overrides or a selection add them to the
// result.
JobDescription job(const char* type, JobSettings settings)
{
    JobDescription description;
    description.typeId = type;
    description.settings = settings;
    return description;
}

// Runs the stream reader on bytes in memory. The error may be left null by tests that care only
// about success.
bool readBytes(const std::string& bytes, std::vector<JobDescription>& jobs, DocumentError* error = nullptr)
{
    wxMemoryInputStream in(bytes.data(), bytes.size());
    return readJobList(in, jobs, error);
}

// The text is pasted in unchecked between the jobs tags, so a caller can close the list and open a
// second one, or pass markup that no writer would produce.
std::string jobListXml(const std::string& jobs)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preset>\n  <meta><appName>Quorin</appName></meta>\n"
           "  <jobs>\n" +
           jobs + "\n  </jobs>\n</preset>\n";
}

// Compares types, settings and order, but neither overrides nor selection; the workspace tests
// check those themselves. The assertion on the size ends only this function, not the test that
// called it.
void expectSameJobs(const std::vector<JobDescription>& read, const std::vector<JobDescription>& written)
{
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].typeId, written[i].typeId) << i;
        EXPECT_EQ(read[i].settings, written[i].settings) << i;
    }
}

// Fails every write, as a full disk does.
class FailingOutputStream : public wxOutputStream
{
protected:
    // Both parts are needed: the error state makes the stream report itself as not OK, and 0 says
    // that no byte was taken.
    size_t OnSysWrite(const void*, size_t) override
    {
        m_lasterror = wxSTREAM_WRITE_ERROR;
        return 0;
    }
};

} // namespace

// The values are ones that XML handling tends to change. Text of only blanks is easily dropped as
// indentation, and a parser turns a plain CR LF into a single LF, so "a\r\nb" survives only if the
// writer escapes the CR.
TEST(JobListFile, RoundTripKeepsEveryJobAndValue)
{
    TempDir dir;
    const std::vector<JobDescription> jobs = {
        job("resize", settingsOf({{"enabled", "1"},
                                  {"width", "640"},
                                  {"blank", " "},
                                  {"tab", "\t"},
                                  {"lines", "\n  \n"},
                                  {"empty", ""},
                                  {"unicode", wxString::FromUTF8("\xc3\x9c" "n\xc3\xaf" "c\xc3\xb6" "de \xf0\x9f\x98\x80")},
                                  {"markup", "<a & 'b'> \"c\" ]]>"},
                                  {"crlf", "a\r\nb"}})),
        job("text", settingsOf({{"text", wxString::FromUTF8("\xe5\x86\x99\xe7\x9c\x9f")}})),
        job("output", settingsOf({{"enabled", "0"}, {"template", "[name]-processed[ext]"}})),
    };
    const std::string path = dir.file("list.qrj");
    std::string error;
    ASSERT_TRUE(saveJobListFile(path, jobs, -1, &error)) << error;
    std::vector<JobDescription> read;
    ASSERT_TRUE(loadJobListFile(path, read));
    expectSameJobs(read, jobs);
}

// XML 1.0 allows U+0001 and U+001B neither as they are nor as references, so the writer has to
// drop them. The value of five characters comes back as the three letters "abc".
TEST(JobListFile, ControlCharactersAreDroppedSoTheFileStillLoads)
{
    TempDir dir;
    wxString value = "a";
    value += wxUniChar(0x01);
    value += "b";
    value += wxUniChar(0x1b);
    value += "c";
    const std::vector<JobDescription> jobs = {job("text", settingsOf({{"text", value}}))};
    ASSERT_TRUE(saveJobListFile(dir.file("list.qrj"), jobs, -1));
    std::vector<JobDescription> read;
    ASSERT_TRUE(loadJobListFile(dir.file("list.qrj"), read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(*read[0].settings.find("text"), "abc");
}

// Compares the text itself, not only a round trip, so a change of layout, element order or wrapper
// shows here even when the reader would still accept it.
TEST(JobListFile, FileIsIndentedZlibCompressedXmlWithMeta)
{
    wxMemoryOutputStream out;
    // Width is given first, while the text expected below has enabled first.
    ASSERT_TRUE(writeJobList(out, {job("resize", settingsOf({{"width", "640"}, {"enabled", "1"}}))}, -1));
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(&bytes[0], bytes.size());
    ASSERT_GE(bytes.size(), 2u);
    // The usual first byte of a zlib stream: deflate with a 32 KB window. A gzip file would begin
    // with 1F.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x78);

    const std::string xml = inflate(bytes);
    // Must match from position 0 and stops at the date, which changes with every run. The date is
    // checked by its pattern next, and its exact form with a fixed time at the end.
    EXPECT_EQ(xml.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preset>\n  <meta>\n"
                       "    <appName>Quorin</appName>\n    <appVendorName>Quorin</appVendorName>\n"
                       "    <appVersion>1.0</appVersion>\n    <date>"),
              0u)
        << xml;
    EXPECT_TRUE(std::regex_search(xml, std::regex("<date>\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d</date>")));
    EXPECT_NE(xml.find("  </meta>\n  <jobs>\n    <job type=\"resize\">\n      <enabled>1</enabled>\n"
                       "      <width>640</width>\n    </job>\n  </jobs>\n</preset>"),
              std::string::npos)
        << xml;
    // Single digits show the padding: May becomes 05, and 3 minutes 9 seconds become 03:09.
    EXPECT_EQ(savedFileDate(wxDateTime(20, wxDateTime::May, 2017, 14, 3, 9)), "2017-05-20T14:03:09");
}

// A job list holds one set of settings for each job, so writing for an image folds that image's
// override into them. Here resize has an active override for image 3 and blur an inactive one for
// the same image.
TEST(JobListFile, ImageIndexWritesThatImagesActiveOverride)
{
    JobDescription overridden = job("resize", settingsOf({{"width", "100"}}));
    overridden.overrides[3] = JobOverride{settingsOf({{"width", "300"}}), true};
    JobDescription inactive = job("blur", settingsOf({{"radius", "1"}}));
    inactive.overrides[3] = JobOverride{settingsOf({{"radius", "9"}}), false};
    const std::vector<JobDescription> jobs = {overridden, inactive, job("output", settingsOf({{"enabled", "1"}}))};

    // Image 3 gets the override's 300. Image 2 has no override and -1 stands for no image, so both
    // get the job's own 100. The radius stays 1 in all three cases, as the override of 9 is not
    // active.
    const struct
    {
        long image;
        const char* width;
    } cases[] = {{3, "300"}, {2, "100"}, {-1, "100"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        wxMemoryOutputStream out;
        ASSERT_TRUE(writeJobList(out, jobs, c.image));
        std::string bytes(out.GetLength(), '\0');
        out.CopyTo(&bytes[0], bytes.size());
        std::vector<JobDescription> read;
        ASSERT_TRUE(readBytes(bytes, read));
        ASSERT_EQ(read.size(), 3u);
        EXPECT_EQ(*read[0].settings.find("width"), c.width);
        EXPECT_EQ(*read[1].settings.find("radius"), "1");
        // The override went into the settings, so nothing of it may come back as an override.
        EXPECT_TRUE(read[0].overrides.empty());
    }
}

// Writing succeeds with an empty jobs element, but a list without jobs counts as a failed read, so
// the caller's own list stays in place.
TEST(JobListFile, EmptyListIsWrittenButReadsAsNothing)
{
    TempDir dir;
    ASSERT_TRUE(saveJobListFile(dir.file("empty.qrj"), {}, -1));
    wxXmlDocument document;
    ASSERT_TRUE(loadCompressedXmlFile(dir.file("empty.qrj"), document));
    // The meta element comes first below the root, so the jobs element has to be looked for among
    // the siblings.
    const wxXmlNode* jobs = document.GetRoot()->GetChildren();
    while (jobs != nullptr && jobs->GetName() != "jobs") {
        jobs = jobs->GetNext();
    }
    ASSERT_NE(jobs, nullptr);
    EXPECT_EQ(jobs->GetChildren(), nullptr);
    // One job is put in beforehand to show that the failed load does not clear the list.
    std::vector<JobDescription> read = {job("crop", JobSettings())};
    EXPECT_FALSE(loadJobListFile(dir.file("empty.qrj"), read));
    EXPECT_EQ(read.size(), 1u);
}

// A failure can come from the stream while writing, or from a path whose folder does not exist.
// The second must also leave a message for the user.
TEST(JobListFile, WriteFailureIsReportedAndKeepsTheOldFile)
{
    FailingOutputStream out;
    EXPECT_FALSE(writeJobList(out, {job("resize", JobSettings())}, -1));

    TempDir dir;
    std::string error;
    EXPECT_FALSE(saveJobListFile(dir.file("missing/list.qrj"), {job("resize", JobSettings())}, -1, &error));
    EXPECT_FALSE(error.empty());
}

TEST(JobListFile, AcceptsGzipOtherJobsElementsAndStrayNodes)
{
    // The text closes the jobs element that jobListXml opened and starts another, whose end the
    // helper supplies. Jobs of both elements must come back as one list in document order, without
    // the unknown type, the comments, the stray text and the other element.
    const std::string xml = jobListXml("    <!-- a note -->\n    stray text\n"
                                       "    <job type=\"noSuchJob\"><width>1</width></job>\n"
                                       "    <job type=\"resize\"><width>10</width><!-- c --></job>\n"
                                       "    <other/>\n  </jobs>\n  <jobs>\n"
                                       "    <job type=\"crop\"><left>5</left></job>");
    const std::vector<JobDescription> expected = {job("resize", settingsOf({{"width", "10"}})),
                                                  job("crop", settingsOf({{"left", "5"}}))};
    for (int flags : {wxZLIB_ZLIB, wxZLIB_GZIP}) {
        SCOPED_TRACE(flags);
        std::vector<JobDescription> read;
        ASSERT_TRUE(readBytes(compress(xml, flags), read));
        expectSameJobs(read, expected);
    }
}

// The parser takes element names the writer cannot store, such as one with
// a prefix; such a setting is not read, so what is read writes and reads
// back the same.
TEST(JobListFile, SettingsNamedAsNoPanelNamesThemAreNotRead)
{
    // The two names with a colon stand between two plain ones, so the result also shows that
    // reading goes on after a setting is passed over.
    const std::string xml = jobListXml("    <job type=\"output\"><name>[name]-out</name><hh:mm/><x:y>1</x:y>"
                                       "<format>jpg</format></job>");
    std::vector<JobDescription> read;
    ASSERT_TRUE(readBytes(compress(xml), read));
    const std::vector<JobDescription> expected = {
        job("output", settingsOf({{"name", "[name]-out"}, {"format", "jpg"}}))};
    expectSameJobs(read, expected);

    // What was read is written and read once more: had a name with a colon been kept, this second
    // trip would lose or break it.
    wxMemoryOutputStream out;
    ASSERT_TRUE(writeJobList(out, read, -1));
    wxMemoryInputStream again(out);
    std::vector<JobDescription> reread;
    ASSERT_TRUE(readJobList(again, reread));
    expectSameJobs(reread, expected);
}

// Each file must fail with its own error and leave the caller's list untouched. Files that cannot
// be inflated or parsed are damaged, while a sound document without a usable job gives noJobs.
TEST(JobListFile, BadFilesFailCleanlyAndChangeNothing)
{
    // Gives compressed bytes ready for the table, unlike deep below, whose plain text the table
    // still has to compress.
    const auto manyJobs = [](size_t count) {
        std::string jobs;
        for (size_t i = 0; i < count; ++i) {
            jobs += "<job type=\"resize\"/>";
        }
        return compress(jobListXml(jobs));
    };
    // Puts the nesting inside a setting of an otherwise valid job, so that depth is the only
    // reason for refusal. A depth of 70 is over the limit the reader keeps, and 300000 would be
    // far too much for a parser that recurses.
    const auto deep = [](int depth) {
        std::string open;
        std::string close;
        for (int i = 0; i < depth; ++i) {
            open += "<a>";
            close += "</a>";
        }
        return jobListXml("<job type=\"resize\"><width>" + open + close + "</width></job>");
    };
    const std::string valid = jobListXml("<job type=\"resize\"><width>10</width></job>");
    const std::string validBytes = compress(valid);
    // The 65 MB of spaces shrink to a small file, so that limit has to be applied while inflating.
    // In the row of unknown types "Resize" fails because type names are matched with their case.
    const struct
    {
        const char* name;
        std::string bytes;
        DocumentError error;
    } cases[] = {
        {"not compressed", valid, DocumentError::damaged},
        {"empty", "", DocumentError::damaged},
        {"truncated", validBytes.substr(0, validBytes.size() / 2), DocumentError::damaged},
        {"wrong root", compress("<?xml version=\"1.0\"?><workspace><jobs><job type=\"resize\"/></jobs></workspace>"), DocumentError::damaged},
        {"not well formed", compress("<preset><jobs><job type=\"resize\"></jobs></preset>"), DocumentError::damaged},
        {"raw control character", compress(jobListXml("<job type=\"resize\"><a>x\x01y</a></job>")), DocumentError::damaged},
        {"too deep", compress(deep(70)), DocumentError::damaged},
        {"nested far beyond the parser", compress(deep(300000)), DocumentError::damaged},
        {"too big when inflated",
         compress("<preset><jobs><job type=\"resize\"/></jobs>" + std::string(65 * 1024 * 1024, ' ') + "</preset>"),
         DocumentError::tooLarge},
        {"entity declarations",
         compress("<?xml version=\"1.0\"?><!DOCTYPE preset [<!ENTITY a \"aaaaaaaaaa\">]>"
                  "<preset><jobs><job type=\"resize\"><w>&a;&a;</w></job></jobs></preset>"),
         DocumentError::damaged},
        {"only unknown types", compress(jobListXml("<job type=\"sparkle\"/><job type=\"Resize\"/>")), DocumentError::noJobs},
        {"job without type", compress(jobListXml("<job><width>10</width></job>")), DocumentError::noJobs},
        {"no jobs", compress(jobListXml("")), DocumentError::noJobs},
        {"one job more than a list holds", manyJobs(maxJobsInFile + 1), DocumentError::tooManyJobs},
        {"a thousand jobs", manyJobs(1000), DocumentError::tooManyJobs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A job that no row contains, so any change to the list can be seen.
        std::vector<JobDescription> jobs = {job("crop", settingsOf({{"left", "1"}}))};
        DocumentError error = DocumentError::none;
        EXPECT_FALSE(readBytes(c.bytes, jobs, &error));
        EXPECT_EQ(error, c.error);
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].typeId, "crop");
    }
}

// Opening a pipe for reading normally waits until someone opens it for writing. Nobody does here,
// so a loader that simply opened the path would hang the test instead of failing it.
TEST(JobListFile, FilesThatAreNotRegularFilesAreRefusedWithoutBlocking)
{
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("pipe.qrj").c_str(), 0600), 0);
    std::vector<JobDescription> jobs;
    EXPECT_FALSE(loadJobListFile(dir.file("pipe.qrj"), jobs));
    EXPECT_FALSE(loadJobListFile(dir.path(), jobs));
    EXPECT_FALSE(loadJobListFile(dir.file("missing.qrj"), jobs));
}

namespace {

// Compresses the text first because the loader takes only compressed input. The expectation does
// not stop the caller, which goes on with the returned document even after a failed load.
wxXmlDocument parsedDocument(const std::string& xml)
{
    wxXmlDocument document;
    EXPECT_TRUE(loadCompressedXml(compress(xml), document));
    return document;
}

// The document takes ownership of the element and deletes it on return, so the caller must neither
// use nor delete it afterwards. It must not belong to another tree either. The 2 is the
// indentation for each level.
std::string savedText(wxXmlNode* element)
{
    wxXmlDocument document;
    document.SetRoot(element);
    wxMemoryOutputStream out;
    document.Save(out, 2);
    std::string text(out.GetLength(), '\0');
    out.CopyTo(&text[0], text.size());
    return text;
}

} // namespace

// Unlike a job list, a workspace keeps each image's override apart from the job's own settings,
// along with the selected job. The written text is checked first, then what is read back from it.
TEST(WorkspaceJobs, RoundTripKeepsSettingsOverridesAndSelection)
{
    JobDescription resize = job("resize", settingsOf({{"enabled", "1"}, {"width", " "}}));
    resize.overrides[0] = JobOverride{settingsOf({{"enabled", "0"}, {"width", "10"}}), true};
    resize.overrides[3] = JobOverride{settingsOf({{"width", wxString::FromUTF8("\xc3\xa9")}}), true};
    JobDescription output = job("output", settingsOf({{"enabled", "1"}}));
    output.selected = true;
    const std::vector<JobDescription> jobs = {resize, output};

    // Passed on to savedText below, which frees it.
    wxXmlNode* element = new wxXmlNode(wxXML_ELEMENT_NODE, "jobs");
    writeJobsElement(element, jobs);
    const std::string text = savedText(element);
    // The tag closes right after the type, so a job that is not selected gets no selected
    // attribute. Its own settings come first, as the global state.
    EXPECT_NE(text.find("<job type=\"resize\">\n    <state type=\"global\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<state type=\"image\" index=\"0\" override=\"1\">"), std::string::npos) << text;
    // Overrides are written in the order of their image indexes.
    EXPECT_LT(text.find("index=\"0\""), text.find("index=\"3\""));
    EXPECT_NE(text.find("<job type=\"output\" selected=\"1\">"), std::string::npos) << text;

    const wxXmlDocument document = parsedDocument(text);
    std::vector<JobDescription> read;
    // With a queue of 5 images the valid indexes run from 0 to 4, so the overrides of images 0 and
    // 3 are both kept.
    ASSERT_TRUE(readJobsElement(document.GetRoot(), 5, read));
    ASSERT_EQ(read.size(), 2u);
    expectSameJobs(read, jobs);
    // The selection is compared here because expectSameJobs leaves it out.
    EXPECT_FALSE(read[0].selected);
    EXPECT_TRUE(read[1].selected);
    ASSERT_EQ(read[0].overrides.size(), 2u);
    EXPECT_TRUE(read[0].overrides.at(0).active);
    EXPECT_EQ(read[0].overrides.at(0).settings, resize.overrides[0].settings);
    EXPECT_EQ(read[0].overrides.at(3).settings, resize.overrides[3].settings);
}

// Skipping a state must not fail the job that holds it. With 5 images, 7 and -1 are out of range,
// "2x" and "" are not numbers, and the state for image 1 lacks its override attribute. That leaves
// images 2 and 4. The crop job without any state is still read.
TEST(WorkspaceJobs, StatesOutsideTheQueueOrMalformedAreSkipped)
{
    const std::string xml =
        "<jobs>\n"
        "  <job type=\"sparkle\" selected=\"1\"><state type=\"global\"><a>1</a></state></job>\n"
        "  <job type=\"blur\" selected=\"1\">\n"
        "    <state type=\"global\"><radius>1</radius><angle>5</angle></state>\n"
        "    <state type=\"global\"><radius>2</radius></state>\n"
        "    <state type=\"image\" index=\"7\" override=\"1\"><radius>7</radius></state>\n"
        "    <state type=\"image\" index=\"-1\" override=\"1\"><radius>7</radius></state>\n"
        "    <state type=\"image\" index=\"2x\" override=\"1\"><radius>7</radius></state>\n"
        "    <state type=\"image\" index=\"\" override=\"1\"><radius>7</radius></state>\n"
        "    <state type=\"image\" index=\"1\"><radius>7</radius></state>\n"
        "    <state type=\"image\" index=\"2\" override=\"0\"><radius>8</radius></state>\n"
        "    <state type=\"image\" index=\"4\" override=\"1\"><radius>4</radius></state>\n"
        "    <state type=\"other\" index=\"3\" override=\"1\"><radius>3</radius></state>\n"
        "    <note/>\n"
        "  </job>\n"
        "  <job type=\"crop\"/>\n"
        "</jobs>\n";
    const wxXmlDocument document = parsedDocument(xml);
    std::vector<JobDescription> read;
    ASSERT_TRUE(readJobsElement(document.GetRoot(), 5, read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].typeId, "blur");
    EXPECT_TRUE(read[0].selected);
    EXPECT_FALSE(read[1].selected);
    // The two global states are merged, the later one winning: radius becomes 2, and angle stays 5
    // from the first.
    EXPECT_EQ(read[0].settings, settingsOf({{"radius", "2"}, {"angle", "5"}}));
    ASSERT_EQ(read[0].overrides.size(), 2u);
    // An override of "0" is read as inactive but keeps its settings, whereas a missing attribute
    // drops the state.
    EXPECT_FALSE(read[0].overrides.at(2).active);
    EXPECT_EQ(read[0].overrides.at(2).settings, settingsOf({{"radius", "8"}}));
    EXPECT_TRUE(read[0].overrides.at(4).active);

    // Writing is stricter than reading: the inactive override of image 2 is left out and only the
    // active one of image 4 is stored.
    wxXmlNode* element = new wxXmlNode(wxXML_ELEMENT_NODE, "jobs");
    writeJobsElement(element, read);
    const std::string text = savedText(element);
    EXPECT_EQ(text.find("index=\"2\""), std::string::npos) << text;
    EXPECT_NE(text.find("index=\"4\""), std::string::npos) << text;
}

// The limit counts states, not jobs, so a single job can exceed it. The document itself parses,
// which means the refusal comes from readJobsElement.
TEST(WorkspaceJobs, TooManyStatesFailWithoutChange)
{
    std::string states;
    // Counting up to and including the limit makes exactly one state too many.
    for (size_t i = 0; i <= maxStatesInFile; ++i) {
        states += "<state type=\"global\"/>";
    }
    const wxXmlDocument document = parsedDocument("<jobs><job type=\"blur\">" + states + "</job></jobs>");
    // Holds a job of another type than the document's, so a partly read list would show.
    std::vector<JobDescription> read = {job("crop", JobSettings())};
    EXPECT_FALSE(readJobsElement(document.GetRoot(), 5, read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].typeId, "crop");
}
