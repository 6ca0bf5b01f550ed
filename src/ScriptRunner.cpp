// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptRunner.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include <unistd.h>

#include <Magick++.h>
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#endif
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/textentry.h>

#include "GuiApp.h"
#include "gui/controls/Thumbviewer.h"
#include "gui/queue/InputPanel.h"
#include "gui/jobs/JobPage.h"
#include "gui/jobs/JobPanel.h"
#include "gui/shell/MainFrame.h"
#include "gui/preview/PreviewerPage.h"
#include "gui/run/ProcessDialog.h"
#include "gui/run/ProcessOutputDialog.h"
#include "gui/dialogs/NewWorkspaceDialog.h"
#include "gui/dialogs/Splash.h"
#include "gui/run/Outputter.h"
#include "main/image.h"
#include "main/platform.h"

namespace {

// Drives the running program from a text script: each line becomes one or more steps, a step being
// a condition to wait for and an action to run once it holds. The constructor turns the whole
// script into a queue and starts a timer; each tick looks at the front step only, so steps run
// strictly in the script's order. Message boxes are taken by a hook that draws on the answers
// earlier steps have queued. The helpers above the class find windows, report their places on the
// screen and write files for a test to read. A failure ends the process at once, and so does a
// step that is still waiting after this limit.
const std::chrono::seconds stepLimit(120);

template <class T>
T* findTopLevel()
{
    // A destroyed top-level window stays in the toolkit's list until it is really deleted, so one
    // on its way out is passed over. The first match wins, and null means there is none.
    for (wxWindow* window : wxTopLevelWindows) {
        T* found = dynamic_cast<T*>(window);
        if (found != nullptr && !found->IsBeingDeleted()) {
            return found;
        }
    }
    return nullptr;
}

// Shown by the X server, not only asked for: under a window manager a new
// window is placed and framed before it is mapped, so until then its place
// on the screen is the one it asked for, not where a click will find it.
bool mappedOnScreen(wxWindow* top)
{
    GtkWidget* widget = top->GetHandle();
    GdkWindow* window = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
    // There is no GDK window until the widget is realized, so a window that was only just created
    // counts as not shown.
    if (window == nullptr || !gdk_window_is_visible(window)) {
        return false;
    }
#ifdef GDK_WINDOWING_X11
    // The toolkit counts a window mapped once it has asked for it.
    if (GDK_IS_X11_WINDOW(window)) {
        XWindowAttributes attributes;
        // This asks the server itself. IsViewable also needs every ancestor to be mapped, which
        // includes the frame a window manager puts around the window.
        return XGetWindowAttributes(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), &attributes) != 0 &&
               attributes.map_state == IsViewable;
    }
#endif
    return true;
}

// One line of "where": the window's title, its texts, a place on the screen.
void describe(std::ostream& out, const wxString& title, const std::vector<wxString>& texts, const wxRect& rect)
{
    out << toUtf8(title);
    // Each text is a copy, so cleaning it leaves the caller's list as it was. Tabs part the fields
    // and a newline ends the record, so neither may stay inside a text. Title "Main", texts
    // "[page]" and "Jobs" and a rectangle at 10, 20 of 300 by 40 give four fields, the last being
    // "10 20 300 40".
    for (wxString text : texts) {
        text.Replace("\n", " ");
        text.Replace("\t", " ");
        out << "\t" << toUtf8(text);
    }
    out << "\t" << rect.x << " " << rect.y << " " << rect.width << " " << rect.height << "\n";
}

void describe(std::ostream& out, const wxString& title, const std::vector<wxString>& texts, wxWindow* window)
{
    describe(out, title, texts, window->GetScreenRect());
}

