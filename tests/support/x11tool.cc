// x11tool.cc -- what the stock X tools cannot do for the X tests, with
// Xlib alone:
//
//     x11tool delete WIN                        the window manager's close request
//     x11tool expose WIN X Y W H [--count N]    a synthetic Expose event
//     x11tool client WIN TYPE FORMAT DATA...    a client message
//     x11tool set-prop WIN NAME TYPE FORMAT DATA...   a property (replace)
//     x11tool pixel WIN X Y                     prints the pixel value in hex
//     x11tool row WIN Y X1 X2                   prints the pixels from (X1, Y) to
//                                               (X2, Y) in hex on one line
//     x11tool rect WIN X Y W H                  prints the pixels of the rectangle in
//                                               hex, a line per row
//     x11tool cover WIN X Y W H                 a real exposure: maps a window of
//                                               its own over the rectangle, waits
//                                               until it is shown, and destroys it
//     x11tool click WIN BUTTON TIME X Y         a synthetic press at server time
//                                               TIME and its release 10 ms later
//     x11tool hog-cells 0                       takes every free cell of the default
//                                               colour map for good; prints the count
//     x11tool keys                              prints the key codes the server holds
//                                               down (in order, on one line), or "none"
//     x11tool hold-slots 0                      opens connections until the server takes
//                                               no more, gives one back, prints "held N"
//                                               and keeps the rest until standard input ends
//     x11tool convert SELECTION TARGET          prints the answer's property (text,
//                                               or numbers and atom names) or None
//     x11tool convert SELECTION TARGET --stall  a requestor that stops: prints the
//                                               answer's type and first number and,
//                                               in the background, takes no piece
//                                               for a minute
//     x11tool own SELECTION TEXT [--format32|--silent|--incr-stall|--slow]
//                                               holds the selection in the background
//                                               (answers STRING and UTF8_STRING with
//                                               TEXT, in format 32 when asked; never
//                                               answers with --silent; with
//                                               --incr-stall starts an INCR transfer
//                                               and sends no piece; with --slow
//                                               writes TEXT in ten pieces over
//                                               three seconds) and prints
//                                               "owned"; ends when the selection is
//                                               taken or after a minute
//     x11tool motif-offset WIN DX DY            the Motif window manager's offset
//                                               message
//     x11tool dnd-source (--file PATH|--text T)... --at RX RY --target WIN
//                        [--no-ack] [--no-filename]
//                                               an OpenWindows drag source: owns a
//                                               private selection, sends the drop
//                                               trigger and answers the conversions
//                                               (_SUN_DRAGDROP_ACK, FILE_NAME or a
//                                               refusal, STRING); with --no-ack it
//                                               ends, silent, at the first request
//     x11tool old-drop WIN PROP TEXT            the older drop: TEXT in PROP of a
//                                               window of its own, announced to WIN;
//                                               ends when PROP is read
//
// WIN is a window id (decimal or 0x hex); TYPE, NAME and every DATA item
// that is not a number are atom names.  Status 0 when done, 2 on a usage
// error, 1 when the display does not open.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "qxUsage.h"

static Display* dpy;

static const qxUsage x11toolUsage = {
    "x11tool",
    "delete WIN\nexpose WIN X Y W H [--count N]\nclient WIN TYPE FORMAT DATA...\n"
    "set-prop WIN NAME TYPE FORMAT DATA...\npixel WIN X Y\nrow WIN Y X1 X2\nrect WIN X Y W H\n"
    "cover WIN X Y W H\n"
    "click WIN BUTTON TIME X Y\nconvert SELECTION TARGET [--stall]\n"
    "own SELECTION TEXT [--format32|--silent|--incr-stall|--slow]\nmotif-offset WIN DX DY\n"
    "dnd-source (--file PATH|--text T)... --at RX RY --target WIN [--no-ack] [--no-filename]\n"
    "old-drop WIN PROP TEXT\nhog-cells 0\nhold-slots 0\nkeys",
    nullptr, nullptr};

static int usage() {
    qxUsageRefuse(&x11toolUsage, nullptr, 2);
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

// How long an answer of the program under test is waited for: a guard,
// not a pause (a sanitizer build on a loaded machine can take seconds).
static const int answerMs = 30000;

// Waits up to ms for an event of the type on the window.
static bool awaitEvent(Window w, int type, XEvent* e, int ms) {
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (XCheckTypedWindowEvent(dpy, w, type, e)) return true;
        auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - start).count();
        if (spent >= ms) return false;
        pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, static_cast<int>(ms - spent));
    }
}

