// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdio>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <wx/zstream.h>

#include "gui/documents/CompressedXml.h"
#include "gui/documents/JobListFile.h"
#include "support/fixtures.h"

namespace {

// Compresses at level 9, so that even text close to the inflate cap becomes a small file.
std::string deflated(const std::string& text)
{
    wxMemoryOutputStream out;
    {
        // Closing writes out the last compressed bytes. The memory stream is complete only after
        // that, so its length is taken outside this block.
        wxZlibOutputStream zlib(out, 9, wxZLIB_ZLIB);
        zlib.Write(text.data(), text.size());
        zlib.Close();
    }
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

// Reserves the full length first, as some callers build many megabytes from pieces of a few bytes.
std::string repeated(const std::string& piece, size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

std::string preset(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preset>" + body + "</preset>";
}

// Numbers the names, since XML refuses an element with the same attribute twice: a count of 2
// gives a0 and a1. The values are empty, so the nodes are counted without any text being added.
std::string attributes(size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += " a" + std::to_string(i) + "=\"\"";
    }
    return text;
}

} // namespace

// Cases named "within" must load and those named "over" must not, with each case aimed at one
// limit. A refused document must leave the caller's tree as it was.
TEST(DocumentLimits, TreesOverTheParseLimitsAreRefusedWhole)
{
    // The longest single text that still loads; one more letter is refused.
    const std::string run(maxXmlTextRun, 'x');
    struct Case
    {
        const char* name;
        std::string xml;
        bool loads;
    };
    // Integer division rounds down, so one run more than maxXmlTextBytes / maxXmlTextRun is sure
    // to pass the total. Line breaks cost more than letters: maxXmlTextRun letters load, yet as
    // many line breaks do not. "fifteen letters" and its line break make 16 characters, hence the
    // division by 16.
    const Case cases[] = {
        {"elements within", preset(repeated("<a/>", maxXmlNodes - 10)), true},
        {"elements over", preset(repeated("<a/>", maxXmlNodes)), false},
        {"attributes over", preset("<a" + attributes(maxXmlNodes) + "/>"), false},
        {"whitespace texts over", preset(repeated("<a>\n  </a>", maxXmlNodes / 2)), false},
        {"text within", preset(repeated("<a>" + run + "</a>", maxXmlTextBytes / maxXmlTextRun / 2)), true},
        {"text over", preset(repeated("<a>" + run + "</a>", maxXmlTextBytes / maxXmlTextRun + 1)), false},
        {"attribute values over", preset(repeated("<a b=\"" + run + "\"/>", maxXmlTextBytes / maxXmlTextRun + 1)),
         false},
        {"one text over", preset("<a>" + run + "x</a>"), false},
        {"one attribute value over", preset("<a b=\"" + run + "x\"/>"), false},
        {"one text of lines within", preset("<a>" + repeated("fifteen letters\n", maxXmlTextRun / 16) + "</a>"),
         true},
        {"one text of line breaks over", preset("<a>" + repeated("\n", maxXmlTextRun) + "</a>"), false},
        // Each line or reference is appended to all the text before it.
        {"many texts in many lines", preset(repeated("<a>" + repeated("x\n", maxXmlTextRun / 2) + "</a>", 64)),
         false},
        {"many texts of many references", preset(repeated("<a>" + repeated("&amp;", maxXmlTextRun / 5) + "</a>", 128)),
         false},
    };
    for (const Case& c : cases) {
        wxXmlDocument document;
        // A root to recognise afterwards: it must still be there after a refusal and be replaced
        // after a success. The document owns the node.
        document.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, "before"));
        EXPECT_EQ(loadCompressedXml(deflated(c.xml), document), c.loads) << c.name;
        ASSERT_NE(document.GetRoot(), nullptr);
        EXPECT_EQ(document.GetRoot()->GetName(), c.loads ? "preset" : "before") << c.name;
    }
}

TEST(DocumentLimits, NoFileUnderTheInflateCapCostsMoreThanAFewHundredMegabytes)
{
    // Each of these inflates to nearly the cap; parsed as a whole they took
    // 0.9 to 2.7 GB. A child process reads each: its peak memory beyond what
    // it shares with this process is the read's.
    const std::string job = "<job type=\"brightnessContrast\"><brightness>1</brightness></job>";
    // The 100 bytes left free cover the wrapping: the declaration, its line break and the preset
    // tags take 56, and the a element of the last file 7 more.
    const std::string files[] = {
        deflated(preset(repeated("<a/>", (maxInflatedXmlBytes - 100) / 4))),
        deflated(preset(repeated(job, (maxInflatedXmlBytes - 100) / job.size()))),
        deflated(preset("<a>" + std::string(maxInflatedXmlBytes - 100, 'x') + "</a>")),
    };
    for (const std::string& bytes : files) {
        // Taken anew before each fork, because the child starts out with this process's pages and
        // they count in its peak.
        const long residentKb = residentKilobytes();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::vector<JobDescription> jobs;
            wxMemoryInputStream in(bytes.data(), bytes.size());
            // Leaves without running the exit handlers or flushing the buffers copied from the
            // test process. The status is 0 when the reader refused the file, as it should.
            _exit(readJobList(in, jobs) ? 1 : 0);
        }
        int status = 0;
        rusage usage{};
        ASSERT_EQ(wait4(child, &status, 0, &usage), child);
        // A child ended by a signal, as in a crash, has no exit status to judge.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "a file over the limits was read";
        // Both figures are in kilobytes, so the bound is 512 MB.
        EXPECT_LT(usage.ru_maxrss - residentKb, 512L * 1024) << "peak KB of one read";
    }
}