// How far a scrolled window shows its content from the start, and how far
// it can, in pixels: "X Y MAXX MAXY".
wxString scrolledText(wxScrollHelperBase* scrolled, wxWindow* window)
{
    // The content point now at the top left corner is the scroll offset in pixels. With content
    // 1000 high in a client area 400 high, scrolled down by 150 and no wider than its room, the
    // result is "0 150 0 600".
    const wxPoint start = scrolled->CalcUnscrolledPosition(wxPoint(0, 0));
    const wxSize room = window->GetClientSize();
    const wxSize content = window->GetVirtualSize();
    // Content smaller than the window would give a negative range; it counts as 0, nothing to
    // scroll.
    return wxString::Format("%d %d %d %d", start.x, start.y, std::max(0, content.x - room.x),
                            std::max(0, content.y - room.y));
}

// Each cell of a list of rows: "ROW COLUMN" and the text it shows.
void describeCells(std::ostream& out, const wxString& title, wxDataViewListCtrl* list)
{
    for (int row = 0; row < list->GetItemCount(); ++row) {
        const wxDataViewItem item = list->RowToItem(row);
        for (unsigned column = 0; column < list->GetColumnCount(); ++column) {
            wxVariant value;
            list->GetValue(value, static_cast<unsigned>(row), column);
            // The cell's rectangle is relative to the list, while a report holds screen positions,
            // so it is moved before it is written.
            wxRect rect = list->GetItemRect(item, list->GetColumn(column));
            rect.SetPosition(list->ClientToScreen(rect.GetPosition()));
            describe(out, title, {"[cell]", wxString::Format("%d %u %s", row, column, value.MakeString())}, rect);
        }
    }
}

// Every shown window with a text of its own (buttons, captions, tab texts)
// under the top-level window, with its place on the screen: what a test
// clicks with real input; the page each book shows, the value of each text
// field and each tooltip.
void describeLabelled(std::ostream& out, const wxString& title, wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        // A hidden window hides all it holds, so its whole branch is left out. A dialog owned by
        // this window is a top-level window too: "where" visits it by itself and lists its
        // contents under its own title.
        if (!child->IsShown() || child->IsTopLevel()) {
            continue;
        }
        // The checks from here on do not exclude each other: one control can give several lines,
        // for instance a text field with a tooltip gives its value and the tooltip.
        if (auto* book = dynamic_cast<wxBookCtrlBase*>(child); book != nullptr && book->GetSelection() != wxNOT_FOUND) {
            describe(out, title, {"[page]", book->GetPageText(book->GetSelection())}, book);
        }
        if (auto* field = dynamic_cast<wxTextEntry*>(child)) {
            describe(out, title, {"[text]", field->GetValue()}, child);
        }
        if (auto* scrolled = dynamic_cast<wxScrollHelperBase*>(child)) {
            describe(out, title, {"[scrolled]", scrolledText(scrolled, child)}, child);
        }
        if (auto* list = dynamic_cast<wxDataViewListCtrl*>(child)) {
            describeCells(out, title, list);
        }
        if (auto* viewer = dynamic_cast<Thumbviewer*>(child)) {
            for (int i = 0; i < viewer->getItemCount(); ++i) {
                wxRect rect = viewer->getItemRect(i);
                // The item rectangles are relative to the scrolled window inside the viewer, not
                // to the viewer, so that inner window does the conversion.
                rect.SetPosition(viewer->getScrolledWindow()->ClientToScreen(rect.GetPosition()));
                describe(out, title, {"[thumbnail]", wxString::Format("%d", i)}, rect);
            }
        }
        if (!child->GetToolTipText().empty()) {
            describe(out, title, {"[tooltip]", child->GetToolTipText()}, child);
        }
        // Menu codes are stripped so that a test can look for the text as the user reads it:
        // "&Save" is reported as "Save".
        const wxString label = child->GetLabel();
        if (!label.empty()) {
            describe(out, title, {wxStripMenuCodes(label)}, child);
        }
        describeLabelled(out, title, child);
    }
}

// Sends the button's event straight to its handlers, which have run by the time this returns. A
// button that is missing or disabled is passed over without a word, so a step that depends on the
// click checks buttonEnabled in its condition first.
void click(wxWindow* dialog, int id)
{
    wxButton* button = wxDynamicCast(dialog->FindWindow(id), wxButton);
    if (button != nullptr && button->IsEnabled()) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }
}