static Window smallWindow() {
    return XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
}

// Prints a property: text for format 8, else numbers (atom names for ATOM).
static void printProperty(Window w, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, property, 0, 100000, True, AnyPropertyType, &type, &format,
                           &count, &after, &data) != Success || type == None) {
        puts("None");
        return;
    }
    if (format == 8) {
        fwrite(data, 1, count, stdout);
        putchar('\n');
    } else {
        for (unsigned long i = 0; i < count; i++) {
            long v = format == 16 ? reinterpret_cast<short*>(data)[i] : reinterpret_cast<long*>(data)[i];
            char* name = type == XA_ATOM ? XGetAtomName(dpy, static_cast<Atom>(v)) : nullptr;
            if (name != nullptr) {
                printf("%s%s", i ? " " : "", name);
                XFree(name);
            } else {
                printf("%s%ld", i ? " " : "", v);
            }
        }
        putchar('\n');
    }
    XFree(data);
}

static int background(const char* what, int* status);
static void report(int fd, const std::string& line);

/*
 * stalledConvert --
 *     A requestor that stops: converts in the background, reports the
 *     answer's type and first number ("INCR 20000000"), and takes no piece
 *     for a minute.
 */
static int stalledConvert(const char* selection, const char* target) {
    int status;
    int fd = background("convert", &status);
    if (fd < 0) return status;
    Window w = smallWindow();
    Atom property = XInternAtom(dpy, "X11TOOL_REPLY", False);
    XConvertSelection(dpy, XInternAtom(dpy, selection, False), XInternAtom(dpy, target, False),
                      property, w, CurrentTime);
    XFlush(dpy);
    XEvent e;
    if (!awaitEvent(w, SelectionNotify, &e, answerMs) || e.xselection.property == None) _exit(1);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, property, 0, 1, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success || type == None) {
        _exit(1);
    }
    char* name = XGetAtomName(dpy, type);
    long first = format == 32 && count > 0 ? *reinterpret_cast<long*>(data) : 0;
    report(fd, std::string(name != nullptr ? name : "?") + " " + std::to_string(first) + "\n");
    awaitEvent(w, SelectionNotify, &e, 60000);
    XCloseDisplay(dpy);
    _exit(0);
}

static int convert(const char* selection, const char* target) {
    Window w = smallWindow();
    Atom property = XInternAtom(dpy, "X11TOOL_REPLY", False);
    XConvertSelection(dpy, XInternAtom(dpy, selection, False), XInternAtom(dpy, target, False),
                      property, w, CurrentTime);
    XFlush(dpy);
    XEvent e;
    if (!awaitEvent(w, SelectionNotify, &e, answerMs)) {
        puts("timeout");
        return 1;
    }
    if (e.xselection.property == None) {
        puts("None");
    } else {
        printProperty(w, e.xselection.property);
    }
    return 0;
}

// The notification that answers a request, naming its property.
static XEvent notification(const XSelectionRequestEvent* r) {
    XEvent reply;
    memset(&reply, 0, sizeof reply);
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = r->requestor;
    reply.xselection.selection = r->selection;
    reply.xselection.target = r->target;
    reply.xselection.time = r->time;
    reply.xselection.property = r->property != None ? r->property : r->target;
    return reply;
}

// Answers one request for the held selection.
static void answer(XSelectionRequestEvent* r, const std::string& text, const std::string& mode) {
    XEvent reply = notification(r);
    if (r->target == XA_STRING || r->target == XInternAtom(dpy, "UTF8_STRING", False)) {
        if (mode == "--incr-stall") {
            long length = static_cast<long>(text.size());
            XChangeProperty(dpy, r->requestor, reply.xselection.property,
                            XInternAtom(dpy, "INCR", False), 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&length), 1);
        } else if (mode == "--slow") {
            // Ten pieces, 300 ms apart: three seconds for the whole.
            size_t piece = (text.size() + 9) / 10;
            for (size_t at = 0; at < text.size(); at += piece) {
                if (at > 0) usleep(300000);
                XChangeProperty(dpy, r->requestor, reply.xselection.property, r->target, 8,
                                at == 0 ? PropModeReplace : PropModeAppend,
                                reinterpret_cast<const unsigned char*>(text.data() + at),
                                static_cast<int>(std::min(piece, text.size() - at)));
                XFlush(dpy);
            }
        } else if (mode == "--format32") {
            std::vector<long> words(text.begin(), text.end());
            XChangeProperty(dpy, r->requestor, reply.xselection.property, r->target, 32,
                            PropModeReplace, reinterpret_cast<unsigned char*>(words.data()),
                            static_cast<int>(words.size()));
        } else {
            XChangeProperty(dpy, r->requestor, reply.xselection.property, r->target, 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
        }
    } else {
        reply.xselection.property = None;
    }
    XSendEvent(dpy, r->requestor, False, 0, &reply);
    XFlush(dpy);
}

