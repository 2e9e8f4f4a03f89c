// vcTxShell.h -- command shells: a transcript in a read-only text editor,
// a prompt and an input area after it.  Output is written in front of the
// prompt; Return runs the input as a command line or hands it to the
// shell's return notifiers.

#pragma once

#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;
struct vcEvent;
struct vcNotify;
struct vtx;

// The shell object (tag "vcTxShell").
typedef struct vcTxShell {
    struct vcRegion* region;        // the shell's own region (borrowed)
    struct vcRegion* editor_region; // child region "vtx"
    struct vtx* editor;
    int32_t prompt_line, prompt_col;
    int32_t input_line, input_col;
    char* prompt;
    char* history;                  // history_size + 1 bytes, or null
    int32_t history_used, recall, history_size;
    struct vcNotify* return_notifiers;
    uint8_t flags;                  // vcTxShellFlag*
} vcTxShell;

enum {
    vcTxShellProcessing = 0x40,
    vcTxShellCommands = 0x20,
    vcTxShellCrPending = 0x10,
    vcTxShellInhibited = 0x08,
    vcTxShellSplitLines = 0x04
};

typedef void (*vcTxShellReturnFn)(qxWord data, qxWord event, qxWord text, qxWord unused);

extern qxTypespec vcTxShellTS;
#define vcTxShellVT (&vcTxShellTS)

extern struct vcFacility* vcTxShellFacV;

void vcTxShellInit();
void vcTxShellPrintString(struct vcRegion* region, const char* text);
void vcTxShellTypeIn(struct vcRegion* region, const char* text, int run, struct vcEvent* event);
void vcTxShellSetDefault(struct vcRegion* region, const char* text);
void vcTxShellCallOnReturn(struct vcRegion* region, vcTxShellReturnFn fn, qxWord data);
void vcTxShellInhibitInput(struct vcRegion* region, int flag);
struct vcRegion* vcTxShellBeginProcessing(struct vcRegion* region, struct vcEvent* event,
                                          const char* text);
void vcTxShellEndProcessing(struct vcRegion* region);
int vcTxShellIsProcessing(struct vcRegion* shell);
void vcTxShellSaveHistory(struct vcRegion* region, const char* line);
const char* vcTxShellLastHistory(struct vcRegion* region);
void vcTxShellUpdate(struct vcRegion* region);

// The shell object of a region (1341 for a region of another kind).
vcTxShell* vcTxShellData(struct vcRegion* region);
// Return, with an event or none.
void vcTxShell_Process(vcTxShell* sh, struct vcEvent* event);
// History recall: older 1, newer 0.
void vcTxShell_Recall(vcTxShell* sh, int older);
