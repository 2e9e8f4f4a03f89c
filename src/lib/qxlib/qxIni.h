// qxIni.h -- ini files: preference values in text, one option a line.
//
// A line reads, after an optional "|5.0" token,
//
//     [tool.]option value [| comment]
//
// Tool and option names compare in lower case; a line without a tool part
// belongs to every tool ("**global**").  A line beginning with "|" that is
// not the token is a comment.  At start-up (qxPrefParse) a value may also
// be one double-quoted string with backslash escapes.  Files are found
// along the search path by tool name ("quillamot" -> "quillamot.ini").
// A "file" that is not a regular file (a directory, a FIFO) is not found.
//
// At start-up each ini file is loaded once into a registry of text-valued
// databases, one per tool named, which is then merged into the real
// databases: values set by a call or on the command line stay, and a
// tool's own line wins over a "**global**" line whatever their order.
//
// Failures (ordinary failures, "qxlib"):
//     1501 (location: file, line)   a value is malformed or does not parse
//     1503                          a quoted value has no closing quote
//     1504                          text other than a comment follows one

#pragma once

#include "qxPref.h"

#include <cstddef>
#include <cstdio>

// Called with each line qxPrefReadIniFile does not take; 0 stops reading.
typedef int (*qxPrefIniLineProc)(qxWord context, const char* line);

// Reads an ini file straight into db: the lines of db's tool and of
// "**global**" naming its options set them (unless set by a call or on the
// command line); every other line goes to fn (qxDummyProc: none).
// Results: 1 when the whole file was read; 0 when it was not found or fn
// stopped.  A value that does not parse is thrown after the file is closed.
int qxPrefReadIniFile(qxPrefDB* db, const char* iniName, qxPrefIniLineProc fn, qxWord context);

// Rewrites the file with db's values: its lines are replaced in place
// (keeping their comments), every other line is kept, and changed options
// that had no line are appended (with "tool." when writeToolPrefix).  The
// new text goes to NAME.tmp, which replaces the file only when every write
// succeeded.  Results: 1 when written; 0 on any failure, the old file
// then left as it was.
int qxPrefWriteIniFile(qxPrefDB* db, const char* fileName, int writeToolPrefix);

/*
 * Internal steps, shared with the preference databases and the tests.
 */

// Longest tool and option name kept from an ini line, zero excluded.
#define QX_PREF_INI_NAME_MAX 79

// One line split by the grammar.
typedef struct qxPrefIniLine {
    char tool[QX_PREF_INI_NAME_MAX + 1];     // lower case; QX_PREF_GLOBAL for none
    char option[QX_PREF_INI_NAME_MAX + 1];   // lower case
    int namedTool;                           // the line named its tool
    int marked;                              // the line began with "|5.0"
    const char* value;                       // the value within the line
    size_t valueLength;                      // without surrounding white space
} qxPrefIniLine;

// Splits a line; 1 for an option line, 0 for a comment or a blank line.
int qxPref_IniSplit(const char* line, qxPrefIniLine* out);

// The start-up reading of a value: a quoted string (throws 1503, 1504), or
// the text before a "|" comment.  The text goes to buf (emptied first).
struct qxStrBuf;
void qxPref_IniValue(const char* value, size_t length, int quoted, struct qxStrBuf* buf);

// Finds and opens an ini file for reading; path receives its full path
// (VS_PATH_SIZE bytes) and *name the name remembered for it.  Null when
// not found or not a regular file.
FILE* qxPref_IniOpen(const char* iniName, char* path, const char** name);

// Loads an ini file into the ini registry (once per run): 1 when found.
int qxPref_IniLoad(const char* iniName);

// Applies the ini registry to every database.
void qxPref_IniMerge();

// Forgets every loaded file and the ini registry (for tests and benchmarks
// that load the same files again).
void qxPref_IniForget();