/*
 * background --
 *     Goes on in a child of its own, on a connection of its own, while the
 *     caller returns: the parent prints the line the child reports (or
 *     fails with what), the child gets the pipe to report it on.
 * Results:
 *     In the child the pipe's end, -1 in the parent, whose status is in
 *     *status.
 */
static int background(const char* what, int* status) {
    int sync[2];
    *status = 1;
    if (pipe(sync) != 0) return -1;
    XCloseDisplay(dpy);
    pid_t pid = fork();
    if (pid != 0) {
        close(sync[1]);
        char line[256];
        ssize_t n = pid < 0 ? -1 : read(sync[0], line, sizeof line - 1);
        if (n <= 0) {
            fprintf(stderr, "x11tool: cannot %s\n", what);
            return -1;
        }
        line[n] = '\0';
        fputs(line, stdout);
        *status = 0;
        return -1;
    }
    close(sync[0]);
    setsid();
    // Keep none of the caller's pipes open: its children would wait for
    // their ends.
    for (int fd = 3; fd < 1024; fd++) {
        if (fd != sync[1]) close(fd);
    }
    dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) _exit(1);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    return sync[1];
}

// Reports the child's line to the parent.
static void report(int fd, const std::string& line) {
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(1);
    close(fd);
}

static int own(const char* selection, const std::string& text, const std::string& mode) {
    int status;
    int fd = background("own the selection", &status);
    if (fd < 0) return status;
    Window w = smallWindow();
    Atom sel = XInternAtom(dpy, selection, False);
    XSetSelectionOwner(dpy, sel, w, CurrentTime);
    if (XGetSelectionOwner(dpy, sel) != w) _exit(1);
    report(fd, "owned\n");
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        XEvent e;
        if (awaitEvent(w, SelectionRequest, &e, 200)) {
            if (mode != "--silent") answer(&e.xselectionrequest, text, mode);
        }
        if (XCheckTypedWindowEvent(dpy, w, SelectionClear, &e)) break;
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) break;
    }
    XCloseDisplay(dpy);
    _exit(0);
}

// A property of format 8 on the requestor, and the notification.
static void answerWith(XSelectionRequestEvent* r, Atom type, const std::string* text) {
    XEvent reply = notification(r);
    if (text == nullptr) {
        reply.xselection.property = None;
    } else {
        XChangeProperty(dpy, r->requestor, reply.xselection.property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text->data()),
                        static_cast<int>(text->size()));
    }
    XSendEvent(dpy, r->requestor, False, 0, &reply);
    XFlush(dpy);
}

