// vspStatus.cc -- the status window of plot set-up and the output of plot
// messages.

#include "vspStatus.h"

#include "vcWin.h"

#include <cstdio>
#include <cstring>

// The status window; cleared when it is destroyed.
static vcWindow* statusWindow;

/*
 * forget --
 *     The destroy notification of a window made the status window: clears
 *     the status window if it is still that window.
 */
static void forget(qxWord data, qxWord, qxWord, qxWord) {
    if (reinterpret_cast<vcWindow*>(data) == statusWindow) statusWindow = nullptr;
}

/*
 * vspSetKludgeWindow --
 *     Makes window (or none) the status window.
 * Side effects:
 *     A window new to the role gets a destroy notification that forgets it.
 */
void vspSetKludgeWindow(vcWindow* window) {
    if (window == statusWindow) return;
    if (window != nullptr && !vcWinIsAlive(window)) window = nullptr;
    statusWindow = window;
    if (window != nullptr) vcWinDestroyNotify(window, forget, reinterpret_cast<qxWord>(window));
}

vcWindow* vspGetKludgeWindow() {
    return statusWindow;
}

/*
 * vsp_print_status --
 *     Shows text on the status window's status line, the line cleared
 *     first; without a status window, or for one without a status line
 *     (where the text would vanish), writes it and a newline on standard
 *     error.  A message text's severity bracket ("[E]") is not shown.
 */
int vsp_print_status(qxWord, const char* text) {
    if (text == nullptr) text = "";
    if (text[0] == '[' && text[1] != '\0' && strchr("DSIWEFZ", text[1]) != nullptr &&
        text[2] == ']') {
        text += 3;
    }
    if (statusWindow != nullptr && vcWinHasStatus(statusWindow)) {
        vcWinClearStatus(statusWindow);
        vcWinAddStatus(statusWindow, text);
    } else {
        fprintf(stderr, "%s\n", text);
        fflush(stderr);
    }
    return 0;
}
