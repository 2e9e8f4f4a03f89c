// vcDialog.h -- parameter dialogs: the pop-up that asks for the arguments
// of a command run with fewer (or more) than it takes.
//
// A dialog is a region of the facility "vcDialog" whose data is the dialog
// record.  It shows one editor region per parameter ("edit_" + prompt),
// made by the parameter's editor facility, with its prompt as a label when
// any parameter has one, over a row of the buttons Accept, Apply (when the
// command enables it), Cancel and Help (when the help file named after the
// command's facility holds a section named after the command).  Accept and Apply run the command with
// the editors' values; a missing or unreadable value keeps the dialog open
// with the message in its status line.  One dialog per command is open at
// a time.
//
// Editor facilities register what an editor shows for a parameter without
// a default, and how the dialog learns of the first edit (no-default
// registrations).  Failures are ordinary failures of "vcore": 1350 for a
// parameter without a value, 1351 for an editor facility without a
// registration, 1106 when no help exists for the command.

#pragma once

#include "vscmCell.h"

#include "qxType.h"

struct vcCmd;
struct vcEvent;
struct vcFacility;
struct vcRegion;
struct vcWindow;

// The dialog record (allocation tag "Dialog Info").
typedef struct vcDialog {
    struct vcEvent* event;      // a counted copy of the event that ran the command
    qxTypespec* dataTs;         // the data's typespec
    qxWord data;                // the data: a collector root while it is a script value
    struct vcCmd* cmd;          // a reference
    struct vcWindow* window;    // the pop-up
    struct vcRegion* editors;   // the table "editors"
    struct vcRegion* region;    // the dialog region (named by the command's title)
    int focused;                // the parameter whose editor has the focus, -1 none
    int columns;                // 2 with prompt labels, else 1
    struct vcRegion* owner;     // the region holding the data (a reference), or null
} vcDialog;

extern qxTypespec vcDialogTS;
#define vcDialogVT (&vcDialogTS)

extern struct vcFacility* vcDialogFacV;

void vcDialogInit();

// Opens the dialog of a command run with nargs arguments.
void vcDialogRun(struct vcCmd* cmd, const qxWord* args, int nargs, struct vcEvent* event,
                 qxTypespec* ts, qxWord* data);

// The window of the command's open dialog, or null.
struct vcWindow* vcDialogCmdRunning(struct vcCmd* cmd);

// Registration of an editor facility for parameters without a default:
// the value shown then (copied), and the hook through which a dialog
// subscribes to the editor region's changes (hook (region, function,
// data): function (data) is to be called at the first change).
typedef void (*vcDialogChangeFn)(qxWord data, qxWord v1, qxWord v2, qxWord v3);
typedef void (*vcDialogSubscribeFn)(struct vcRegion* region, vcDialogChangeFn fn, qxWord data);
void vcDialogRegisterNoDefault(struct vcFacility* fac, qxTypespec* ts, qxWord* noDefault,
                               vcDialogSubscribeFn hook);
// The registration of a facility: 1 and its typespec, value and native
// hook (null for a script hook), or 0.
int vcDialog_NoDefault(struct vcFacility* fac, qxTypespec** ts, qxWord** noDefault,
                       vcDialogSubscribeFn* hook);
