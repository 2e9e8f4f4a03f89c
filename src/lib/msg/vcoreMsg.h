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
#define VCORE_STATUS_TOO_LONG 1370 /* "[E]A static text cannot hold %ld bytes." */
// long bytes

// Start-up.
#define VCORE_FAC_LOADING 5000 /* "[S]Starting %s" */
// string program

// The application shell.
#define VCORE_ERRFILE_UNREADABLE 1001 /* "[E]The file %s cannot be read or written." */
// string file name
#define VCORE_TIMER_CANCELLED 1307 /* "[E]The timer has already been cancelled." */
#define VCORE_TIMER_FIRED 1308 /* "[E]The timer has already fired: a one-shot timer\
 cannot be cancelled afterwards." */
#define VCORE_CLOCK_FAILED 1309 /* "[E]The clock cannot be read." */
// Macros.
#define VCORE_MAC_NO_REGION 1006 /* "[E]No region %s in the window runs %s of facility\
 %s." */
// string region name, string command line, string facility name
#define VCORE_MAC_UR_NO_VIEWPORT 1008 /* "[E]Command %s is not recorded: relative user\
 coordinates need a viewport in the recording window." */
// string command name
#define VCORE_MAC_NO_VIEWPORT 1009 /* "[E]%s at %s: user coordinates need a region with\
 a viewport." */
// string command line, string place
#define VCORE_MAC_BAD_USER_XY 1010 /* "[E]User coordinates %s of %s are not two\
 numbers." */
// string text, string command line
#define VCORE_MAC_BAD_FILE_NAME 1050 /* "[E]%s cannot be the name of a macro file." */
// string name
#define VCORE_MAC_RECORDING 1051 /* "[I]Recording a macro into %s." */
// string file name
#define VCORE_MAC_RECORDED 1052 /* "[S]Macro %s recorded." */
// string file name
#define VCORE_MAC_REPLAYING 1053 /* "[S]Replaying macro %s." */
// string file name
#define VCORE_MAC_REPLAYED 1054 /* "[S]Macro replayed." */
#define VCORE_MAC_ALREADY_RECORDING 1055 /* "[E]A macro is being recorded or waits for a\
 dialog: no new recording can start." */
#define VCORE_MAC_CMD_UNNAMED 1058 /* "[E]A command of facility %s has no name: it cannot\
 be recorded." */
// string facility name
#define VCORE_MAC_WIN_UNNAMED 1059 /* "[E]Command %s runs in a window without a name: it\
 cannot be recorded." */
// string command name
#define VCORE_MAC_NO_OPEN 1064 /* "[E]Macro file %s cannot be opened." */
// string file name
#define VCORE_MAC_BAD_MODE 1065 /* "[E]Units %d with origin %d give no macro coordinate\
 mode (units: 0 User, 1 Physical; origin: 0 Absolute, 1 Relative)." */
// int units, int origin
#define VCORE_MAC_NO_WINDOW 1067 /* "[E]Macro %s: the event has no window." */
// string file name
#define VCORE_MAC_LINE_REFUSED 1075 /* "[E]Macro line %d of another tool refused: this\
 tool does not record it: %s" */
// int 0, string the line
#define VCORE_MAC_REMOTE_FAILED 1076 /* "[E]A macro statement failed in another tool: the\
 replay stops.%s" */
// string what the tool said (blank and text), or empty
#define VCORE_MAC_OTHER_TOOL 1077 /* "[S]Not replaying as a registered tool: statements\
 recorded in other tools stop the replay." */
#define VCORE_MAC_REPLAYING_FILE 1078 /* "[E]Macro file %s is being replayed." */
// string file name
#define VCORE_MAC_PLACE_NO_REGION 1079 /* "[E]A macro place names facility %s but no\
 region." */
// string facility name
#define VCORE_MAC_STOPPED 1081 /* "[W]Macro replay stopped." */
#define VCORE_MAC_NOTHING_TO_STOP 1082 /* "[E]No macro is being replayed." */
#define VCORE_MAC_NOT_RECORDING 1083 /* "[E]No macro is being recorded." */
#define VCORE_MAC_NOT_SENT 1084 /* "[E]A macro statement of tool %d cannot be sent\
 from this program: the replay stops." */
