// vgDWinFixture.h -- the fixture of the in-process device tests: a display
// made with extra arguments, one mapped 200x100 window and a context on it,
// and its pixels read back at device coordinates.

#pragma once

#include <gtest/gtest.h>

#include "vgColor.h"
#include "vgDContext.h"
#include "vgDDisplay.h"
#include "vgDFont.h"
#include "vgDWindow.h"
#include "vgSize.h"

#include "qxErrReport.h"
#include "qxEx.h"

#include <X11/Xutil.h>

#include <string>
#include <vector>

namespace {

void onInput(vgDWindow*, int, int, int, void*, int) {}
void onConfigure(vgDWindow*, int, int, void*) {}
void onExpose(vgDWindow*, const vgRect*, void*) {}
void onPoint(vgDWindow*, int, int, void*) {}
void onData(vgDWindow*, void*) {}
void onDrop(vgDWindow*, const char*, int, int, void*) {}

constexpr int W = 200, H = 100;

// A display made with extra arguments, one mapped 200x100 window and a
// context on it.
struct vgDWinFixture : ::testing::Test {
    vgDDisplay* d = nullptr;
    vgDWindow* w = nullptr;
    vgDContext* c = nullptr;

    void open(std::vector<std::string> args = {}) {
        static bool started;
        if (!started) {
            static int argc0 = 1;
            static char name0[] = "vgDWinFixture";
            static char* argv0[] = {name0, nullptr};
            qxErrInit(&argc0, argv0);
            qxExInit(&argc0, argv0);
            started = true;
        }
        args.insert(args.begin(), "vgDWinFixture");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(args.size());
        d = vgDCreateDisplay(&argc, argv.data(), onInput, onConfigure, onExpose, onPoint, onData,
                             onPoint, onData, onDrop, onData, onData);
        vgSize* size = vgSizeAlloc();
        size->idealWidth = W;
        size->idealHeight = H;
        size->set = vgSizeIdealWidthSet | vgSizeIdealHeightSet;
        w = vgDCreateWindow(d, "A", vgDWinNoDecoration, nullptr, nullptr, size, nullptr, nullptr,
                            nullptr, nullptr);
        vgSizeFree(size);
        XEvent e;
        ASSERT_EQ(vgDWaitForEvent(d, Expose, &e), 0);
        vgDProcessPending(d);
        c = vgDCreateContext(w);
    }
    void TearDown() override {
        vgD_FontLoaderV = [](Display* dpy, const char* name) { return XLoadQueryFont(dpy, name); };
        if (c != nullptr) vgDDestroyContext(c);
        if (d != nullptr) vgDDestroyDisplay(d);
    }
    // The pixel at device (x, y).
    unsigned long at(int x, int y) {
        vgDFlushDisplay(d);
        XImage* img = XGetImage(d->dpy, w->xid, x, H - y - 1, 1, 1, AllPlanes, ZPixmap);
        unsigned long p = XGetPixel(img, 0, 0);
        XDestroyImage(img);
        return p;
    }
};

}  // namespace