bool buttonEnabled(wxWindow* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(id);
    return button != nullptr && button->IsEnabled();
}

// What the X server shows in the rectangle: the toolkit's own screen context
// does not see newly painted child windows on GTK 3.
// Writes the file whole or not at all: a test reads it as soon as it is
// there, so it comes into place by a rename once it is written.
bool writeWhole(const std::string& path, const std::function<bool(const std::string& part)>& write)
{
    // The part file lies in the same folder as its target, so the rename stays within one file
    // system and replaces an older file in a single step.
    const std::string part = path + ".part";
    // The rename is tried only after a successful write; when either reports failure the part file
    // is removed and the target is left as it was.
    if (!write(part) || std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        return false;
    }
    return true;
}

bool writeWholeText(const std::string& path, const std::string& text)
{
    return writeWhole(path, [&text](const std::string& part) {
        std::ofstream out(part);
        out << text;
        // Closing flushes what is still buffered, so a full disk shows in the stream's state
        // before that state is returned and the file is renamed.
        out.close();
        return static_cast<bool>(out);
    });
}

// Takes the picture from the root window, so whatever lies over the rectangle is in it too. That
// is why the screenshot command raises the window and waits for the drawing before it calls this.
bool grabScreen(const wxRect& rect, const std::string& path)
{
    try {
        const MagickWork work;
        Magick::Image screen;
        // Magick++ throws warnings as exceptions unless the image is quiet; a mere warning would
        // otherwise lose the picture.
        screen.quiet(true);
        screen.read("x:root");
        screen.crop(Magick::Geometry(static_cast<size_t>(rect.width), static_cast<size_t>(rect.height), rect.x,
                                     rect.y));
        // Cropping keeps the offset within the full screen as page data; this drops it, so that
        // the file holds only the cut-out at its own origin.
        screen.repage();
        // Named by the path's extension, which the part file does not end in.
        screen.magick(toUtf8(wxFileName(fromUtf8(path)).GetExt().Upper()));
        return writeWhole(path, [&screen](const std::string& part) {
            // A failed write throws instead of returning false; the exception passes through
            // writeWhole to the catch below, which turns it into false.
            screen.write(part);
            return true;
        });
    } catch (const std::exception&) {
        return false;
    }
}

// Whether the screen shows the windows as they are: every event the X
// server has sent (the exposure of what a closed window uncovered among them)
// has been taken, and every part still to be drawn is drawn and with the
// server. Until then a report or a picture of the screen would be of a
// picture still changing.
bool drawnOnScreen()
{
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) {
        return true;
    }
    // The sync waits until the server has handled all requests sent so far, so the events they
    // caused have arrived and the check that follows can see them.
    gdk_display_sync(display);
    if (gdk_events_pending()) {
        // The events are not taken here: the main loop does that between ticks, and the condition
        // is tried again on a later one.
        return false;
    }
    for (wxWindow* window : wxTopLevelWindows) {
        GtkWidget* widget = window->GetHandle();
        if (window->IsShown() && !window->IsBeingDeleted() && widget != nullptr && gtk_widget_get_realized(widget)) {
            // What the next frame would do: the sizes asked for, then the drawing.
            gtk_container_check_resize(GTK_CONTAINER(widget));
            window->Update();
        }
    }
    // The drawing above may still be on its way; after this second sync the server has it, and a
    // picture taken now shows it.
    gdk_display_sync(display);
    return true;
}

// The condition of steps that have nothing of their own to wait for. Notify still holds them back
// until input events and deferred calls are done.
bool always()
{
    return true;
}

} // namespace

// The whole script is parsed before the timer starts, so an unknown command or a missing argument
// ends the program before any step has run. The hook is registered before the first tick, so no
// step can raise a message box that goes past it. fail does not return, which is why nothing
// guards the lines after it.
ScriptRunner::ScriptRunner(const std::string& scriptPath) : m_hook(this)
{
    std::ifstream in(scriptPath);
    if (!in) {
        fail(0, "cannot read the script " + scriptPath);
    }
    std::stringstream text;
    text << in.rdbuf();
    parse(text.str());
    m_hook.Register();
    Start(20);
}

