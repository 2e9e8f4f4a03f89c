// qxUsage.h -- a program's usage text: "--help" and "-h" answer it on
// standard output, and a word the program does not know is refused with
// it on standard error.

#pragma once

#include <cstdio>

// One option: its words ("-tool TID": the option, then one name for each
// word it takes) and one line saying what it does.
typedef struct qxUsageOption {
    const char* words;
    const char* help;
} qxUsageOption;

// A program's usage.  The standard layout is "usage: NAME FORM" for the
// first form, the name under "usage:" for each further one, then one line
// per option and the line of "-h, --help".  A program whose usage text is
// fixed elsewhere prints it with its own print procedure instead.
typedef struct qxUsage {
    const char* name;                 // the program's name in its messages
    const char* forms;                // the words after the name; forms apart by '\n'
    const qxUsageOption* options;     // ends with null words; null for none
    void (*print)(FILE* to);          // the program's own text, or null
} qxUsage;

// How qxUsageCheck judges the words beginning with '-'.
enum {
    qxUsageClosed = 0,     // each must be one of the options
    qxUsageOpen = 1,       // only those beginning with "--": the single-dash
                           // words belong to other parsers (toolkit options,
                           // preferences, negative numbers)
    qxUsageHelpOnly = 2    // none: the program reads them itself
};

// Prints the usage text on the stream.
void qxUsagePrint(const qxUsage* usage, FILE* to);

// Reads the words before "--": "--help" or "-h" among them prints the
// usage on standard output and exits 0; otherwise an option the mode does
// not allow is refused with status.
void qxUsageCheck(const qxUsage* usage,   // the program's usage
                  int argc,               // number of words, the program's name first
                  char** argv,            // the words
                  int mode,               // qxUsageClosed, qxUsageOpen or qxUsageHelpOnly
                  int status);            // exit status of a refusal

// Prints "NAME: WHY" (when why is not null) and the usage on standard
// error, and exits with status.
[[noreturn]] void qxUsageRefuse(const qxUsage* usage, const char* why, int status);
