// vcBenchKeys.h -- what the benchmarks that type into a whole program
// share: the program started once with its output on a pipe, its window
// found by name, rounds of keys typed through XTest from the benchmark's
// own connection, each round until a line per key was read back.

#pragma once

#include "qxBench.h"
#include "vgBenchX.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The window of a name below the root, or None.
inline Window vcBenchFindNamed(Display* dpy, Window w, const char* name) {
    char* got = nullptr;
    if (XFetchName(dpy, w, &got) && got != nullptr) {
        bool same = strcmp(got, name) == 0;
        XFree(got);
        if (same) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &count)) return None;
    Window found = None;
    for (unsigned i = 0; i < count && found == None; i++) found = vcBenchFindNamed(dpy, children[i], name);
    if (children != nullptr) XFree(children);
    return found;
}

// Ends the programs started, before the benchmark's X server goes.
inline void vcBenchEnded(pid_t pid) {
    static std::vector<pid_t> started;
    if (pid > 0) started.push_back(pid);
    static bool registered = false;
    if (registered) return;
    registered = true;
    atexit([] {
        for (pid_t p : started) kill(p, SIGTERM);
        for (pid_t p : started) waitpid(p, nullptr, 0);
    });
}

/*
 * A program that prints a line per key: started once, its window found
 * by name, typed into through XTest from this process's own connection.
 */
struct vcBenchKeyPeer {
    Display* dpy = nullptr;
    Window w = None;
    int to = -1, from = -1;
    pid_t pid = -1;
    KeyCode key = 0;

    vcBenchKeyPeer(const std::vector<std::string>& args, const std::string& input, const char* title) {
        dpy = XOpenDisplay(nullptr);
        key = XKeysymToKeycode(dpy, XK_a);
        pid = vgBenchSpawn(args, input, &to, &from);
        vcBenchEnded(pid);
        std::string seen;
        if (pid < 0 || !vgBenchRead(from, &seen, "ready\n", 20000)) return;
        w = vcBenchFindNamed(dpy, DefaultRootWindow(dpy), title);
    }
    // Types the keys and reads a line for each (or the lines given); the
    // seconds it took, or -1.
    double round(int keys, int lines = -1) {
        if (lines < 0) lines = keys;
        XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
        XSync(dpy, False);
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < keys; i++) {
            XTestFakeKeyEvent(dpy, key, True, CurrentTime);
            XTestFakeKeyEvent(dpy, key, False, CurrentTime);
        }
        XFlush(dpy);
        int seen = 0;
        while (seen < lines) {
            pollfd p = {from, POLLIN, 0};
            char buffer[4096];
            ssize_t n = poll(&p, 1, 10000) > 0 ? read(from, buffer, sizeof buffer) : 0;
            if (n <= 0) return -1;
            for (ssize_t i = 0; i < n; i++) seen += buffer[i] == '\n';
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

// Rounds of a peer, each typing keys until the lines come (a line per key
// when lines is -1), timed by the benchmark's manual time.
inline void vcBenchKeyRounds(benchmark::State& state, vcBenchKeyPeer& peer, int keys,
                             int lines = -1) {
    if (peer.w == None) {
        state.SkipWithError("the program showed no window");
        return;
    }
    for (auto _ : state) {
        double t = peer.round(keys, lines);
        if (t < 0) {
            state.SkipWithError("the lines did not come");
            return;
        }
        state.SetIterationTime(t);
    }
}