// int tool id
#define VCORE_MAC_REGION_LONG 1085 /* "[E]The region name of a macro place is too long:\
 %s..." */
// string the name's first 40 bytes
#define VCORE_MAC_RELATIVE_REMOTE 1087 /* "[E]Macro line %d of another tool cannot be\
 recorded in a relative coordinate mode: %s" */
// int 0, string the line
#define VCORE_MAC_MASTER_NOT_SENT 1088 /* "[W]Other tools cannot be told that this tool\
 records a macro." */
#define VCORE_MAC_CLOSE_NOT_SENT 1089 /* "[W]Other tools cannot be told that the macro\
 recording ended." */
#define VCORE_MAC_NO_REGISTER 1090 /* "[E]The macro messages cannot be registered with\
 the other tools." */
#define VCORE_MAC_RECORDED_FILE 1091 /* "[E]Macro file %s is being recorded: it cannot\
 be replayed." */
// string file name
#define VCORE_MAC_COMMENT_LONG 1092 /* "[E]Comment %.60s... does not fit a macro line of %d\
 bytes." */
// string text, int the line's size
#define VCORE_MAC_NO_FILE_NAME 1093 /* "[E]A macro file needs a name." */
#define VCORE_MAC_LINE_NOT_SENT 1095 /* "[E]A macro line cannot be passed to the master\
 recorder: recording ends." */
#define VCORE_MAC_BAD_TOOL_ID 1096 /* "[E]%s in a macro place is not a tool id." */
// string the digits
#define VCORE_MAC_CROSS_START_NOT_SENT 1097 /* "[E]Other tools cannot be told that a\
 macro replay across tools starts." */
#define VCORE_MAC_CROSS_END_NOT_SENT 1098 /* "[E]Other tools cannot be told that a\
 macro replay across tools ended." */
#define VCORE_MAC_EXIT_SET 1099 /* "[E]The procedure run at the end of the replay is\
 already set." */
#define VCORE_MAC_ACK_NOT_SENT 1100 /* "[E]The tool that sent a macro statement cannot\
 be told that it ran." */
#define VCORE_MAC_HOLD_TOOL 1344 /* "[I]The macro waits for tool %d, which is not\
 running." */
// int tool id
#define VCORE_MAC_HOLD_HELP 1345 /* "[I]Start that tool and the macro goes on by itself;\
 Resume tries again, Cancel stops the macro." */
#define VCORE_MAC_NEWER 1355 /* "[W]The macro file's version %.1f is newer than %.1f:\
 it may not replay as recorded." */
// double file version, double this program's version
#define VCORE_MAC_MASTER_STOPPED 1509 /* "[E]The master recorder of the macro, tool %s,\
 stopped (%s): this tool records no more." */
// string tool id, string the stopped tool's context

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

// Commands and parameters.
#define VCORE_CMD_PARAM_TYPE 1000 /* "[E]A parameter of %s ('%s') of command %s cannot take\
 a value of %s." */
// string current typespec name, string prompt, string command name, string given typespec name
#define VCORE_CMD_DISABLED 1057 /* "[E]Command %s is disabled." */
// string command name
#define VCORE_CMD_ARG_NO_PARSE 1069 /* "[E]Values of %s cannot be read from a command line:\
 %s" */
// string typespec name, string command-line text
#define VCORE_CMD_DISABLED_MSG 1094 /* "[E]Command %s is disabled: %s" */
// string command name, string disabled message
#define VCORE_CMD_CALLBACK_RESULT 1200 /* "[E]Callback %s of command %s (facility %s) must\
 return %s, not %s." */
// string callback, string command, string facility, string parameter typespec, string result typespec
#define VCORE_CMD_CALLBACK_NARGS 1201 /* "[E]Callback %s of command %s (facility %s) must\
 take one argument, not %d." */
// string callback, string command, string facility, int count
#define VCORE_CMD_CALLBACK_ARG 1202 /* "[E]Callback %s of command %s (facility %s) must take\
 the facility's data %s, not %s." */
// string callback, string command, string facility, string facility typespec, string argument typespec
#define VCORE_CMD_DEFAULT_FAILED 1209 /* "[E]The default procedure %s of facility %s failed\
 for command %s." */
// string procedure text, string facility, string command
#define VCORE_CMD_TOO_MANY_ARGS 1342 /* "[E]Command %s was given more arguments than it has\
 parameters." */
