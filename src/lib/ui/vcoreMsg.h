#define VCORE_M_VERSION 0 /* "5.0.0" */
// vcoreMsg.h -- the messages of the framework core: the source of the
// message file "vcore.vmb" (compiled by qxmsgc) and the numbers that the
// framework throws and reports.  The version line above must stay the
// first line.
//
// Each text begins with its severity; the comment after it names the
// arguments a caller passes, in order, as int, long, double or string
// (const char*).  A "value" argument is the printed form of a value.

#pragma once

#define VCORE_M_TOOL -1 /* "vcore" */
#define VCORE_M_TOOLVERSION -2 /* "5.0" */

// The name under which the framework opens this file.
#define VCORE_MSG_FILE "vcore"

// Geometry.
#define VCORE_RECT_INVALID 1300 /* "[E]Invalid rectangle: %s (four integers\
 x1,y1,x2,y2 are expected)." */
// string the text given for the rectangle

// Facilities.
#define VCORE_FAC_UNKNOWN 1005 /* "[E]There is no facility named %s." */
// string name
#define VCORE_FAC_MENUS_MISSING 1363 /* "[E]Menus cannot be given to facility %s: the\
 menu type is not registered." */
// string facility name
#define VCORE_FAC_NOT_PACKAGE 1364 /* "[E]%s is not a package." */
// string value
#define VCORE_NOT_PROCEDURE 1365 /* "[E]%s is not a procedure." */
// string value

// Notification lists.
#define VCORE_NOTIFY_NOT_PROC 1011 /* "[E]%s is not a procedure: it cannot be called\
 on a notification." */
// string value

// Commands.
#define VCORE_CMD_NARGS 1203 /* "[E]Command %s of facility %s: its procedure takes %d\
 arguments, not %d." */
// string command name, string facility name, int count, int expected
#define VCORE_CMD_DATA_TYPE 1204 /* "[E]Command %s of facility %s: the facility's data is\
 %s, but the callback's first argument is %s." */
// string command name, string facility name, string facility typespec,
// string callback typespec
#define VCORE_CMD_EVENT_TYPE 1205 /* "[E]Command %s of facility %s: the callback's second\
 argument is %s, not an event." */
// string command name, string facility name, string callback typespec
#define VCORE_CMD_MACRO_UNNAMED 1207 /* "[E]A command without a name cannot be recorded in\
 macros (facility %s)." */
// string facility name
#define VCORE_CMD_APPLY_NOPARAMS 1208 /* "[E]Command %s of facility %s has no parameters:\
 it cannot have an Apply button." */
// string command name, string facility name
#define VCORE_CMD_TOO_MANY_PARAMS 1210 /* "[E]Command %s of facility %s: %d parameters are\
 more than a command can take." */
// string command name, string facility name, int count
#define VCORE_CMD_PARAM_INDEX 1214 /* "[E]Command %s has no parameter %d." */
// string command name, int index

// Two-dimensional arrays.
#define VCORE_ARRAY_INDEX 1360 /* "[E]Array position (%ld, %ld) lies before the\
 array's first row or column." */
// long row, long column
#define VCORE_ARRAY_COUNT 1361 /* "[E]An array cannot move %ld rows." */
// long count
#define VCORE_ARRAY_TOO_LARGE 1362 /* "[E]An array of %ld rows by %ld columns of %ld\
 bytes is too large." */
// long rows, long columns, long entry size

// Start-up.
#define VCORE_FAC_LOADING 5000 /* "[S]Starting %s" */
// string program

// The application shell.
#define VCORE_ERRFILE_UNREADABLE 1001 /* "[E]The error file %s cannot be read." */
// string file name
#define VCORE_TIMER_CANCELLED 1307 /* "[E]The timer has already been cancelled." */
#define VCORE_TIMER_FIRED 1308 /* "[E]The timer has already fired: a one-shot timer\
 cannot be cancelled afterwards." */
#define VCORE_CLOCK_FAILED 1309 /* "[E]The clock cannot be read." */
#define VCORE_MAC_NO_REPLAY 1395 /* "[S]Macro file %s cannot be replayed: macro replay is\
 not available." */
// string file name

// Help texts of the application preferences.
#define VCORE_HELP_BINDINGS_TIMEOUT 2340 /* "Milliseconds after a key or button before the\
 bindings display is brought up to date" */
#define VCORE_HELP_GC_TIMEOUT 2341 /* "Milliseconds of quiet after input before script\
 memory is collected" */
#define VCORE_HELP_LEFTY 2342 /* "Swap the left and right mouse buttons" */
#define VCORE_HELP_METRIC 2343 /* "Show lengths in metric units" */
#define VCORE_HELP_FILENAME_COMPAT 2344 /* "Keep file names compatible with older\
 releases" */
#define VCORE_HELP_COUNTDOWN_INIT 2345 /* "Show the progress of loading the script files\
 at start-up" */
#define VCORE_HELP_UI 2346 /* "Look of the widgets: OpenLook or Motif" */
#define VCORE_HELP_FOCUS_CURSOR 2347 /* "Show the focus cursor in the window that has the\
 keyboard" */
