// SPDX-License-Identifier: GPL-3.0-or-later
// The program's entry: the toolkit runs the application object.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/log.h>
#include <wx/strconv.h>

#include "GuiApp.h"
#include "main/platform.h"

namespace {

// The arguments as the program's texts. A name on Linux is bytes, and the
// program's names are UTF-8 whatever the locale says: the toolkit would
// turn them through the locale, which under C, POSIX or a locale that is
// not installed makes "café" a name that does not exist. Only bytes that
// are no UTF-8 at all are left to the locale.
std::vector<std::wstring> argumentTexts(int argc, char** argv)
{
    std::vector<std::wstring> texts;
    for (int i = 0; i < argc; ++i) {
        const std::string bytes = argv[i];
        wxString text = fromUtf8(bytes);
        if (text.empty() && !bytes.empty()) {
            text = wxString(bytes.c_str(), wxConvLocal);
        }
        texts.push_back(text.ToStdWstring());
    }
    return texts;
}

// --version and --help answer on standard output before the toolkit looks
// for a display, so that a build machine can make a manual page of them.
bool answeredWithoutDisplay(int argc, char** argv, std::vector<wchar_t*>& wide)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            return false;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("quorin %s\n", toUtf8(GuiApp::getVersionString()).c_str());
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            wxCmdLineParser parser(argc, wide.data());
            GuiApp::describeCommandLine(parser);
            std::fputs(toUtf8(parser.GetUsageString()).c_str(), stdout);
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Until the toolkit holds a display its messages can go nowhere else: a
    // box shown without one ends the process by a signal.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    std::vector<std::wstring> texts = argumentTexts(argc, argv);
    std::vector<wchar_t*> wide;
    for (std::wstring& text : texts) {
        wide.push_back(&text[0]);
    }
    wide.push_back(nullptr);
    if (answeredWithoutDisplay(argc, argv, wide)) {
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    wxApp::SetInstance(new GuiApp);
    int count = argc;
    const int status = wxEntry(count, wide.data());
    return GuiApp::showedHelp() ? 0 : status;
}