// string command name
#define VCORE_CMD_PROC_NARGS 1508 /* "[E]The procedure of command %s must take %d arguments,\
 not %d." */
// string command name, int expected, int count

// Command lines and command tables.
#define VCORE_CMDLINE_TEXT 1211 /* "[I]Command line: %s" */
// string command-line text
#define VCORE_CMDLINE_NO_VARIABLE 1212 /* "[E]Environment variable not set: %s" */
// string text from the variable name on
#define VCORE_CMDLINE_UNBALANCED 1213 /* "[E]Unbalanced parentheses, brackets or braces in:\
 %s" */
// string whole text
#define VCORE_CMDLINE_PICK 1222 /* "[I]More than one command matches; pick one and press\
 Execute." */
#define VCORE_CMDLINE_FACILITY 1223 /* "[I]Commands of %s:" */
// string facility name
#define VCORE_CMDLINE_UNKNOWN 1331 /* "[E]Unknown command: %s" */
// string command-line text

// Alert boxes and error reports (shown in status lines).
#define VCORE_ALERT_NO_LOCATION 1101 /* "[S]This message has no location to track." */
#define VCORE_ALERT_NO_MORE 1102 /* "[S]No further message has a location." */
#define VCORE_ALERT_NO_HELP 1103 /* "[S]No help is available on %s." */
// string topic
#define VCORE_DIALOG_NO_HELP 1106 /* "[S]No help is available for command %s." */
// string command name
#define VCORE_ALERT_TRACK_UNDEFINED 1110 /* "[S]The tracking procedure %s is not defined."\
 */
// string procedure name
#define VCORE_ALERT_TRACK_NO_FILE 1111 /* "[S]The file of %s cannot be found." */
// string location
#define VCORE_ALERT_TRACK_NO_LINE 1112 /* "[S]The line of %s cannot be found." */
// string location
#define VCORE_ALERT_TRACK_NO_WINDOW 1113 /* "[S]There is no window to show the location in."\
 */
#define VCORE_ALERT_TRACK_ANSWER 1120 /* "[S]The tracking procedure %s answered %s." */
// string procedure name, string printed result
#define VCORE_ERR_NOT_STREAM 1121 /* "[E]%s is not an error stream." */
// string printed value

// Regions, windows and events.
#define VCORE_WIN_UNKNOWN 1056 /* "[E]There is no window named %s." */
// string name
#define VCORE_REGION_MACRO_DUPLICATE 1068 /* "[E]Region %s is already registered for macros\
 in this window." */
// string region name
#define VCORE_COORD_NOT_TWO 1073 /* "[E]A position in numbers is expected, not: %s" */
// string text
#define VCORE_REGION_DESTROYED 1320 /* "[E]%s: the region has been destroyed." */
// string operation name
#define VCORE_REGION_NOT_REFRAMED 1321 /* "[E]Region %s has no area yet." */
// string region name
#define VCORE_REGION_NO_CONTEXT 1322 /* "[E]Region %s cannot draw: its window has no drawing\
 context." */
// string region name
#define VCORE_REGION_NO_OPERATION 1323 /* "[E]Facility %s has no operation %s." */
// string facility name, string operation name
#define VCORE_REGION_NO_WINDOW 1324 /* "[E]Region %s is in no window." */
// string region name
#define VCORE_REGION_NO_ROOT 1325 /* "[E]The parents of region %s loop back without reaching\
 a root." */
// string region name
#define VCORE_WIN_DESTROYED 1330 /* "[E]%s: window %s has been destroyed." */
// string operation name, string window name
#define VCORE_WIN_NO_SHELL 1332 /* "[E]A window needs the shell or a parent window." */
#define VCORE_WIN_REGION_DESTROYED 1333 /* "[E]The region of a new window has been\
 destroyed." */
#define VCORE_WIN_OWNER_DESTROYED 1334 /* "[E]The owner region of a new window has been\
 destroyed." */
#define VCORE_EVENT_NO_FACILITY 1340 /* "[E]No region of facility %s is in this window or\
 its parents." */
// string facility name
#define VCORE_REGION_DATA_TYPE 1341 /* "[E]Region data of %s expected (facility %s, region\
 %s)." */
