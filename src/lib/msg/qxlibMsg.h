#define QXLIB_M_VERSION 0 /* "5.0.0" */
// qxlibMsg.h -- the messages of the foundation library: the source of the
// message file "qxlib.vmb" (compiled by qxmsgc) and the numbers that the
// library's code throws.  The version line above must stay the first line.
//
// Each text begins with its severity; the comment after it names the
// arguments a caller passes, in order, as int, long, double or string
// (const char*).  Help texts of preferences carry no severity.

#pragma once

#define QXLIB_M_TOOL -1 /* "qxlib" */
#define QXLIB_M_TOOLVERSION -2 /* "5.0" */

// Message files.
#define QXLIB_MSG_NONAME 1001 /* "[E]No message file name was given (extension %s)." */
// string extension
#define QXLIB_MSG_BADNAME 1002 /* "[E]The message file name %s.%s is not a valid file name." */
// string name, string extension
#define QXLIB_MSG_NOTFOUND 1003 /* "[E]Message file %s was not found along the search path." */
// string file name
#define QXLIB_MSG_NOOPEN 1004 /* "[E]Cannot open message file %s." */
// string path
#define QXLIB_MSG_BADHEADER 1005 /* "[E]Message file %s has a damaged header or index." */
// string path
#define QXLIB_MSG_SHORTINDEX 1006 /* "[E]The index of message file %s is cut short." */
// string path
#define QXLIB_MSG_VERSION 1007 /* "[E]Message file %s is not of the tool or version\
 this program expects." */
// string path
#define QXLIB_MSG_BADHANDLE 1020 /* "[E]The handle given is not that of an open message file." */
#define QXLIB_MSG_NOMSG 1021 /* "[E]There is no message %d in message file %s." */
// int number, string path
#define QXLIB_MSG_NOSEEK 1022 /* "[E]Cannot seek to message %d in message file %s." */
// int number, string path
#define QXLIB_MSG_NOREAD 1023 /* "[E]Cannot read message %d from message file %s." */
// int number, string path

// Error objects: a generated message text that is malformed; the text
// follows as the next error of the chain.
#define QXLIB_ERR_NOBRACKET 1101 /* "[E]A message text does not begin with its severity\
 in brackets." */
#define QXLIB_ERR_NOSEVERITY 1104 /* "[E]A message text has no severity closed by \"]\"." */
#define QXLIB_ERR_EMPTYSEVERITY 1106 /* "[E]A message text has an empty severity field." */
#define QXLIB_ERR_NOTEXT 1107 /* "[E]A message text has nothing after its severity." */
#define QXLIB_ERR_CUT 1110 /* "[E]A message text was too long and has been cut short." */

// Help texts of the error preferences "err" and of the exception
// preference "catch_signals".
#define QXLIB_HELP_ACTION_STATUS 1144 /* "Where Status messages are shown:\
 statusLine, alertBox or disabled." */
#define QXLIB_HELP_ACTION_NOTE 1145 /* "Where Notes are shown:\
 statusLine, alertBox or disabled." */
#define QXLIB_HELP_ACTION_WARNING 1146 /* "Where Warnings are shown:\
 statusLine, alertBox or disabled." */
#define QXLIB_HELP_ACTION_ERROR 1147 /* "Where Errors are shown:\
 statusLine, alertBox or disabled." */
#define QXLIB_HELP_STYLE_STDERR 1148 /* "How errors are written on the error output:\
 terse or verbose." */
#define QXLIB_HELP_STYLE_STATUSLINE 1149 /* "How errors are written in the status line:\
 terse or verbose." */
#define QXLIB_HELP_STYLE_ALERTBOX 1150 /* "How errors are written in alert boxes:\
 terse or verbose." */
#define QXLIB_HELP_STDOUT 1151 /* "On: error messages go to standard output\
 instead of standard error." */
#define QXLIB_HELP_LOGGING 1152 /* "On: every error except Status messages is\
 appended to the error log file." */
#define QXLIB_HELP_KEEP_LOGFILES 1153 /* "How many older error log files of this program\
 are kept; older ones are removed." */
#define QXLIB_HELP_CATCH_SIGNALS 1154 /* "Yes: bus errors, segmentation violations and\
 floating-point exceptions become exceptions the program can recover from." */

