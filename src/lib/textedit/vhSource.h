// vhSource.h -- help sources: the text form that the help builder vhbc
// compiles into help files.
//
// A source is read line by line.  A line that begins with "@" is a
// directive, unless it begins with "@@", which stands for a body line
// beginning with one "@":
//
//     @topic TEXT      the header's topic (at most 127 bytes)
//     @chapter TEXT    the header's chapter, the document's title
//     @number N        the header's chapter number
//     @section NAME    starts a section named NAME (names differ in more
//                      than letter case)
//     @index NAME      an index entry at this place of the current section
//
// The three header directives come before the first section, once each.
// Every other line goes into the current section's body as it is, ".-b-."
// (block title) and ".-s-." (section title) lines included; a last line
// without a newline gets one.  Empty lines before the first section are
// passed over; any other text there is an error, as is a source without
// a section.

#pragma once

#include "vh.h"

#include <cstdio>

// Why a source could not be compiled, and on which line (from 1).
typedef struct vhSourceProblem {
    int line;
    char why[256];
} vhSourceProblem;

int vhSourceCompile(FILE* in, quorrDocument* doc, vhSourceProblem* problem);
