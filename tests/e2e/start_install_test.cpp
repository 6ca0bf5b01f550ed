// SPDX-License-Identifier: GPL-3.0-or-later
// The program's start as a user meets it: every way it can fail before its
// first window ends in one line on standard error and a failure status of
// its own, never a signal; and the tree that `cmake --install` puts in a
// folder starts from there, with its desktop entry, file types and icon.
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <Magick++.h>
#include <gtest/gtest.h>

#include "e2e/program_run.h"
#include "main/platform.h"
#include "support/fixtures.h"

namespace {

// Splits at each newline and drops lines with nothing in them, so "a\n\nb\n" gives two lines. A
// line of spaces alone still counts, and so does a last line without its newline.
std::vector<std::string> nonEmptyLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The status the program ended with by itself, not 0: the shell reports a
// death by a signal as 128 plus its number, and the run's timeout as 124.
bool isOwnFailure(int status)
{
    // 1 passes, and so does 193. 0, 124 and the range 129 to 192 do not: an abort, signal 6, comes
    // back as 134 and is refused. A negative status is refused too.
    return status > 0 && status != 124 && !(status > 128 && status <= 128 + 64);
}

// The run ended with a failure of its own and the one line, which holds the text.
void expectOneLineFailure(const ProgramRun& run, const std::string& text, const std::string& what)
{
    // Only expected, so that a wrong status still lets the lines below be checked and both faults
    // show in one run.
    EXPECT_TRUE(isOwnFailure(run.status)) << what << ": status " << run.status;
    const std::vector<std::string> lines = nonEmptyLines(run.errors);
    // Asserted, because lines[0] below needs a line to be there. The assertion returns from this
    // helper alone, so a caller's loop goes on with its next case.
    ASSERT_EQ(lines.size(), 1u) << what << ":\n" << run.errors;
    // The text may stand anywhere in the line, so whatever the program or a library puts before it
    // does not matter.
    EXPECT_NE(lines[0].find(text), std::string::npos) << what << ": " << lines[0];
}

} // namespace

TEST(ProgramStart, EachFailureBeforeTheFirstWindowIsOneLineOnStandardErrorAndAStatusOfItsOwn)
{
    // The paths a case needs are known only once its own folder exists, hence functions instead of
    // plain strings. A null prepare or environment is skipped by the loop, but says is called for
    // every case and must be set.
    const struct
    {
        const char* what;
        std::function<void(const TempDir&)> prepare;
        std::function<std::string(const TempDir&)> environment;
        std::function<std::string(const TempDir&)> says;
        // Cases that leave this out start the program without arguments; only the unknown option
        // gives one.
        const char* arguments = "";
    } cases[] = {
        {"no display", nullptr, [](const TempDir&) { return std::string("DISPLAY='' WAYLAND_DISPLAY=''"); },
         [](const TempDir&) { return std::string("Unable to initialize GTK+, is DISPLAY set properly?"); }},
        {"no resources", [](const TempDir& dir) { makeDirs(dir.file("empty"), 0700); },
         [](const TempDir& dir) { return "QUORIN_RESOURCES='" + dir.file("empty") + "'"; },
         [](const TempDir& dir) { return "Invalid resource: no magick/policy.xml: no resources folder at " + dir.file("empty"); }},
        {"a damaged configuration file",
         [](const TempDir& dir) { writeTextFile(programConfigPath(dir), "[Web]\nBaseUrl=http://127.0.0.1:9/\n[Recent\n"); },
         nullptr,
         [](const TempDir& dir) { return "The configuration file " + programConfigPath(dir) + " cannot be read"; }},
        {"a folder in place of the configuration file",
         [](const TempDir& dir) {
             // The result of the removal is not looked at: if no file stands there, the folder can
             // be made at that path all the same.
             const std::string config = programConfigPath(dir);
             std::remove(config.c_str());
             makeDirs(config, 0700);
         },
         nullptr,
         [](const TempDir& dir) { return "The configuration file " + programConfigPath(dir) + " cannot be read"; }},
        {"a damaged image library policy",
         [](const TempDir& dir) {
             // The damage is done to a copy, so the build's own resources stay whole for the other
             // tests. The assertion leaves only this lambda; the loop still runs the program
             // afterwards.
             ASSERT_EQ(runCommand("cp -r '" + executableDir() + "/bitmaps' '" + executableDir() + "/misc' '" +
                                  executableDir() + "/joblists' '" + executableDir() + "/magick' '" +
                                  dir.path() + "/'"),
                       0);
             const std::string policy = readFile(dir.file("magick/policy.xml"));
             // The first half of the file is kept: it is present but cut short, which must be told
             // apart from the missing file of the "no resources" case.
             writeTextFile(dir.file("magick/policy.xml"), policy.substr(0, policy.size() / 2));
         },
         [](const TempDir& dir) { return "QUORIN_RESOURCES='" + dir.path() + "'"; },
         [](const TempDir& dir) { return "Invalid resource: " + dir.file("magick/policy.xml") + " is not the file installed"; }},
        {"an option it does not know", nullptr, nullptr,
         [](const TempDir&) { return std::string("Unknown long option 'photos'"); }, "--photos"},
    };
    for (const auto& c : cases) {
        // A new folder for each case keeps one case's broken configuration or resources from
        // reaching the next.
        TempDir dir;
        if (c.prepare) {
            c.prepare(dir);
        }
        // A program that does start would reach its window, exit with 0 and so fail the check for
        // a failure of its own, instead of leaving the test waiting.
        const ProgramRun run =
            runProgram(dir, "start", "wait-window\nexit\n", c.arguments, c.environment ? c.environment(dir) : std::string());
        expectOneLineFailure(run, c.says(dir), c.what);
    }
}

