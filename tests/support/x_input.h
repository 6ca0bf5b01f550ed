// SPDX-License-Identifier: GPL-3.0-or-later
// Real input for the program under test: a connection of the test's own to
// its X server, which finds the program's windows by their titles and acts
// on them as a user does: pointer clicks and keys through the XTest
// extension (the server treats them as hardware input, so grabs and modal
// loops see them), and the close box through the message a window manager
// sends when its close button is clicked (under a window manager, through
// the window manager itself). WindowManager runs one on the test's server.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

struct _XDisplay;

class XInput
{
public:
    struct Rect
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // Opens $DISPLAY; ok() tells whether that worked and XTest is there.
    XInput();
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;
    bool ok() const { return m_display != nullptr; }

    // The shown top-level window with exactly this title, waited for, or 0
    // when none appeared within the limit.
    unsigned long waitForWindow(const std::string& title,
                                std::chrono::milliseconds limit = std::chrono::seconds(60));
    // The same for the first window whose title begins with the text.
    unsigned long waitForWindowTitledFrom(const std::string& start,
                                          std::chrono::milliseconds limit = std::chrono::seconds(60));
    // Waits until no shown top-level window has the title; false when one
    // still has it at the limit.
    bool waitUntilGone(const std::string& title, std::chrono::milliseconds limit = std::chrono::seconds(60));
    // The titles of every shown top-level window.
    std::vector<std::string> shownTitles();
    // The window's place on the screen (0 sizes when it has gone); under a
    // window manager, without the frame it adds.
    Rect geometry(unsigned long window);
    // The window the window is a dialog of (WM_TRANSIENT_FOR), 0 for none.
    unsigned long transientFor(unsigned long window);
    // Whether a window manager runs on the server.
    bool windowManagerRuns();

    // A click at the point of the screen, after moving the pointer there: of
    // the left button, or of another (3: the right one).
    void click(int x, int y, unsigned int button = 1);
    // A left click at the point inside the window.
    void clickIn(unsigned long window, int x, int y);
    // Gives the window the keyboard (there is no window manager to do it)
    // and presses the keys, such as "Return", "Escape", "ctrl+Return", "alt+F4".
    void key(unsigned long window, const std::string& keys);
    // Gives the window the keyboard and types the text, key by key, with
    // Shift where a character needs it (ASCII only).
    void type(unsigned long window, const std::string& text);
    // Moves the pointer to the point of the screen, without a click.
    void pointTo(int x, int y);
    // Turns the wheel over the point of the screen, after moving the pointer
    // there: by the clicks, away from the user (up) for negative ones, or
    // sideways (left for negative) as a tilted wheel or a touchpad does.
    void wheel(int x, int y, int clicks, bool sideways = false);
    // Waits until a window of the kind (the end of its _NET_WM_WINDOW_TYPE:
    // "TOOLTIP", "POPUP_MENU") is shown, or with `shown` false until none is;
    // false when that still does not hold at the limit.
    bool waitForKind(const std::string& kind, bool shown = true,
                     std::chrono::milliseconds limit = std::chrono::seconds(60));
    // What the window manager sends when the user clicks the close box;
    // under a window manager, asked of it as a pager asks it.
    void closeBox(unsigned long window);
    // Puts the window's top left corner at the point of the screen, as a
    // drag of its title bar would (under a window manager, asked of it as a
    // pager asks it), and waits until it stands there; false when it does
    // not at the limit.
    bool move(unsigned long window, int x, int y, std::chrono::milliseconds limit = std::chrono::seconds(60));

private:
    void sync();
    unsigned long waitForTitle(const std::string& title, bool whole, std::chrono::milliseconds limit);

    _XDisplay* m_display = nullptr;
};

// A window manager (openbox) on the test's X server, from the construction
// until the destruction: started here, waited for until it manages the
// screen, and ended (and waited for) at the end. ok() tells whether it came.
class WindowManager
{
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool ok() const { return m_running; }

private:
    pid_t m_pid = -1;
    bool m_running = false;
};
