// vcXTestUtil.h -- what the framework's window tests share: a display of
// their own for each test, the loop's steps run under a time limit, and
// probes of the pixels the server holds.
//
//     struct vcTableX : vcUiX {
//         void SetUp() override {
//             start(&shellV, "vcTableXTest");
//             vcTableInit();
//             open();
//         }
//     };
//
// The default TearDown destroys every window and closes the display.

#pragma once

#include "vcTestUtil.h"
#include "vcWin.h"

#include <functional>
#include <string>

struct vcBrastile;
struct vgCurses;
struct vgDDisplay;
struct vgDWindow;

// How one round of the loop reads the display: its pending X events only;
// its timers and other inputs too; or its pending events with a failure
// the round raises disposed of and a rest of 2 ms after the round (for a
// whole program whose commands may fail, in a probe).
enum class vcXPump { Events, All, Tolerant };

// The flags of a bare test window: no status line, menus or bindings.
constexpr int vcXPlain = vcWinNoStatus | vcWinNoMenus | vcWinNoBindings;

/*
 * vcXPumpUntil --
 *     Runs the loop's steps (flush, read what is pending, the work before
 *     blocking) until done answers true or the seconds pass.
 * Results:
 *     True when done answered true.
 */
bool vcXPumpUntil(vgDDisplay* d, const std::function<bool()>& done, vcXPump how = vcXPump::Events,
                  int seconds = 5);

// The queued drawing done and on the server.
void vcXSync(vgDDisplay* d);

// Two round trips answered with their input run: everything sent or
// typed before has arrived and been handled.  Each of the three rounds
// rests pauseMicros after it.
void vcXSettle(vgDDisplay* d, int pauseMicros = 0);

// The pixel at window point (x, y) of w, y upwards.
unsigned long vcXPixelAt(vgDDisplay* d, vgDWindow* w, int x, int y);

// The colour index of a pixel, the interface colours (16 to 21) first,
// or the basic ones (0 to 15) first; -1 for none.
int vcXColourOf(vgDDisplay* d, unsigned long pixel, bool interfaceFirst = true);

// The pixels of a character cell of cw in w that differ from the cell's
// bottom-left pixel (0 for a blank cell).
int vcXInkedCell(vgDDisplay* d, vgDWindow* w, vgCurses* cw, int row, int col);

// Runs xdotool with the arguments (pointer positions are X's, y down);
// a failure fails the test.
void vcXdotool(const std::string& args);

// Writes the screen to a picture file (any extension convert knows).
void vcXScreenshot(const std::string& path);

// The whole framework started in a scratch folder (vcTestProgramShell,
// prefix as there), with a script facility "probe" whose regions ask for
// 120x80, for a probe that runs a program of its own.
vcBrastile* vcXProbeShell(const char* prefix);

// The error logs (".err" files) of the current folder, each after "log: ".
std::string vcXErrorLogs();

// A property of w's device window as the server holds it, as xprop prints
// it ("WM_NAME(STRING) = \"main\"\n"); the queued requests sent first.
std::string vcXProperty(vcWindow* w, const char* property);

// A test with the interpreter, the region core and (for open) a display.
class vcUiX : public vcUi {
protected:
    vgDDisplay* d = nullptr;
    vcBrastile* shell = nullptr;
    // What pumpUntil reads each round.
    vcXPump pump = vcXPump::Events;

    /*
     * start --
     *     The process's failure handling once, then vcUi's start-up and the
     *     region modules on shell (and the window module with windows).
     */
    void start(vcBrastile* shell, const char* program, bool windows = true);
    // Opens the framework's display as program and gives it to the shell.
    void open();
    // Every window destroyed, then close().
    void TearDown() override;
    // The display's last events run, beforeDestroy (if any), the display
    // closed and vcUi's end.
    void close(void (*beforeDestroy)() = nullptr);

    template <class Done>
    bool pumpUntil(Done done) {
        return vcXPumpUntil(d, done, pump);
    }
    // A bare window on root, its first drawing waited for (checked).
    vcWindow* showPlain(vcRegion* root);

private:
    const char* program_ = nullptr;
};
