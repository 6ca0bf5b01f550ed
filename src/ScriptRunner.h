// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the running program from a file of commands, for the end-to-end
// tests and the start-up benchmark: the file is named by the environment
// variable QUORIN_TEST_SCRIPT. Commands act on the first main window as its
// menus and dialogs would; message boxes are answered from the script and
// reported on standard error. Each command waits until the program has taken
// every input event and deferred call. A command that fails, or whose wait
// does not end within two minutes, ends the program with exit status 2.
//
// Commands, one per line ('#' starts a comment):
//   wait-window                      until a main window (or its start dialog) is on the screen and the
//                                    splash is gone
//   window INDEX                     later commands act on this main window (0-based, in order of creation)
//   new-window                       a window as the application hands out for a new workspace
//   add-images PATH...               queues the images
//   add-job TYPE                     appends a job of the type id, selected
//   set JOB KEY VALUE...             a global setting of job JOB (0-based)
//   override JOB IMAGE KEY VALUE...  the job's setting for one queued image
//   select-image IMAGE               selects a queue row
//   menu ID [CHECKED]                a menu command as a click on its item (check items: 0 or 1)
//   answer yes|no|cancel|ok|user     the answer to the next question (user: the box shows, for real input)
//   process [PRESSED ENDED]          "Process images": starts the run, waits, closes its dialogs;
//                                    writes PRESSED at the click and ENDED as the run's dialog takes its end
//   wait-preview                     shows the preview page and waits until it shows the job list's result
//   screenshot window|preview FILE   the main window or the previewer's page as a PNG, once drawn
//   save FILE                        saves the workspace as FILE
//   dump FILE                        writes the window's title, view settings, queue and jobs as text
//   wait-recovery                    until the window's recovery file is on the disk and no write runs
//   where FILE                       once the screen shows the windows as they are (every event of
//                                    the X server taken, every window laid out and drawn), writes
//                                    every shown labelled window as "TITLE<tab>LABEL<tab>X Y W H" lines,
//                                    each book's page as "TITLE<tab>[page]<tab>PAGE TEXT<tab>X Y W H", each
//                                    text field as "TITLE<tab>[text]<tab>VALUE<tab>X Y W H" and each window's
//                                    tooltip as "TITLE<tab>[tooltip]<tab>TIP<tab>X Y W H", each scrolled
//                                    window as "TITLE<tab>[scrolled]<tab>X Y MAXX MAXY<tab>X Y W H" (the start
//                                    of the content it shows and the farthest it can, in pixels) and each
//                                    cell of a list of rows as "TITLE<tab>[cell]<tab>ROW COLUMN TEXT<tab>X Y W H"
//                                    and each thumbnail as "TITLE<tab>[thumbnail]<tab>INDEX<tab>X Y W H" (line
//                                    breaks and tabs of the texts as blanks)
//   wait-shown TITLE                 until a window with the title is on the screen (mapped by the X
//                                    server, so placed and framed by a window manager)
//   start-page PAGE                  shows a page of the start dialog (0-based)
//   touch FILE / wait-file FILE      synchronisation with the test
//   pid FILE                         writes the process id, for a test that ends the process itself
//   close / exit                     closes the window / exits the program
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <wx/modalhook.h>
#include <wx/timer.h>

class MainFrame;

class ScriptRunner : public wxTimer
{
public:
    explicit ScriptRunner(const std::string& scriptPath);
    ~ScriptRunner() override;

    void Notify() override;

private:
    // Answers message boxes without showing them; other dialogs show.
    class MessageHook : public wxModalDialogHook
    {
    public:
        explicit MessageHook(ScriptRunner* runner) : m_runner(runner) {}

    protected:
        int Enter(wxDialog* dialog) override;
        void Exit(wxDialog*) override {}

    private:
        ScriptRunner* m_runner;
    };

    struct Step
    {
        int line;
        std::function<bool()> ready;
        std::function<void()> act;
    };

    void parse(const std::string& text);
    void addCommand(int line, const std::vector<std::string>& words, const std::string& rest);
    void fail(int line, const std::string& message);
    MainFrame* frame();

    std::deque<Step> m_steps;
    std::deque<int> m_answers;
    MessageHook m_hook;
    std::chrono::steady_clock::time_point m_stepStart;
    bool m_stepStarted = false;
    size_t m_frameIndex = 0;
};
