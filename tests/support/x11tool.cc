// x11tool.cc -- what the stock X tools cannot do for the X tests, with
// Xlib alone:
//
//     x11tool delete WIN                        the window manager's close request
//     x11tool expose WIN X Y W H [--count N]    a synthetic Expose event
//     x11tool client WIN TYPE FORMAT DATA...    a client message
//     x11tool set-prop WIN NAME TYPE FORMAT DATA...   a property (replace)
//     x11tool pixel WIN X Y                     prints the pixel value in hex
//     x11tool click WIN BUTTON TIME X Y         a synthetic press at server time
//                                               TIME and its release 10 ms later
//     x11tool hog-cells 0                       takes every free cell of the default
//                                               colour map for good; prints the count
//
// WIN is a window id (decimal or 0x hex); TYPE, NAME and every DATA item
// that is not a number are atom names.  Status 0 when done, 2 on a usage
// error, 1 when the display does not open.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static Display* dpy;

static int usage() {
    fputs("usage: x11tool delete WIN | expose WIN X Y W H [--count N] | "
          "client WIN TYPE FORMAT DATA... | set-prop WIN NAME TYPE FORMAT DATA... | "
          "pixel WIN X Y | click WIN BUTTON TIME X Y\n",
          stderr);
    return 2;
}

// A number, or the atom of a name.
static long word(const char* text) {
    char* end = nullptr;
    long v = strtol(text, &end, 0);
    if (end != text && *end == '\0') return v;
    return static_cast<long>(XInternAtom(dpy, text, False));
}

static bool number(const char* text, long* out) {
    char* end = nullptr;
    *out = strtol(text, &end, 0);
    return end != text && *end == '\0';
}

static int sendClient(Window w, Atom type, int format, const std::vector<long>& data) {
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = type;
    e.xclient.format = format;
    for (size_t i = 0; i < data.size(); i++) {
        if (format == 32 && i < 5) e.xclient.data.l[i] = data[i];
        if (format == 16 && i < 10) e.xclient.data.s[i] = static_cast<short>(data[i]);
        if (format == 8 && i < 20) e.xclient.data.b[i] = static_cast<char>(data[i]);
    }
    XSendEvent(dpy, w, False, NoEventMask, &e);
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) {
        fputs("x11tool: cannot open the display\n", stderr);
        return 1;
    }
    std::string op = argv[1];
    long id;
    if (!number(argv[2], &id)) return usage();
    Window w = static_cast<Window>(id);
    int status = 0;
    if (op == "delete" && argc == 3) {
        status = sendClient(w, XInternAtom(dpy, "WM_PROTOCOLS", False), 32,
                            {static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False)),
                             CurrentTime});
    } else if (op == "expose" && (argc == 7 || argc == 9)) {
        long v[4], count = 0;
        for (int i = 0; i < 4; i++) {
            if (!number(argv[3 + i], &v[i])) return usage();
        }
        if (argc == 9 && (strcmp(argv[7], "--count") != 0 || !number(argv[8], &count))) {
            return usage();
        }
        XEvent e;
        memset(&e, 0, sizeof e);
        e.xexpose.type = Expose;
        e.xexpose.window = w;
        e.xexpose.x = static_cast<int>(v[0]);
        e.xexpose.y = static_cast<int>(v[1]);
        e.xexpose.width = static_cast<int>(v[2]);
        e.xexpose.height = static_cast<int>(v[3]);
        e.xexpose.count = static_cast<int>(count);
        XSendEvent(dpy, w, False, ExposureMask, &e);
    } else if (op == "hog-cells" && argc == 3) {
        Colormap map = DefaultColormap(dpy, DefaultScreen(dpy));
        unsigned long pixel;
        int n = 0;
        while (XAllocColorCells(dpy, map, False, nullptr, 0, &pixel, 1)) n++;
        XSetCloseDownMode(dpy, RetainPermanent);
        printf("%d\n", n);
    } else if (op == "client" && argc >= 5) {
        long format;
        if (!number(argv[4], &format) || (format != 8 && format != 16 && format != 32)) {
            return usage();
        }
        std::vector<long> data;
        for (int i = 5; i < argc; i++) data.push_back(word(argv[i]));
        status = sendClient(w, static_cast<Atom>(word(argv[3])), static_cast<int>(format), data);
    } else if (op == "set-prop" && argc >= 6) {
        long format;
        if (!number(argv[5], &format) || (format != 8 && format != 16 && format != 32)) {
            return usage();
        }
        Atom name = XInternAtom(dpy, argv[3], False);
        Atom type = static_cast<Atom>(word(argv[4]));
        std::vector<long> items;
        std::vector<short> shorts;
        std::string bytes;
        for (int i = 6; i < argc; i++) {
            if (format == 8) {
                bytes += argv[i];
            } else if (format == 16) {
                shorts.push_back(static_cast<short>(word(argv[i])));
            } else {
                items.push_back(word(argv[i]));
            }
        }
        const unsigned char* data =
            format == 8 ? reinterpret_cast<const unsigned char*>(bytes.data())
            : format == 16 ? reinterpret_cast<const unsigned char*>(shorts.data())
                           : reinterpret_cast<const unsigned char*>(items.data());
        int n = format == 8 ? static_cast<int>(bytes.size())
                : format == 16 ? static_cast<int>(shorts.size())
                               : static_cast<int>(items.size());
        XChangeProperty(dpy, w, name, type, static_cast<int>(format), PropModeReplace, data, n);
    } else if (op == "click" && argc == 7) {
        long v[4];
        for (int i = 0; i < 4; i++) {
            if (!number(argv[3 + i], &v[i])) return usage();
        }
        XEvent e;
        memset(&e, 0, sizeof e);
        e.xbutton.type = ButtonPress;
        e.xbutton.window = w;
        e.xbutton.root = DefaultRootWindow(dpy);
        e.xbutton.button = static_cast<unsigned int>(v[0]);
        e.xbutton.time = static_cast<Time>(v[1]);
        e.xbutton.x = static_cast<int>(v[2]);
        e.xbutton.y = static_cast<int>(v[3]);
        e.xbutton.same_screen = True;
        XSendEvent(dpy, w, False, ButtonPressMask, &e);
        e.xbutton.type = ButtonRelease;
        e.xbutton.time += 10;
        XSendEvent(dpy, w, False, ButtonReleaseMask, &e);
    } else if (op == "pixel" && argc == 5) {
        long x, y;
        if (!number(argv[3], &x) || !number(argv[4], &y)) return usage();
        XImage* image = XGetImage(dpy, w, static_cast<int>(x), static_cast<int>(y), 1, 1,
                                  AllPlanes, ZPixmap);
        if (image == nullptr) {
            fputs("x11tool: cannot read the pixel\n", stderr);
            status = 1;
        } else {
            printf("%lx\n", XGetPixel(image, 0, 0));
            XDestroyImage(image);
        }
    } else {
        XCloseDisplay(dpy);
        return usage();
    }
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return status;
}