// The timer stops first so that no tick comes during the teardown; the hook goes next, as it
// reaches back into this object for its answers.
ScriptRunner::~ScriptRunner()
{
    Stop();
    m_hook.Unregister();
}

void ScriptRunner::parse(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count as well, so the number in an error message is the line's
        // number in the script.
        ++number;
        // A "#" starts a comment anywhere, even inside a word, so no argument can hold one: "set 0
        // colour #fff" is left with three words and fails for too few arguments.
        const size_t comment = line.find('#');
        if (comment != std::string::npos) {
            line.erase(comment);
        }
        std::istringstream in(line);
        std::vector<std::string> words;
        std::string word;
        while (in >> word) {
            words.push_back(word);
        }
        if (words.empty()) {
            continue;
        }
        addCommand(number, words, line);
    }
}

// Looks the window up anew on each call, as windows come and go between steps. The index counts
// the application's current list, so it shifts when an earlier window closes: with A, B and C
// open, index 1 is B, and once A has closed it is C. Null when the index is past the end; most
// steps use the result as it is, so a script puts wait-window before them.
MainFrame* ScriptRunner::frame()
{
    const std::vector<MainFrame*> frames = wxGetApp().getFrames();
    return m_frameIndex < frames.size() ? frames[m_frameIndex] : nullptr;
}

void ScriptRunner::fail(int line, const std::string& message)
{
    std::fprintf(stderr, "script: line %d: %s\n", line, message.c_str());
    std::fflush(stderr);
    _exit(2);
}