// Number conversion.
#define QXLIB_CVT_STYLE 1200 /* "[E]Unknown number style %d (styles are 0 to 3)." */
// int style

// Portable binary files.
#define QXLIB_BIN_VERSION 1300 /* "[E]Binary file %2$s has header version %1$d;\
 only version 1 can be read." */
// int version, string path
#define QXLIB_BIN_INVALID 1301 /* "[E]A binary file header is not marked valid." */
#define QXLIB_BIN_REALS 1302 /* "[E]Binary file %s holds real numbers of another width,\
 which cannot be converted." */
// string path
#define QXLIB_BIN_MODE 1306 /* "[E]Binary file %s: unknown mode \"%s\" (r, w or w+)." */
// string path, string mode
#define QXLIB_BIN_HANDLE 1310 /* "[E]Not a valid binary file handle." */
#define QXLIB_BIN_NOARG 1311 /* "[E]A binary file needs a path or stream and a mode." */
#define QXLIB_BIN_LONGSTRING 1312 /* "[E]A string of %d bytes is longer than the %d bytes\
 a binary file string can hold." */
// int length, int 255
#define QXLIB_BIN_NOFIT 1320 /* "[E]A number in binary file %s does not fit: written\
 with %d bytes, read into %d." */
// string path, int writer's size, int local size

// Typespecs and conversion.
#define QXLIB_TYPE_NOTINT 1400 /* "[E]\"%s\" is not an integer." */
// string text
#define QXLIB_TYPE_INTRANGE 1401 /* "[E]%s is out of range: the value must lie\
 from %ld to %ld." */
// string text, long minimum, long maximum
#define QXLIB_TYPE_NOTFLOAT 1402 /* "[E]\"%s\" is not a number." */
// string text
#define QXLIB_TYPE_FLOATRANGE 1403 /* "[E]%s is out of range: the value must lie\
 from %g to %g." */
// string text, double minimum, double maximum
#define QXLIB_TYPE_NONAME 1404 /* "[E]\"%s\" is none of: %s." */
// string text, string names joined by ", "
#define QXLIB_TYPE_AMBIGUOUS 1405 /* "[E]\"%s\" is ambiguous." */
// string text
#define QXLIB_TYPE_MASKBITS 1407 /* "[E]\"%s\" sets bits beyond the names of the mask." */
// string text
#define QXLIB_TYPE_REFUSED 1408 /* "[E]\"%2$s\" is not a valid %1$s." */
// string typespec name, string text
#define QXLIB_TYPE_NOCONVERT 1409 /* "[E]No conversion from %s to %s." */
// string source name, string target name
#define QXLIB_TYPE_NOREAD 1414 /* "[E]File %s cannot be opened for reading." */
// string text
#define QXLIB_TYPE_BADFILENAME 1415 /* "[E]\"%s\" is not a valid file name." */
// string text
#define QXLIB_TYPE_NOWRITE 1416 /* "[E]File %s cannot be created." */
// string text
#define QXLIB_TYPE_NOREADWRITE 1417 /* "[E]File %s can neither be read nor created." */
// string text

// Preferences and ini files.
#define QXLIB_PREF_UNKNOWN 1500 /* "[E]There is no option %s." */
// string tool.option
#define QXLIB_PREF_BADLINE 1501 /* "[E]The value of this ini file line is not valid." */
#define QXLIB_PREF_EXISTS 1502 /* "[E]The preferences of %s already have an option %s." */
// string tool name, string option name
#define QXLIB_PREF_NOQUOTE 1503 /* "[E]A quoted value has no closing quote." */
#define QXLIB_PREF_TRAILING 1504 /* "[E]Only a comment may follow a quoted value." */

// Formatted output.
#define QXLIB_PRINTF_FORMAT 1600 /* "[E]Bad printf format: \"%s\"." */
// string format

// Exceptions: a machine fault caught as an exception.
#define QXLIB_EX_SIGNAL 2001 /* "[E]%s.\nReceipt of this message indicates an unspecified\n\
system-level error.\n\n1.  Save your data under a new name.\n\n2.  Exit the tool." */
// string fault
