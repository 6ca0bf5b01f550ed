// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/x_input.h"

#include <csignal>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

// Time for the program to take in one step of input before the next.
const std::chrono::milliseconds settle(60);

// Reads a text property of a window. The length 1024 counts units of four bytes, so a text is cut
// after 4096 bytes. A missing property, one of another type or one not made of bytes gives an
// empty text, which titleOf takes as a sign to look elsewhere.
std::string propertyText(Display* display, Window window, Atom property, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format, &count, &remaining,
                           &data) == Success &&
        data != nullptr) {
        if (actualType == type && format == 8) {
            text.assign(reinterpret_cast<const char*>(data), count);
        }
        // Xlib allocated the buffer, so it is freed here also when the type did not fit and
        // nothing was copied.
        XFree(data);
    }
    return text;
}

// The UTF-8 title of modern toolkits comes first, the old WM_NAME second. A window with neither in
// the expected type gets an empty title.
std::string titleOf(Display* display, Window window)
{
    const std::string name = propertyText(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                                          XInternAtom(display, "UTF8_STRING", False));
    return name.empty() ? propertyText(display, window, XA_WM_NAME, XA_STRING) : name;
}

// Asks for zero bytes of WM_STATE, since its presence is enough: the server reports the type of a
// property that exists and None for one that does not.
bool hasWindowState(Display* display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const bool has = XGetWindowProperty(display, window, XInternAtom(display, "WM_STATE", False), 0, 0, False,
                                        AnyPropertyType, &type, &format, &count, &remaining, &data) == Success &&
                     type != None;
    if (data != nullptr) {
        XFree(data);
    }
    return has;
}