static int dndSource(int argc, char** argv) {
    std::string file, text;
    bool haveFile = false, ack = true, fileName = true;
    long rx = -1, ry = -1, target = 0;
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--file" && i + 1 < argc) {
            file = argv[++i];
            haveFile = true;
        } else if (a == "--text" && i + 1 < argc) {
            text = argv[++i];
        } else if (a == "--at" && i + 2 < argc) {
            if (!number(argv[i + 1], &rx) || !number(argv[i + 2], &ry)) return usage();
            i += 2;
        } else if (a == "--target" && i + 1 < argc) {
            if (!number(argv[++i], &target)) return usage();
        } else if (a == "--no-ack") {
            ack = false;
        } else if (a == "--no-filename") {
            fileName = false;
        } else {
            return usage();
        }
    }
    if (target == 0 || rx < 0 || ry < 0) return usage();
    Window w = smallWindow();
    Atom sel = XInternAtom(dpy, ("X11TOOL_DRAG_" + std::to_string(getpid())).c_str(), False);
    Atom ackAtom = XInternAtom(dpy, "_SUN_DRAGDROP_ACK", False);
    Atom fileAtom = XInternAtom(dpy, "FILE_NAME", False);
    XSetSelectionOwner(dpy, sel, w, CurrentTime);
    if (XGetSelectionOwner(dpy, sel) != w) return 1;
    sendClient(static_cast<Window>(target), XInternAtom(dpy, "_SUN_DRAGDROP_TRIGGER", False), 32,
               {static_cast<long>(sel), CurrentTime, (rx << 16) | ry, 0, 0});
    XFlush(dpy);
    for (;;) {
        XEvent e;
        if (!awaitEvent(w, SelectionRequest, &e, answerMs)) {
            puts("timeout");
            return 1;
        }
        XSelectionRequestEvent* r = &e.xselectionrequest;
        if (r->target == ackAtom) {
            if (!ack) {
                puts("ack ignored");
                return 0;
            }
            std::string none;
            answerWith(r, XA_STRING, &none);
        } else if (r->target == fileAtom) {
            bool give = haveFile && fileName;
            answerWith(r, XA_STRING, give ? &file : nullptr);
            if (give) break;
        } else if (r->target == XA_STRING) {
            answerWith(r, XA_STRING, &text);
            break;
        } else {
            answerWith(r, None, nullptr);
        }
    }
    puts("dropped");
    return 0;
}

static int oldDrop(Window target, const char* name, const char* text) {
    Window w = smallWindow();
    XSelectInput(dpy, w, PropertyChangeMask);
    Atom property = XInternAtom(dpy, name, False);
    XChangeProperty(dpy, w, property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text), static_cast<int>(strlen(text)));
    sendClient(target, XInternAtom(dpy, "_XV_DO_DRAG_LOAD", False), 32,
               {0, 0, 0, static_cast<long>(w), static_cast<long>(property)});
    XFlush(dpy);
    XEvent e;
    while (awaitEvent(w, PropertyNotify, &e, answerMs)) {
        if (e.xproperty.atom == property && e.xproperty.state == PropertyDelete) {
            puts("read");
            return 0;
        }
    }
    puts("timeout");
    return 1;
}

// Prints the pixels of the rectangle x, y, width, height of a window in
// hex, one line per row (a pixel and a row are rectangles of one row).
static int printRect(Window w, const long* v) {
    XImage* image = XGetImage(dpy, w, static_cast<int>(v[0]), static_cast<int>(v[1]),
                              static_cast<unsigned>(v[2]), static_cast<unsigned>(v[3]), AllPlanes,
                              ZPixmap);
    if (image == nullptr) {
        fputs("x11tool: cannot read the pixels\n", stderr);
        return 1;
    }
    for (long y = 0; y < v[3]; y++) {
        for (long x = 0; x < v[2]; x++) {
            printf(x > 0 ? " %lx" : "%lx", XGetPixel(image, static_cast<int>(x), static_cast<int>(y)));
        }
        putchar('\n');
    }
    XDestroyImage(image);
    return 0;
}

