#include "support/x_input.h"

#include <cstdlib>
#include <thread>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

// Time for the program to take in one step of input before the next.
const std::chrono::milliseconds settle(60);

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
        XFree(data);
    }
    return text;
}

std::string titleOf(Display* display, Window window)
{
    const std::string name = propertyText(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                                          XInternAtom(display, "UTF8_STRING", False));
    return name.empty() ? propertyText(display, window, XA_WM_NAME, XA_STRING) : name;
}

// The shown windows that stand directly on the screen: without a window
// manager these are the program's top-level windows.
std::vector<Window> shownTopLevels(Display* display)
{
    std::vector<Window> shown;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return shown;
    }
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable) {
            shown.push_back(children[i]);
        }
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
    if (m_display != nullptr && !XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
    if (m_display != nullptr) {
        XSetErrorHandler(ignoreErrors);
    }
}

XInput::~XInput()
{
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
    }
}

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
    if (m_display == nullptr) {
        return 0;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        for (Window window : shownTopLevels(m_display)) {
            if (titleOf(m_display, window) == title) {
                // Shown is not yet drawn: the program maps, then paints.
                sync();
                return window;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return 0;
}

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
    if (m_display == nullptr || XGetWindowAttributes(m_display, window, &attributes) == 0 ||
        XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &rect.x, &rect.y, &child) == 0) {
        return Rect();
    }
    rect.width = attributes.width;
    rect.height = attributes.height;
    return rect;
}

void XInput::click(int x, int y)
{
    if (m_display == nullptr) {
        return;
    }
    pointTo(x, y);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    sync();
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    sync();
}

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
    XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
    sync();
    std::vector<KeyCode> codes;
    size_t start = 0;
    while (start <= keys.size()) {
        const size_t end = std::min(keys.find('+', start), keys.size());
        std::string name = keys.substr(start, end - start);
        if (name == "ctrl") {
            name = "Control_L";
        } else if (name == "shift") {
            name = "Shift_L";
        } else if (name == "alt") {
            name = "Alt_L";
        }
        const KeySym symbol = XStringToKeysym(name.c_str());
        if (symbol != NoSymbol) {
            codes.push_back(XKeysymToKeycode(m_display, symbol));
        }
        start = end + 1;
    }
    for (KeyCode code : codes) {
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    }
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
        if (code == 0) {
            continue;
        }
        const bool shifted = XkbKeycodeToKeysym(m_display, code, 0, 0) != symbol;
        if (shifted) {
            XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
        }
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        if (shifted) {
            XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
        }
        XSync(m_display, False);
    }
    sync();
}

void XInput::pointTo(int x, int y)
{
    if (m_display == nullptr) {
        return;
    }
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    sync();
}

void XInput::closeBox(unsigned long window)
{
    if (m_display == nullptr) {
        return;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &event);
    sync();
}