// string typespec name, string facility name, string region name
#define VCORE_EVENT_NO_USER_XY 2500 /* "[E]The position of an event cannot be read in the\
 units of %s." */
// string facility name

// Menus.
#define VCORE_MENU_BAD_ACTION 1301 /* "[E]An entry of menu %s has an action that is neither\
 a string, a command nor a menu." */
// string menu name
#define VCORE_MENU_ENTRY_NUMBER 1303 /* "[E]Invalid entry number: %d" */
// int entry number
#define VCORE_HELP_2355 2355 /* "Show each command entry's key beside its label" */
#define VCORE_HELP_2356 2356 /* "Show the current entry's help in the status line" */
#define VCORE_HELP_2357 2357 /* "Move the pointer onto the default entry when a pop-up opens" */

// Subprocesses, gestures, dialogs and widgets.
#define VCORE_SYS_KILL_FAILED 1302 /* "[E]The process of %s cannot be signalled (system\
 error %d)." */
// string command text, int errno
#define VCORE_PICK_VALUE_RANGE 1311 /* "[E]%d is not a value of %s." */
// int value, string typespec name
#define VCORE_PICK_CELL_FAILED 1312 /* "[E]A cell of the picker cannot be made." */
#define VCORE_GESTURE_UNKNOWN 1348 /* "[S]No command is bound to the gesture %s." */
// string path text
#define VCORE_DIALOG_NEEDS_VALUE 1350 /* "[E]%s needs a value." */
// string prompt
#define VCORE_DIALOG_NO_DEFAULT 1351 /* "[E]Facility %s cannot edit a parameter without a\
 default." */
// string facility name
#define VCORE_RADIO_NO_CHOICE 1352 /* "[E]%s is not one of the choices." */
// string printed value
#define VCORE_GESTURE_PATH 1356 /* "[E]A gesture path holds only the digits 1 to 9 and\
 blanks: %s" */
// string text
#define VCORE_GESTURE_DIAGONALS 1600 /* "[E]A gesture path may turn diagonally at most 12\
 times: %s" */
// string text
#define VCORE_BUTNROW_SHAPE 1401 /* "[E]A button row entry is a name, a label, a command or\
 procedure and a preference list: %s" */
// string printed entry
// Pick lists.
#define VCORE_PICK_CELL_RANGE 1080 /* "[E]Cell (%d, %d) lies outside the list: the last cell\
 is (%d, %d)." */
// int row, int column, int last row, int last column
#define VCORE_PICK_CELL_EMPTY 1072 /* "[E]Cell (%d, %d) of list %s is empty." */
// int row, int column, string region name
#define VCORE_PICK_CELL_NO_LABEL 1071 /* "[E]Cell (%d, %d) of list %s has no label." */
// int row, int column, string region name
#define VCORE_PICK_TABLE_NO_REGION 1086 /* "[E]No region is in cell (%d, %d) of list %s." */
// int row, int column, string region name
#define VCORE_PICK_ITEM_FAILED 1346 /* "[E]The procedure that makes a cell of list %s failed\
 (cell %d, %d)." */
// string region name, int row, int column
#define VCORE_PICK_ITEM_NO_REGION 1347 /* "[E]%s made no region for a list cell." */
// string printed item
#define VCORE_PICK_NOT_ENUM 1402 /* "[E]%s is no value of an enumeration or a mask." */
// string printed value
// File selector: the entries of lists not read yet.
#define VCORE_FILESEL_READ_DIRS 1500 /* "[I]<Read this directory>" */
#define VCORE_FILESEL_READ_FILES 1501 /* "[I]<Read the files>" */
// List editors.
#define VCORE_LISTEDIT_NO_CMD 1610 /* "[E]The preference cmd of list editor %s holds no\
 command." */
// string region name
#define VCORE_LISTEDIT_NO_FIELDS 1611 /* "[E]Command %s makes no fields for list editor %s:\
 it takes no parameters." */
// string command name, string region name
#define VCORE_LISTEDIT_TOO_MANY 1612 /* "[E]List editor %s cannot hold %s rows of %d fields." */
// string region name, string rows, int fields
// Pasting.
#define VCORE_PASTE_FAILED 1650 /* "[W]Pasting could not read the selection: %s." */
// string the reason
#define VCORE_RADIO_NOTHING_CHOSEN 2360 /* "[E]Nothing is chosen in radio box %s." */
// string region name
#define VCORE_RADIO_LABEL 2361 /* "[E]Every label of radio box %s must be a string." */
// string region name
#define VCORE_RADIO_NIL_VALUE 2362 /* "[W]The choice %s has no value." */
// string label