// Covers the rectangle x, y, width, height of a window with a window of
// its own until that is shown, then destroys it: the server sends the
// window below a real exposure of what was covered.
static int cover(Window w, const long* v) {
    int rx, ry;
    Window child;
    Window root = DefaultRootWindow(dpy);
    if (!XTranslateCoordinates(dpy, w, root, static_cast<int>(v[0]), static_cast<int>(v[1]), &rx, &ry,
                               &child)) {
        return 1;
    }
    XSetWindowAttributes a;
    memset(&a, 0, sizeof a);
    a.override_redirect = True;
    a.background_pixel = BlackPixel(dpy, DefaultScreen(dpy));
    a.event_mask = ExposureMask;
    Window over = XCreateWindow(dpy, root, rx, ry, static_cast<unsigned>(v[2]), static_cast<unsigned>(v[3]),
                                0, CopyFromParent, InputOutput, CopyFromParent,
                                CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
    XMapRaised(dpy, over);
    XEvent e;
    XWindowEvent(dpy, over, ExposureMask, &e);
    XDestroyWindow(dpy, over);
    return 0;
}

/*
 * printHeldKeys --
 *     The key codes the server has down.  A key pressed through the test
 *     extension whose release went to a window as a sent event instead
 *     stays down, and the server repeats it into whatever has the focus.
 */
static void printHeldKeys() {
    char map[32];
    XQueryKeymap(dpy, map);
    std::string codes;
    for (int code = 0; code < 256; code++) {
        if (!(map[code / 8] & (1 << (code % 8)))) continue;
        if (!codes.empty()) codes += ' ';
        codes += std::to_string(code);
    }
    printf("%s\n", codes.empty() ? "none" : codes.c_str());
}

int main(int argc, char** argv) {
    // The operation comes first: only there can an option be asked for.
    if (argc >= 2 && argv[1][0] == '-') {
        qxUsageCheck(&x11toolUsage, 2, argv, qxUsageClosed, 2);
    }
    bool keys = argc == 2 && strcmp(argv[1], "keys") == 0;
    if (argc < 3 && !keys) return usage();
    dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) {
        const char* name = getenv("DISPLAY");
        if (name == nullptr || *name == '\0') {
            fputs("x11tool: cannot open display: DISPLAY is unset\n", stderr);
        } else {
            fprintf(stderr, "x11tool: cannot open display \"%s\"\n", name);
        }
        return 1;
    }
    std::string op = argv[1];
    if (keys) {
        printHeldKeys();
        XCloseDisplay(dpy);
        return 0;
    }
    // The display is closed before the end: XCloseDisplay waits until the
    // server has read every request.  A client that just exits may be shut
    // down by the server, once it sees the hang-up, before its last
    // requests are read (a drag source's last answer would be lost).
    if (op == "convert" && argc == 5 && std::string(argv[4]) == "--stall") {
        return stalledConvert(argv[2], argv[3]);
    }
    if ((op == "convert" && argc == 4) || op == "dnd-source") {
        int status = op == "convert" ? convert(argv[2], argv[3]) : dndSource(argc, argv);
        XCloseDisplay(dpy);
        return status;
    }
    if (op == "own" && (argc == 4 || argc == 5)) {
        std::string mode = argc == 5 ? argv[4] : "";
        if (!mode.empty() && mode != "--format32" && mode != "--silent" && mode != "--incr-stall" &&
            mode != "--slow") {
            return usage();
        }
        return own(argv[2], argv[3], mode);
    }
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
    } else if (op == "hold-slots" && argc == 3) {
        std::vector<Display*> held;
        for (Display* c = XOpenDisplay(nullptr); c != nullptr; c = XOpenDisplay(nullptr)) {
            held.push_back(c);
        }
        if (!held.empty()) {
            XCloseDisplay(held.back());
            held.pop_back();
        }
        printf("held %zu\n", held.size());
        fflush(stdout);
        char buffer[256];
        while (fread(buffer, 1, sizeof buffer, stdin) > 0) {
        }
        for (Display* c : held) XCloseDisplay(c);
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
    } else if (op == "old-drop" && argc == 5) {
        status = oldDrop(w, argv[3], argv[4]);
    } else if (op == "motif-offset" && argc == 5) {
        long dx, dy;
        if (!number(argv[3], &dx) || !number(argv[4], &dy)) return usage();
        status = sendClient(w, XInternAtom(dpy, "_MOTIF_WM_MESSAGES", False), 32,
                            {static_cast<long>(XInternAtom(dpy, "_MOTIF_WM_OFFSET", False)), dx, dy});
    } else if (op == "pixel" && argc == 5) {
        long v[4] = {0, 0, 1, 1};
        if (!number(argv[3], &v[0]) || !number(argv[4], &v[1])) return usage();
        status = printRect(w, v);
    } else if (op == "row" && argc == 6) {
        long y, x1, x2;
        if (!number(argv[3], &y) || !number(argv[4], &x1) || !number(argv[5], &x2) || x2 < x1) {
            XCloseDisplay(dpy);
            return usage();
        }
        long v[4] = {x1, y, x2 - x1 + 1, 1};
        status = printRect(w, v);
    } else if ((op == "rect" || op == "cover") && argc == 7) {
        long v[4];
        for (int i = 0; i < 4; i++) {
            if (!number(argv[3 + i], &v[i]) || (i >= 2 && v[i] < 1)) {
                XCloseDisplay(dpy);
                return usage();
            }
        }
        status = op == "rect" ? printRect(w, v) : cover(w, v);
    } else {
        XCloseDisplay(dpy);
        return usage();
    }
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return status;
}