// Checks one command and queues its steps; nothing acts on the program here. Number and spelling
// of arguments are judged now, while whatever depends on the program's state, such as whether a
// job exists, is judged when the step runs. The actions outlive this call, so they must hold
// copies of its parameters and locals, never references.
void ScriptRunner::addCommand(int line, const std::vector<std::string>& words, const std::string& text)
{
    const std::string& command = words[0];
    // The words from the given one on, as written (values may hold blanks).
    auto restFrom = [&](size_t index) {
        // Each word is looked for after the end of the one before it, so a repeated word is not
        // matched too early. For "set 0 title Two  words" and index 3 the search ends behind
        // "title" and the result is "Two  words", with both inner blanks kept.
        size_t position = 0;
        for (size_t i = 0; i < index; ++i) {
            position = text.find(words[i], position) + words[i].size();
        }
        const size_t start = text.find_first_not_of(" \t", position);
        if (start == std::string::npos) {
            return std::string();
        }
        const size_t end = text.find_last_not_of(" \t\r");
        return text.substr(start, end - start + 1);
    };
    // The count includes the command itself: need(2) asks for one argument.
    auto need = [&](size_t count) {
        if (words.size() < count) {
            fail(line, "too few arguments for " + command);
        }
    };
    auto add = [&](std::function<bool()> ready, std::function<void()> act) {
        m_steps.push_back({line, std::move(ready), std::move(act)});
    };
    // Called from within steps, not while parsing, because the job may be added by an earlier
    // step. The steps keep a copy of this helper, so it captures the line by value.
    auto jobPage = [this, line](int job) {
        JobPage* page = frame()->getJobsPanel()->getJobPage(job);
        if (page == nullptr) {
            fail(line, "no job " + std::to_string(job));
        }
        return page;
    };
    auto setting = [](JobPanel* panel, const std::string& key, const std::string& value) {
        JobSettings settings;
        settings.add(key, fromUtf8(value));
        panel->setSettings(settings);
    };

    if (command == "wait-window") {
        add([this] {
                MainFrame* window = frame();
                // The splash outlives the creation of the main window for a moment and is
                // destroyed after it; until then the start-up is still under way.
                if (window == nullptr || findTopLevel<Splash>() != nullptr) {
                    return false;
                }
                // A new window may show its start dialog instead of itself, so either one being on
                // the screen is enough.
                wxWindow* start = window->getNewWorkspaceDialog();
                return (window->IsShown() && mappedOnScreen(window)) ||
                       (start != nullptr && start->IsShown() && mappedOnScreen(start));
            },
            [] {});
    } else if (command == "window") {
        need(2);
        const size_t index = std::stoul(words[1]);
        add(always, [this, index, line] {
            // The index is set before the check because frame() reads it.
            m_frameIndex = index;
            if (frame() == nullptr) {
                fail(line, "no window " + std::to_string(index));
            }
        });
    } else if (command == "new-window") {
        // This reuses a window that has neither a workspace file nor unsaved changes, so it opens
        // another only when there is none. The script's current window stays the same; "window"
        // switches to the new one.
        add(always, [] { wxGetApp().getOrCreateMainFrame(); });
    } else if (command == "add-images") {
        need(2);
        wxArrayString paths;
        // Each word is a path of its own, so unlike in the commands that take the rest of the
        // line, a path here cannot hold blanks.
        for (size_t i = 1; i < words.size(); ++i) {
            paths.Add(fromUtf8(words[i]));
        }
        add(always, [this, paths] { frame()->addImages(paths); });
    } else if (command == "add-job") {
        need(2);
        const std::string type = words[1];
        add(always, [this, type, line] {
            if (!frame()->appendJob(findJobType(type), true)) {
                fail(line, "cannot add a job of type " + type);
            }
        });
    } else if (command == "set") {
        need(4);
        const int job = std::stoi(words[1]);
        const std::string key = words[2];
        const std::string value = restFrom(3);
        add(always, [=] { setting(jobPage(job)->getGlobalPanel(), key, value); });
    } else if (command == "override") {
        need(5);
        const int job = std::stoi(words[1]);
        const int image = std::stoi(words[2]);
        const std::string key = words[3];
        const std::string value = restFrom(4);
        add(always, [=] {
            JobPage* page = jobPage(job);
            // The override is switched on first and only then is its panel asked for, which has to
            // exist by that point.
            page->setOverride(image, true);
            JobPanel* panel = page->getImagePanel(image);
            if (panel == nullptr) {
                fail(line, "no override panel for image " + std::to_string(image));
            }
            setting(panel, key, value);
        });
    } else if (command == "select-image") {
        need(2);
        const long image = std::stol(words[1]);
        add(always, [this, image] { frame()->getInputPanel()->listCtrl->Select(image); });
    } else if (command == "menu") {
        need(2);
        const int id = std::stoi(words[1]);
        const int checked = words.size() > 2 ? std::stoi(words[2]) : 0;
        add(always, [this, id, checked, line] {
            MainFrame* window = frame();
            if (!window->isCommandEnabled(id)) {
                fail(line, "the command " + std::to_string(id) + " is disabled");
            }
            // The command runs after this step has returned. If it opens a modal dialog, a direct
            // call would hold the timer's tick until that dialog closed, while it is the following
            // steps that have to work it.
            window->CallAfter([window, id, checked] {
                wxCommandEvent event(wxEVT_MENU, id);
                event.SetEventObject(window);
                event.SetInt(checked);
                window->ProcessWindowEvent(event);
            });
        });
    } else if (command == "answer") {
        need(2);
        const std::string answer = words[1];
        // The user answers in the box itself: it shows, with its own loop.
        const int id = answer == "yes"      ? wxID_YES
                       : answer == "no"     ? wxID_NO
                       : answer == "cancel" ? wxID_CANCEL
                       : answer == "user"   ? wxID_NONE
                                            : wxID_OK;
        // Queues one answer for one later question, so this command stands before the one that
        // raises the question. Words other than those four, also "Yes" with a capital, count as
        // OK.
        add(always, [this, id] { m_answers.push_back(id); });
    } else if (command == "process") {
        // One command becomes a chain of steps, because the run goes through modal dialogs with
        // loops of their own: open the run dialog, start it, wait for its end, close the outputs,
        // close the dialog, wait for the window. The optional two files are written at the start
        // and at the end of the run.
        if (words.size() != 1 && words.size() != 3) {
            fail(line, "process takes no file or two");
        }
        // A benchmark's marks: the click on Process images, and the run's
        // end as its dialog takes it, before the outputs show.
        const std::string pressed = words.size() == 3 ? words[1] : std::string();
        const std::string ended = words.size() == 3 ? words[2] : std::string();
        const auto mark = [this, line](const std::string& path) {
            if (!path.empty() && !writeWholeText(path, "\n")) {
                fail(line, "cannot write " + path);
            }
        };
        add(always, [this, mark, pressed] {
            // The mark is written before the call is queued, so the time it stands for includes
            // the opening of the dialog.
            mark(pressed);
            frame()->CallAfter(&MainFrame::ProcessDialog);
        });
        add([] {
                ProcessDialog* dialog = findTopLevel<ProcessDialog>();
                return dialog != nullptr && dialog->IsShown() && buttonEnabled(dialog, wxID_OK);
            },
            [mark, ended] {
                ProcessDialog* dialog = findTopLevel<ProcessDialog>();
                click(dialog, wxID_OK);
                // The outputter is looked at only after the click, whose handlers have run by
                // then. Skipping the event in the handler lets the others bound to it have it as
                // well.
                if (!ended.empty() && dialog->outputter() != nullptr) {
                    dialog->outputter()->Bind(EVT_OUTPUTTER_FINISHED, [mark, ended](OutputterEvent& event) {
                        mark(ended);
                        event.Skip();
                    });
                }
            });
        // The run is over when its outputter exists and no longer runs; the OK button being
        // enabled again shows that the dialog has taken note of it.
        add([] {
                ProcessDialog* dialog = findTopLevel<ProcessDialog>();
                return dialog != nullptr && dialog->outputter() != nullptr && !dialog->outputter()->isRunning() &&
                       buttonEnabled(dialog, wxID_OK);
            },
            [] {});
        // A run that processed an image shows its outputs, modal over the run dialog.
        add([] {
                ProcessDialog* dialog = findTopLevel<ProcessDialog>();
                return !dialog->hasProcessedImages() ||
                       (dialog->outputDialog() != nullptr && dialog->outputDialog()->IsModal());
            },
            [] {
                if (ProcessOutputDialog* outputs = findTopLevel<ProcessDialog>()->outputDialog()) {
                    outputs->Close();
                }
            });
        // The run dialog is cancelled only once the outputs dialog is gone, since that one is
        // modal over it.
        add([] { return findTopLevel<ProcessDialog>()->outputDialog() == nullptr; },
            [] { click(findTopLevel<ProcessDialog>(), wxID_CANCEL); });
        add([this] { return !frame()->isProcessing(); }, [] {});
    } else if (command == "wait-preview") {
        add(always, [this] { frame()->getPreviewerPanel()->getBook()->SetSelection(1); });
        // Job changes reach the previewer as queued events: none may wait.
        add([this] { return !wxTheApp->HasPendingEvents() && frame()->getPreviewerPanel()->isPreviewCurrent(); },
            [] {});
    } else if (command == "screenshot") {
        need(3);
        const std::string what = words[1];
        const std::string path = restFrom(2);
        if (what != "window" && what != "preview") {
            fail(line, "screenshot of what: " + what);
        }
        // Raising and drawing are a step of their own, so that the main loop can handle the events
        // they cause before the next step waits for the finished drawing and takes the picture.
        add(always, [this] {
            frame()->Raise();
            frame()->Refresh();
            frame()->Update();
        });
        add(drawnOnScreen, [this, what, path, line] {
            wxWindow* window = what == "window" ? static_cast<wxWindow*>(frame())
                                                : frame()->getPreviewerPanel()->getPreviewPage();
            if (!grabScreen(window->GetScreenRect(), path)) {
                fail(line, "cannot take the screenshot " + path);
            }
        });
    } else if (command == "save") {
        need(2);
        const std::string path = restFrom(1);
        add(always, [this, path, line] {
            if (!frame()->saveWorkspaceFile(path, true)) {
                fail(line, "cannot save " + path);
            }
        });
    } else if (command == "dump") {
        need(2);
        const std::string path = restFrom(1);
        add(always, [this, path, line] {
            MainFrame* window = frame();
            std::ostringstream out;
            out << "title: " << toUtf8(window->GetTitle()) << "\n";
            out << "modified: " << (window->isModified() ? 1 : 0) << "\n";
            PreviewerPanel* previewer = window->getPreviewerPanel();
            out << "previewer: enabled " << previewer->isEnabled() << ", final before " << previewer->isFinalBefore()
                << ", final after " << previewer->isFinalAfter() << "\n";
            out << "histogram: " << (window->getHistogramContainer()->IsShown() ? 1 : 0) << "\n";
            InputPanel* queue = window->getInputPanel();
            for (int row = 0; row < queue->getImageCount(); ++row) {
                out << "image: " << toUtf8(queue->getImageFile(row)->GetFullPath())
                    << (queue->listCtrl->IsSelected(row) ? " (selected)" : "") << "\n";
            }
            for (const JobDescription& job : window->getJobsPanel()->describeJobs()) {
                out << "job: " << job.typeId << "\n";
                for (const auto& entry : job.settings) {
                    out << "  " << entry.first << " = " << toUtf8(entry.second) << "\n";
                }
                for (const auto& image : job.overrides) {
                    // Settings can remain stored for an override that is switched off; only active
                    // ones are written, as "image 2: key = value" under their job.
                    if (!image.second.active) {
                        continue;
                    }
                    for (const auto& entry : image.second.settings) {
                        out << "  image " << image.first << ": " << entry.first << " = " << toUtf8(entry.second)
                            << "\n";
                    }
                }
            }
            if (!writeWholeText(path, out.str())) {
                fail(line, "cannot write " + path);
            }
        });
    } else if (command == "wait-recovery") {
        // The file may be there from an earlier write while a new one is under way, so both
        // conditions are needed.
        add([this] { return pathExists(frame()->recoveryFilePath()) && !frame()->isRecoveryWriteRunning(); }, [] {});
    } else if (command == "where") {
        need(2);
        const std::string path = restFrom(1);
        // A test reads the screen by the report: it is written once the screen shows what it tells.
        add(drawnOnScreen, [this, path, line] {
            std::ostringstream out;
            for (wxWindow* window : wxTopLevelWindows) {
                wxTopLevelWindow* top = dynamic_cast<wxTopLevelWindow*>(window);
                if (top != nullptr && top->IsShown() && !top->IsBeingDeleted()) {
                    // Only what lies inside the window is described, each line beginning with the
                    // window's title; a window without children adds no line.
                    describeLabelled(out, top->GetTitle(), top);
                }
            }
            if (!writeWholeText(path, out.str())) {
                fail(line, "cannot write " + path);
            }
        });
    } else if (command == "wait-shown") {
        need(2);
        const wxString title = fromUtf8(restFrom(1));
        // The title has to match in full, case included: waiting for "Save" is not satisfied by
        // "Save as".
        add([title] {
                for (wxWindow* window : wxTopLevelWindows) {
                    wxTopLevelWindow* top = dynamic_cast<wxTopLevelWindow*>(window);
                    if (top != nullptr && top->IsShown() && !top->IsBeingDeleted() && top->GetTitle() == title &&
                        mappedOnScreen(top)) {
                        return true;
                    }
                }
                return false;
            },
            [] {});
    } else if (command == "start-page") {
        need(2);
        const int page = std::stoi(words[1]);
        add(always, [this, page] { frame()->getNewWorkspaceDialog()->getBook()->SetSelection(page); });
    } else if (command == "pid") {
        need(2);
        const std::string path = restFrom(1);
        add(always, [this, path, line] {
            if (!writeWholeText(path, std::to_string(getpid()) + "\n")) {
                fail(line, "cannot write " + path);
            }
        });
    } else if (command == "touch") {
        need(2);
        const std::string path = restFrom(1);
        add(always, [this, path, line] {
            // This replaces the file with a single newline; existing content is not kept.
            if (!writeWholeText(path, "\n")) {
                fail(line, "cannot write " + path);
            }
        });
    } else if (command == "wait-file") {
        need(2);
        const std::string path = restFrom(1);
        // A file that is already there ends the wait at once, so a test removes an old one
        // beforehand.
        add([path] { return pathExists(path); }, [] {});
    } else if (command == "close") {
        add(always, [this] {
            MainFrame* window = frame();
            // The window closes after the tick, as its handlers may ask a question. False lets it
            // refuse; the question takes the next queued answer.
            window->CallAfter([window] { window->Close(false); });
        });
    } else if (command == "exit") {
        add(always, [] { wxGetApp().CallAfter([] { wxGetApp().closeAllFrames(false); }); });
    } else {
        fail(line, "unknown command " + command);
    }
}

