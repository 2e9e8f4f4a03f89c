// peer_xlibWindow.cc -- the plain Xlib program that bench_vgEvents opens a
// window with: what a programmer writes to show a window with Xlib alone,
// linked against libX11 only, so that its start-up is Xlib's and not a
// larger program's.  Prints "expose" at each exposure.

#include <X11/Xlib.h>
#include <cstdio>

int main() {
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) return 1;
    XSetWindowAttributes a;
    a.event_mask = ExposureMask;
    a.background_pixel = WhitePixel(dpy, DefaultScreen(dpy));
    Window w = XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, 300, 200, 1, CopyFromParent,
                             InputOutput, CopyFromParent, CWEventMask | CWBackPixel, &a);
    XStoreName(dpy, w, "A");
    XMapRaised(dpy, w);
    for (;;) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == Expose) {
            puts("expose");
            fflush(stdout);
        }
    }
}