// Help texts of widget preferences.
// Button.
#define VCORE_HELP_2000 2000 /* "auto_repeat: the button fires again while it is held down"\
 */
#define VCORE_HELP_2001 2001 /* "Milliseconds between repeated firings" */
#define VCORE_HELP_2002 2002 /* "fire_on_down: the button fires when pressed, not when\
 released" */
#define VCORE_HELP_2003 2003 /* "close_window: firing closes the button's window" */
#define VCORE_HELP_2004 2004 /* "close_window_first: the window closes before the button\
 fires" */
#define VCORE_HELP_2005 2005 /* "Help text of the button" */
#define VCORE_HELP_2006 2006 /* "perform_highlight: the button shows itself pressed" */
// Enumeration pickers.
#define VCORE_HELP_2010 2010 /* "Columns of a pick list or a mask picker (a mask picker:\
 0 for as many as fit)" */
// Pick lists.
#define VCORE_HELP_2011 2011 /* "Rows a new pick list is made with" */
#define VCORE_HELP_2012 2012 /* "exclusive: one cell at a time is picked" */
#define VCORE_HELP_2013 2013 /* "enhanced_notify: pick notifiers also get the cell's index" */
#define VCORE_HELP_2014 2014 /* "range: a drag picks a rectangle of cells" */
#define VCORE_HELP_2015 2015 /* "will_scroll: compact cells for a list in a scroll region" */
#define VCORE_HELP_2016 2016 /* "Placement of the text in a cell" */
#define VCORE_HELP_2017 2017 /* "Font of the list" */
// Border.
#define VCORE_HELP_2018 2018 /* "Draw the border of a default button" */
#define VCORE_HELP_2019 2019 /* "The border is that of the default button" */
#define VCORE_HELP_2020 2020 /* "Rounded corners" */
#define VCORE_HELP_2021 2021 /* "Draw the corners" */
#define VCORE_HELP_2022 2022 /* "Space above the child, in pixels" */
#define VCORE_HELP_2023 2023 /* "Space below the child, in pixels" */
#define VCORE_HELP_2024 2024 /* "Space left of the child, in pixels" */
#define VCORE_HELP_2025 2025 /* "Space right of the child, in pixels" */
#define VCORE_HELP_2026 2026 /* "Width of the border line, in pixels" */
#define VCORE_HELP_2027 2027 /* "The border takes its space but is not drawn" */
#define VCORE_HELP_2028 2028 /* "Show the keyboard focus on the border" */
#define VCORE_HELP_2029 2029 /* "Do not draw the border indented when pressed" */
#define VCORE_HELP_2030 2030 /* "Colour of the highlight" */
#define VCORE_HELP_2031 2031 /* "Colour of an indented face" */
#define VCORE_HELP_2032 2032 /* "Colour of the shadow" */
#define VCORE_HELP_2033 2033 /* "Colour of the base" */
// Subprocess shells and the script debugger.
#define VCORE_VBG_SHOWING 1020 /* "[S]Showing %s." */
// string the source file of the frame
#define VCORE_VBG_NO_SOURCE 1021 /* "[S]This frame has no source file." */
#define VCORE_VBG_PROMPT 1023 /* "[I]debug> " */
// (the text after the severity is the debugger shell's prompt)
#define VCORE_SHELL_RUNNING 1224 /* "[E]The command %s still runs: the shell cannot start\
 another." */