// The program's window in a window manager's frame: the one that carries
// the state the window manager gives what it manages; 0 when none does.
Window managedIn(Display* display, Window frame, int depth)
{
    if (hasWindowState(display, frame)) {
        return frame;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    // The search goes depth first from the frame (depth 0) down to its great-grandchildren (depth
    // 3) and ends at the first hit. The bound keeps it from walking through the whole widget tree
    // of a window that nobody manages.
    if (depth < 3 && XQueryTree(display, frame, &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && found == 0; ++i) {
            found = managedIn(display, children[i], depth + 1);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// The shown top-level windows: without a window manager the windows that
// stand directly on the screen, with one the windows in its frames.
std::vector<Window> shownTopLevels(Display* display)
{
    std::vector<Window> shown;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // The server lists the children from the bottom of the stack to the top, so callers that take
    // the first match get the lowest window.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return shown;
    }
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // A window that has gone fails the first test, so its unfilled attributes are not read.
        // One that is mapped inside an unmapped parent is not viewable either.
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable) {
            continue;
        }
        const Window managed = managedIn(display, children[i], 0);
        // Menus and tooltips bypass the window manager and carry no state from it, so they stand
        // for themselves, as do all windows when no window manager runs.
        shown.push_back(managed != 0 ? managed : children[i]);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return shown;
}

// A window that is destroyed between the listing and the look is no error.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

XInput::XInput()
{
    const char* name = std::getenv("DISPLAY");
    // Without a display the pointer stays null: ok() is false, and the public methods then do
    // nothing or return an empty, zero or false result.
    if (name == nullptr || *name == '\0') {
        return;
    }
    // A server busy with another client's coming or going can refuse a
    // connection for a moment (EAGAIN): try again, bounded.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((m_display = XOpenDisplay(name)) == nullptr && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    // Without XTest no click or key could be sent, so the connection is given up and ok() covers
    // both conditions in one test.
    if (m_display != nullptr && !XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
    if (m_display != nullptr) {
        // Xlib's default handler ends the process on a protocol error such as BadWindow. The
        // handler belongs to the whole process, not to this connection; failed queries still
        // report through their return values, which the callers here check.
        XSetErrorHandler(ignoreErrors);
    }
}

XInput::~XInput()
{
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
    }
}

// XSync returns once the server has handled the requests, which does not mean that the program
// under test has handled the resulting events. The pause gives it time for that. The connection
// must be open, so callers test m_display first.
void XInput::sync()
{
    XSync(m_display, False);
    std::this_thread::sleep_for(settle);
}

std::vector<std::string> XInput::shownTitles()
{
    std::vector<std::string> titles;
    if (m_display == nullptr) {
        return titles;
    }
    for (Window window : shownTopLevels(m_display)) {
        const std::string title = titleOf(m_display, window);
        if (!title.empty()) {
            titles.push_back(title);
        }
    }
    return titles;
}

unsigned long XInput::waitForWindow(const std::string& title, std::chrono::milliseconds limit)
{
    return waitForTitle(title, true, limit);
}

unsigned long XInput::waitForWindowTitledFrom(const std::string& start, std::chrono::milliseconds limit)
{
    return waitForTitle(start, false, limit);
}

// Polls every 50 ms for both public waits. The loop tests the time at its end, so even a limit of
// zero gets one look at the windows.
unsigned long XInput::waitForTitle(const std::string& title, bool whole, std::chrono::milliseconds limit)
{
    if (m_display == nullptr) {
        return 0;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        for (Window window : shownTopLevels(m_display)) {
            const std::string shown = titleOf(m_display, window);
            // Searching backwards from position 0 can match at the start alone, which makes this a
            // prefix test: "Save" finds "Save as" but not "Auto Save". An empty prefix matches the
            // first shown window, titled or not.
            if (whole ? shown == title : shown.rfind(title, 0) == 0) {
                // Shown is not yet drawn: the program maps, then paints.
                sync();
                return window;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return 0;
}

// Returns true at once when the title is not shown, so a caller that wants to see a window come
// and go has to wait for it to appear first. Without a connection the answer is false, as nothing
// can be known.
bool XInput::waitUntilGone(const std::string& title, std::chrono::milliseconds limit)
{
    if (m_display == nullptr) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        bool shown = false;
        for (Window window : shownTopLevels(m_display)) {
            shown = shown || titleOf(m_display, window) == title;
        }
        if (!shown) {
            return true;
        }
        // The time is tested after the look, so a window that vanished during the last pause still
        // counts as gone.
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

XInput::Rect XInput::geometry(unsigned long window)
{
    Rect rect;
    XWindowAttributes attributes;
    Window child = 0;
    // The position in the attributes is relative to the parent, which under a window manager is a
    // frame. Translating the window's own corner (0, 0) to the root gives its place on the screen
    // in both cases.
    if (m_display == nullptr || XGetWindowAttributes(m_display, window, &attributes) == 0 ||
        XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &rect.x, &rect.y, &child) == 0) {
        // A fresh Rect, so that a failure halfway does not leave a partly filled one.
        return Rect();
    }
    rect.width = attributes.width;
    rect.height = attributes.height;
    return rect;
}

unsigned long XInput::transientFor(unsigned long window)
{
    Window owner = 0;
    if (m_display == nullptr || XGetTransientForHint(m_display, window, &owner) == 0) {
        return 0;
    }
    return owner;
}

bool XInput::windowManagerRuns()
{
    if (m_display == nullptr) {
        return false;
    }
    // A window manager owns the selection named after its screen, WM_S0 for screen 0, for as long
    // as it manages that screen. No owner therefore means no window manager.
    const std::string selection = "WM_S" + std::to_string(DefaultScreen(m_display));
    return XGetSelectionOwner(m_display, XInternAtom(m_display, selection.c_str(), False)) != None;
}

// Press and release are each followed by a sync, so the program can react to the press, for
// example by opening a menu, before the button comes up.
void XInput::click(int x, int y, unsigned int button)
{
    if (m_display == nullptr) {
        return;
    }
    pointTo(x, y);
    XTestFakeButtonEvent(m_display, button, True, CurrentTime);
    sync();
    XTestFakeButtonEvent(m_display, button, False, CurrentTime);
    sync();
}

// Adds the window's screen position: with the window at (100, 50), the point (10, 20) becomes a
// click at (110, 70). The position is read anew for each click, so a moved window is still hit.
void XInput::clickIn(unsigned long window, int x, int y)
{
    const Rect rect = geometry(window);
    click(rect.x + x, rect.y + y);
}

void XInput::key(unsigned long window, const std::string& keys)
{
    if (m_display == nullptr) {
        return;
    }
    // XTest keys go to whatever window has the focus, so the focus must have arrived before the
    // first key is sent.
    XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
    sync();
    std::vector<KeyCode> codes;
    size_t start = 0;
    while (start <= keys.size()) {
        // The last name has no '+' after it, so its end is the end of the text. For "ctrl+Return"
        // the parts are 0 to 4 and 5 to 11; start then becomes 12, past the size of 11, and the
        // loop ends.
        const size_t end = std::min(keys.find('+', start), keys.size());
        std::string name = keys.substr(start, end - start);
        if (name == "ctrl") {
            name = "Control_L";
        } else if (name == "shift") {
            name = "Shift_L";
        } else if (name == "alt") {
            name = "Alt_L";
        }
        // Other names must be X key symbol names in their exact case, such as "Return". Unknown
        // ones are left out of the chord.
        const KeySym symbol = XStringToKeysym(name.c_str());
        if (symbol != NoSymbol) {
            codes.push_back(XKeysymToKeycode(m_display, symbol));
        }
        start = end + 1;
    }
    for (KeyCode code : codes) {
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    }
    // Released in reverse, so the modifiers stay down around the main key: Control down, Return
    // down, Return up, Control up.
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
        XTestFakeKeyEvent(m_display, *code, False, CurrentTime);
    }
    sync();
}

void XInput::type(unsigned long window, const std::string& text)
{
    if (m_display == nullptr) {
        return;
    }
    XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
    sync();
    const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
    for (const char character : text) {
        // A Latin-1 character is its own key symbol.
        const KeySym symbol = static_cast<unsigned char>(character);
        const KeyCode code = XKeysymToKeycode(m_display, symbol);
        // The keyboard layout has no key for this character, so it is skipped and typing goes on.
        if (code == 0) {
            continue;
        }
        // The symbol of the key without modifiers tells whether Shift is needed. On a US layout
        // 'A' and 'a' share a key whose plain symbol is 'a', so 'A' gets Shift and 'a' does not.
        const bool shifted = XkbKeycodeToKeysym(m_display, code, 0, 0) != symbol;
        if (shifted) {
            XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
        }
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        if (shifted) {
            XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
        }
        // Keeps the server in step after each character; the longer pause for the program comes
        // once, after the whole text.
        XSync(m_display, False);
    }
    sync();
}

void XInput::pointTo(int x, int y)
{
    if (m_display == nullptr) {
        return;
    }
    // Screen -1 means the one the pointer is on; the coordinates are absolute.
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    sync();
}

// The sign of clicks picks the direction and its size the number of turns: 3 presses button 5
// three times, and -2 sideways presses button 6 twice. Zero just moves the pointer.
void XInput::wheel(int x, int y, int clicks, bool sideways)
{
    if (m_display == nullptr) {
        return;
    }
    pointTo(x, y);
    // Buttons 4 and 5 turn the wheel up and down, 6 and 7 tilt it left and right.
    const unsigned int button = (sideways ? 6 : 4) + (clicks > 0 ? 1 : 0);
    for (int i = 0; i < std::abs(clicks); ++i) {
        XTestFakeButtonEvent(m_display, button, True, CurrentTime);
        XTestFakeButtonEvent(m_display, button, False, CurrentTime);
        sync();
    }
}

bool XInput::waitForKind(const std::string& kind, bool shown, std::chrono::milliseconds limit)
{
    if (m_display == nullptr) {
        return false;
    }
    const Atom property = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False);
    const Atom wanted = XInternAtom(m_display, ("_NET_WM_WINDOW_TYPE_" + kind).c_str(), False);
    // Tells whether the wanted type is among the first 16 a window lists; a window may name
    // several, in order of preference. Xlib hands out 32-bit items as longs, which is the size of
    // Atom, so the cast also holds on 64-bit systems.
    auto ofKind = [&](Window window) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(m_display, window, property, 0, 16, False, XA_ATOM, &type, &format, &count,
                               &remaining, &data) == Success &&
            data != nullptr) {
            const Atom* types = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < count && !found; ++i) {
                found = types[i] == wanted;
            }
            XFree(data);
        }
        return found;
    };
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        bool any = false;
        for (Window window : shownTopLevels(m_display)) {
            any = any || ofKind(window);
        }
        // One comparison serves both directions: with shown true it waits for the first such
        // window, with false for the last to go.
        if (any == shown) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool XInput::move(unsigned long window, int x, int y, std::chrono::milliseconds limit)
{
    if (m_display == nullptr) {
        return false;
    }
    // A window manager decides where its windows stand, so it is asked by a message. It listens on
    // the root window for events with the substructure masks, hence the target and the masks
    // below.
    if (windowManagerRuns()) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "_NET_MOVERESIZE_WINDOW", False);
        event.xclient.format = 32;
        // The window itself at the point (static gravity), x and y given, asked by a pager.
        event.xclient.data.l[0] = StaticGravity | (1 << 8) | (1 << 9) | (2 << 12);
        event.xclient.data.l[1] = x;
        event.xclient.data.l[2] = y;
        XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    } else {
        XMoveWindow(m_display, window, x, y);
    }
    XSync(m_display, False);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const Rect place = geometry(window);
        // Two pixels of tolerance in each direction, so for x = 100 the places 98 to 102 count as
        // reached. The loop is needed because a window manager acts on the message some time after
        // XSync returns.
        if (std::abs(place.x - x) <= 2 && std::abs(place.y - y) <= 2) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void XInput::closeBox(unsigned long window)
{
    if (m_display == nullptr) {
        return;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    if (windowManagerRuns()) {
        // The window manager closes it as its own close button would.
        event.xclient.message_type = XInternAtom(m_display, "_NET_CLOSE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = CurrentTime;
        // Marks the request as coming from a pager, that is, from the user's direct action.
        event.xclient.data.l[1] = 2;
        XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        sync();
        return;
    }
    // Without a window manager its part is played here: the message goes straight to the window,
    // and the program decides how to answer it. It may ask the user first, so callers must wait
    // for the window to go.
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &event);
    sync();
}

WindowManager::WindowManager()
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        return;
    }
    m_pid = fork();
    if (m_pid == 0) {
        // In the child: its output is sent away so that it does not mix with the test's own.
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        // Reached when openbox could not be started. Unlike exit(), this skips the exit handlers
        // and output buffers copied from the test process.
        _exit(127);
    }
    if (m_pid < 0) {
        return;
    }
    // Managing once it holds the screen's window manager selection.
    XInput x;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Ends when the selection is owned, the time is up or the child has ended. At a timeout m_pid
    // is kept, so the destructor still stops the process although ok() is false.
    while (x.ok() && !(m_running = x.windowManagerRuns()) && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // The child has been collected here and its number may be used again, so the
            // destructor must not signal it.
            m_pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

WindowManager::~WindowManager()
{
    if (m_pid <= 0) {
        return;
    }
    kill(m_pid, SIGTERM);
    int status = 0;
    // Waits without a limit until the process has ended, which also keeps it from staying behind
    // as a zombie.
    waitpid(m_pid, &status, 0);
    // Gone from the server too before the next test looks at its windows.
    XInput x;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (x.ok() && x.windowManagerRuns() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