TEST(ProgramStart, HelpAndVersionAnswerOnStandardOutputWithoutADisplay)
{
    // The newline after "quorin 1.0" pins the end of the version: "quorin 1.0.1" would not match.
    const struct
    {
        const char* option;
        const char* says;
    } cases[] = {
        {"--help", "Usage: quorin [-h] [--version] [input file...]"},
        {"-h", "Usage: quorin [-h] [--version] [input file...]"},
        {"--version", "quorin 1.0\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string out = dir.file("out");
        const std::string errors = dir.file("errors");
        // The two empty display variables come last, so they win over the same ones set earlier.
        // Each stream has its own file, to show which one the answer went to.
        const int status = runCommand(programEnvironment(dir) + " DISPLAY='' WAYLAND_DISPLAY='' '" + programPath() +
                                      "' " + c.option + " > '" + out + "' 2> '" + errors + "'");
        EXPECT_EQ(status, 0) << c.option << ": " << readFile(errors);
        // Position 0 means the output begins with the text; more may follow it, but a message
        // printed first fails the case.
        EXPECT_EQ(readFile(out).find(c.says), 0u) << c.option << ": " << readFile(out);
        EXPECT_EQ(readFile(errors), "") << c.option;
    }
}

TEST(Installed, TheInstalledTreeStartsFromItsFolderWithItsDesktopEntryTypesAndIcon)
{
    TempDir dir;
    const std::string prefix = dir.file("prefix");
    const std::string share = prefix + "/share";
    const std::string log = dir.file("install.log");
    // Asserted, since everything below reads the tree this makes.
    ASSERT_EQ(runCommand("cmake --install '" + normalizePath(executableDir() + "/..") + "' --prefix '" + prefix +
                         "' > '" + log + "' 2>&1"),
              0)
        << readFile(log);

    const std::string entry = share + "/applications/quorin.desktop";
    EXPECT_EQ(runCommand("desktop-file-validate '" + entry + "' > '" + log + "' 2>&1"), 0);
    // Each command overwrites the log, so it holds the validator's words alone. A mere warning
    // fails here even when the status is 0.
    EXPECT_EQ(readFile(log), "");
    // What a distribution ships beside it: the software centre's metadata
    // that its validator takes, the manual page and the licences.
    EXPECT_EQ(runCommand("appstreamcli validate --no-net '" + share + "/metainfo/example.quorin.Quorin.metainfo.xml' > '" +
                         log + "' 2>&1"),
              0)
        << readFile(log);
    EXPECT_NE(readFile(share + "/man/man1/quorin.1").find(".SH NAME"), std::string::npos);
    EXPECT_TRUE(isRegularFile(share + "/doc/quorin/LICENSE"));
    EXPECT_NE(readFile(share + "/doc/quorin/THIRD-PARTY.md").find("haarcascade_frontalface_alt.xml"), std::string::npos);
    const std::string entryText = readFile(entry);
    for (const char* type : {"image/jpeg", "image/png", "image/tiff", "application/x-quorin-workspace",
                             "application/x-quorin-joblist"}) {
        // The semicolon closes an entry of the type list, so a longer type that begins the same
        // way is not taken for this one.
        EXPECT_NE(entryText.find(std::string(type) + ";"), std::string::npos) << type;
    }
    // The install told the type database of the program's own files.
    const std::string globs = readFile(share + "/mime/globs2");
    // The search starts at the type, leaving out the weight before it in the line. The "cs" at the
    // end marks the pattern as case-sensitive.
    EXPECT_NE(globs.find("application/x-quorin-workspace:*.qrs:cs"), std::string::npos) << globs;
    EXPECT_NE(globs.find("application/x-quorin-joblist:*.qrj:cs"), std::string::npos) << globs;
    for (const size_t size : {16, 32, 48, 256}) {
        const std::string side = std::to_string(size);
        Magick::Image icon;
        // Ping reads the picture's attributes without decoding its pixels, and the size is all
        // that is compared.
        icon.ping(share + "/icons/hicolor/" + side + "x" + side + "/apps/quorin.png");
        EXPECT_EQ(icon.size(), Magick::Geometry(size, size)) << side;
    }

    const std::string program = prefix + "/bin/quorin";
    // The complete tree has to start first; otherwise the failure after the splash is removed
    // could have another cause.
    const ProgramRun run = runProgramAt(program, dir, "installed", "wait-window\nexit\n", "");
    EXPECT_EQ(run.status, 0) << run.errors;
    // What it shows comes from the installed tree, not from the build.
    ASSERT_EQ(std::remove((share + "/quorin/bitmaps/splash.png").c_str()), 0);
    // The message must name the installed folder, so a program that took the build's pictures
    // instead would start, or name another place, and fail.
    const ProgramRun without = runProgramAt(program, dir, "without-splash", "wait-window\nexit\n", "");
    expectOneLineFailure(without, "Invalid resource: no bitmaps/splash.png in " + share + "/quorin",
                         "the installed tree without its splash");
}

TEST(Resources, TwoBuildsUnderOneSourceDateGiveTheSameFiles)
{
    TempDir dir;
    const std::string tools = normalizePath(executableDir() + "/../tools");
    const std::string policy = normalizePath(executableDir() + "/magick");
    for (const char* build : {"first", "second"}) {
        const std::string out = dir.file(build);
        // The log lies beside the build's folder, not in it, so the comparison below does not meet
        // it.
        const std::string log = dir.file(std::string(build) + ".log");
        // Each tool gets the source date through its own env, which reaches only the command it
        // starts. The second tool runs only if the first succeeded, and appends to the log so that
        // both can be read after a failure.
        ASSERT_EQ(runCommand("env SOURCE_DATE_EPOCH=1700000000 MAGICK_CONFIGURE_PATH='" + policy + "' '" + tools +
                             "/quorin-make-bitmaps' '" + out + "/bitmaps' '" + out + "/icons' > '" + log +
                             "' 2>&1 && env SOURCE_DATE_EPOCH=1700000000 '" + tools + "/quorin-make-joblists' '" + out +
                             "/joblists' >> '" + log + "' 2>&1"),
                  0)
            << readFile(log);
        // The builds are a second apart at least, as the clock's time
        // chunks would tell.
        runCommand("sleep 1.1");
    }
    const std::string differences = dir.file("differences");
    // Diff ends with 0 only when both trees hold the same names with the same bytes; a file
    // present on one side alone counts as a difference.
    EXPECT_EQ(runCommand("diff -r -q '" + dir.file("first") + "' '" + dir.file("second") + "' > '" + differences +
                         "' 2>&1"),
              0)
        << readFile(differences);
    // Two empty folders would compare as equal, so one known file from each tool shows that
    // something was built.
    EXPECT_TRUE(isRegularFile(dir.file("first/joblists/blank.qrj")));
    EXPECT_TRUE(isRegularFile(dir.file("first/bitmaps/splash.png")));
}