// string the running command
#define VCORE_VBG_NOT_STRING 1503 /* "[E]A debugger runs a text, not: %s" */
// string value
#define VCORE_VBG_NO_ERROR 1504 /* "[E]There is no failed evaluation to debug." */
#define VCORE_VBG_AT_TOP 1505 /* "[I]Already at the top frame." */
#define VCORE_VBG_AT_BOTTOM 1506 /* "[I]Already at the bottom frame." */
#define VCORE_VBG_NOTHING_TO_RUN 1507 /* "[I]Nothing to run: give a text to run." */
#define VCORE_HELP_2034 2034 /* "Host the command runs on (empty: this one)" */
#define VCORE_HELP_2035 2035 /* "Hang the command up when the shell goes" */
#define VCORE_HELP_2036 2036 /* "NAME=VALUE entries for the command, when the shell sets its own" */
#define VCORE_HELP_2037 2037 /* "Further NAME=VALUE entries, after those of env" */
#define VCORE_HELP_2038 2038 /* "Working directory of the command on the other host" */
// Command shell.
#define VCORE_HELP_2040 2040 /* "Bytes of line history of the shell (0: no history)" */
#define VCORE_HELP_2041 2041 /* "Width of the shell, in columns" */
#define VCORE_HELP_2042 2042 /* "Height of the shell, in lines" */
#define VCORE_HELP_2043 2043 /* "Prompt written before each input line" */
#define VCORE_HELP_2044 2044 /* "Run each input line as a command" */
#define VCORE_HELP_2045 2045 /* "Lines the shell keeps (0: no limit)" */
#define VCORE_HELP_2046 2046 /* "Run a multi-line input line by line" */
#define VCORE_HELP_2047 2047 /* "File name given to the shell's editor" */
// Entry line.
#define VCORE_HELP_2051 2051 /* "Ideal width of the entry line, in columns" */
#define VCORE_HELP_2052 2052 /* "Widest the entry line asks to be, in columns" */
#define VCORE_HELP_2053 2053 /* "Longest line, in bytes" */
#define VCORE_HELP_2054 2054 /* "Size of the prompt, in bytes" */
#define VCORE_HELP_2055 2055 /* "Font of the entry line" */
#define VCORE_HELP_2056 2056 /* "Bytes of line history (0: no history)" */
#define VCORE_HELP_2057 2057 /* "Case of typed letters: Upper, Lower or Either" */
#define VCORE_HELP_2058 2058 /* "Empty the line after Return" */
#define VCORE_HELP_2059 2059 /* "The first typed character replaces the whole line" */
#define VCORE_HELP_2060 2060 /* "The line cannot be changed" */
#define VCORE_HELP_2061 2061 /* "Cursor flash interval, in milliseconds (0: no flashing)" */
#define VCORE_HELP_2062 2062 /* "The pointer entering the line arms the replacement again" */
#define VCORE_HELP_2063 2063 /* "The text holds Shift-JIS double-byte characters" */
#define VCORE_HELP_2111 2111 /* "Style of the border" */
// Frame.
#define VCORE_HELP_2070 2070 /* "Put the bindings line above the status line" */
#define VCORE_HELP_2071 2071 /* "Show no bindings line" */
#define VCORE_HELP_2072 2072 /* "Show the bindings line" */
#define VCORE_HELP_2073 2073 /* "Show a menu bar" */
#define VCORE_HELP_2074 2074 /* "Show a status line" */
// List editor.
#define VCORE_HELP_2080 2080 /* "Rows made with the default values at first" */
#define VCORE_HELP_2081 2081 /* "Fewest rows the list shows" */
#define VCORE_HELP_2082 2082 /* "Rows the list shows when it can" */
#define VCORE_HELP_2083 2083 /* "Most rows the list shows (0: no limit)" */
#define VCORE_HELP_2084 2084 /* "Scroll the list" */
#define VCORE_HELP_2085 2085 /* "Insert a row before the first selected row" */
#define VCORE_HELP_2086 2086 /* "Copy the selected rows" */
#define VCORE_HELP_2087 2087 /* "Copy the selected rows and delete them" */
#define VCORE_HELP_2088 2088 /* "Insert the copied rows before the first selected row" */
#define VCORE_HELP_2089 2089 /* "Delete the selected rows" */
#define VCORE_HELP_2090 2090 /* "Keep the Insert button disabled" */
#define VCORE_HELP_2091 2091 /* "Keep the Copy button disabled" */
#define VCORE_HELP_2092 2092 /* "Keep the Paste button disabled" */
#define VCORE_HELP_2093 2093 /* "Keep the Delete button disabled" */
#define VCORE_HELP_2094 2094 /* "Keep the Cut button disabled" */
#define VCORE_HELP_2610 2610 /* "Command whose parameters are the fields of a row" */
// Scale bar.
#define VCORE_HELP_2107 2107 /* "Show the range of the scale" */
#define VCORE_HELP_2108 2108 /* "Show the value box" */
#define VCORE_HELP_2109 2109 /* "Show the boxes at the ends of the scale" */
#define VCORE_HELP_2110 2110 /* "Keep the value within the range" */
// Gestures.
#define VCORE_HELP_2115 2115 /* "Pixels a stroke must move before it counts as a gesture" */
// Table.
#define VCORE_HELP_2131 2131 /* "Space between cells" */
#define VCORE_HELP_2132 2132 /* "Erase the table before drawing it" */
#define VCORE_HELP_2133 2133 /* "Cells keep their required width" */
#define VCORE_HELP_2134 2134 /* "Cells keep their required height" */
// Arrow.
#define VCORE_HELP_2350 2350 /* "Draw the arrow as a triangle" */
// Toggle buttons and radio boxes.
#define VCORE_HELP_2358 2358 /* "Choices of the radio box: a list of (label value) lists" */
#define VCORE_HELP_2359 2359 /* "Label of the toggle button" */
#define VCORE_HELP_2363 2363 /* "Look of the toggle button" */
#define VCORE_HELP_2364 2364 /* "Procedure run when the toggle button changes" */
// Margin.
#define VCORE_HELP_2370 2370 /* "Left margin, in pixels" */
#define VCORE_HELP_2371 2371 /* "Right margin, in pixels" */
#define VCORE_HELP_2372 2372 /* "Top margin, in pixels" */
#define VCORE_HELP_2373 2373 /* "Bottom margin, in pixels" */
#define VCORE_HELP_2374 2374 /* "Every margin, in pixels, when not 0" */
// Scale.
#define VCORE_HELP_2380 2380 /* "Lowest value of the scale" */
#define VCORE_HELP_2381 2381 /* "Highest value of the scale" */
#define VCORE_HELP_2382 2382 /* "Step of the scale's value" */
#define VCORE_HELP_2383 2383 /* "Ticks along the scale" */
#define VCORE_HELP_2384 2384 /* "Width of the scale, in pixels (0: natural)" */
#define VCORE_HELP_2385 2385 /* "The value cannot be changed by the user" */
// Alert box.
#define VCORE_HELP_1141 1141 /* "Width of the alert box, in pixels" */
#define VCORE_HELP_1142 1142 /* "Height of the alert box, in pixels" */
// Viewport canvas.
#define VCORE_HELP_2410 2410 /* "How the user space keeps its aspect" */
#define VCORE_HELP_2411 2411 /* "Bounds of the user space" */
#define VCORE_HELP_2412 2412 /* "The full user space shown at first" */
#define VCORE_HELP_2413 2413 /* "Width of the canvas, in pixels" */
#define VCORE_HELP_2414 2414 /* "Height of the canvas, in pixels" */
#define VCORE_HELP_2415 2415 /* "Spacing of the fine grid" */
#define VCORE_HELP_2416 2416 /* "Spacing of the coarse grid" */
#define VCORE_HELP_2417 2417 /* "Colour of the fine grid" */
#define VCORE_HELP_2418 2418 /* "Colour of the coarse grid" */
#define VCORE_HELP_2419 2419 /* "Offset of the fine grid's marks" */
#define VCORE_HELP_2420 2420 /* "Offset of the coarse grid's marks" */
// File selector.
#define VCORE_HELP_2100 2100 /* "Initial pattern of the filter field" */
#define VCORE_HELP_2101 2101 /* "Read the directory when the selector is made" */
#define VCORE_HELP_2102 2102 /* "Fixed directories listed instead of the subdirectories" */
#define VCORE_HELP_2103 2103 /* "Columns of the file list (0: no file list, name or filter)" */
#define VCORE_HELP_2104 2104 /* "Columns of the directory list (0: no directory list or path)" */
#define VCORE_HELP_2105 2105 /* "The filter field can be edited" */
#define VCORE_HELP_2400 2400 /* "Entries of the file list: Files, Directories or Both" */
#define VCORE_HELP_2401 2401 /* "Directories matching the filter are listed too" */
#define VCORE_HELP_2402 2402 /* "Heading of the file list" */
#define VCORE_HELP_2403 2403 /* "Heading of the directory list" */
#define VCORE_HELP_2404 2404 /* "Label before the file name field" */
#define VCORE_HELP_2405 2405 /* "Name patterns left out of both lists" */