// Runs at most one step a tick. An empty queue stops the timer for good, as steps are added only
// while the script is parsed.
void ScriptRunner::Notify()
{
    if (m_steps.empty()) {
        Stop();
        return;
    }
    // The clock starts when a step reaches the front of the queue, so each step has the full limit
    // to itself, however long the earlier ones took.
    if (!m_stepStarted) {
        m_stepStarted = true;
        m_stepStart = std::chrono::steady_clock::now();
    }
    Step& step = m_steps.front();
    // A step waits until the program has taken every input event and every
    // deferred call, so that what it reports or acts on is never a state the
    // program is still leaving (a refused paste goes back in a deferred call).
    const bool settled = !gdk_events_pending() && !(wxTheApp != nullptr && wxTheApp->HasPendingEvents());
    // The condition is not even asked while events are waiting. It may be called on many ticks, so
    // it must bear repetition. The limit is looked at only when the step cannot run: one that
    // becomes ready late still runs.
    if (!settled || !step.ready()) {
        if (std::chrono::steady_clock::now() - m_stepStart > stepLimit) {
            fail(step.line, "the wait did not end");
        }
        return;
    }
    // The step is copied because removing it from the queue destroys the original. It is removed
    // before it acts, so that the queue already stands at the next step whatever the action sets
    // off.
    const Step current = step;
    m_steps.pop_front();
    m_stepStarted = false;
    current.act();
}

