// qxCmd.h -- pulling flags out of an argument vector.
//
// A vector is an argument count and array of words, the first word being
// the program.  Words taken by these routines leave the live part of the
// vector (the count goes down); qxCmdParse and qxCmdParse1 keep them
// behind the live words, so the array still holds every word.

#pragma once

#include "qxlib.h"

// Offered a word beginning with "-" or "+" and the word after it (null
// for the last); answers 1 (take the word), 2 (take the word and the
// next), 3 (leave it, go on) or anything else (stop).
typedef int (*qxCmdParseProc)(const char* word, const char* next, qxWord data);

char* qxCmdFlag(int* argc, char** argv, const char* flag, int takesValue);
int qxCmdParse(int* argc, char** argv, const char* const* valueFlags, int nValueFlags,
               char** valueSlots, const char* const* switchFlags, int nSwitchFlags,
               int* switchSlots);
int qxCmdParse1(int* argc, char** argv, qxCmdParseProc fn, qxWord data);