// Called before a modal dialog shows. wxID_NONE lets it show as usual; any other value becomes the
// dialog's result without it appearing. Dialogs that are not message boxes always show, and the
// script works them by its steps.
int ScriptRunner::MessageHook::Enter(wxDialog* dialog)
{
    wxMessageDialogBase* box = dynamic_cast<wxMessageDialogBase*>(dialog);
    if (box == nullptr) {
        return wxID_NONE;
    }
    // Each message box is reported on standard error before it is decided how it is answered, so a
    // test can check its text even when no one sees the box.
    std::fprintf(stderr, "message: %s: %s\n", toUtf8(box->GetCaption()).c_str(), toUtf8(box->GetMessage()).c_str());
    std::fflush(stderr);
    std::deque<int>& answers = m_runner->m_answers;
    // A box the user answers in person shows, whatever its buttons.
    if (!answers.empty() && answers.front() == wxID_NONE) {
        answers.pop_front();
        return wxID_NONE;
    }
    // A box with nothing but OK asks nothing: it is dismissed and the queued answers stay for real
    // questions.
    if ((box->GetMessageDialogStyle() & (wxYES_NO | wxCANCEL)) == 0) {
        return wxID_OK;
    }
    // A question the script did not foresee ends the run here, instead of leaving a box open that
    // nobody will answer.
    if (m_runner->m_answers.empty()) {
        m_runner->fail(0, "unexpected question: " + toUtf8(box->GetMessage()));
    }
    const int answer = m_runner->m_answers.front();
    m_runner->m_answers.pop_front();
    return answer;
}
