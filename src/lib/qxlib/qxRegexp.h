// qxRegexp.h -- regular expressions: patterns compiled into byte-coded
// programs, matched by a backtracking matcher with nine sub-matches.
//
// Syntax: branches separated by "|"; pieces are atoms optionally followed
// by "*", "+" or "?"; atoms are "(" pattern ")", ".", "^", "$", a bracket
// expression "[...]" or "[^...]", a backslash and any character (that
// character), or any other character.  The match is the leftmost one; at
// each choice the matcher tries branches in order and repetitions longest
// first, and a sub-expression repeated holds the text of its last
// iteration.
//
// Every error is thrown with the tag qxExFailed as an error of the tool
// "qxRegexp", severity Error, number 0, whose text names the fault.
//
// Compiling and matching keep their state per call: any number of
// programs can be compiled and matched at once.

#pragma once

#include "qxlib.h"

// Sub-expressions 1 to 9 besides the whole match (slot 0).
#define QX_REGEXP_NSUBEXP 10

// Longest program, magic byte included.
#define QX_REGEXP_MAXPROG 32766

// A compiled program: these fields and, in the same block right after
// them, the program bytes (the magic byte, then the nodes).
typedef struct qxRegexp {
    char start;             // a match can only begin with this character; 0: any
    char anchored;          // 1: a match can only begin at the start of the text
    const char* must;       // literal every match contains (in the program), or null
    int mustLength;         // its length
    char runPlus;           // with run: the second set is repeated once at least
    // A set followed by a repeated set and nothing else: 256 flags by
    // character for each set (first, then the run), kept in the same block
    // after the program bytes; null for any other program.
    const unsigned char* run;
} qxRegexp;

// The position of every slot after a match: where its text starts and
// where it ends (just past its last character); null for a slot that
// took no part.  It points into the text that was matched.
typedef struct qxRegexpMatch {
    const char* startp[QX_REGEXP_NSUBEXP];
    const char* endp[QX_REGEXP_NSUBEXP];
} qxRegexpMatch;

static_assert(sizeof(qxRegexpMatch) == 2 * QX_REGEXP_NSUBEXP * sizeof(const char*),
              "a match record is 20 pointers: 10 starts, then 10 ends");

// The program bytes of a compiled program.
unsigned char* qxRegexpProgram(qxRegexp* program);

qxRegexp* qxRegexpCompile(const char* pattern);
void qxRegexpDestroy(qxRegexp* program);
void qxRegexpDestroyVar(qxRegexp** var);

int qxRegexpExec(qxRegexp* program, qxRegexpMatch* match, const char* text);
// The leftmost match at offset or later, "^" meaning the text's start.
int qxRegexpExecFrom(qxRegexp* program, qxRegexpMatch* match, const char* text, size_t offset);

// Expands a template into dest.  qxRegexpReplace trusts dest to be large
// enough and cannot check it; our own code must use qxRegexpReplaceN, which
// is told the size of dest, cuts the expansion to fit and says so (-1).
void qxRegexpReplace(qxRegexp* program, const qxRegexpMatch* match, const char* source,
                     char* dest);
int qxRegexpReplaceN(qxRegexp* program, const qxRegexpMatch* match, const char* source,
                     char* dest, size_t size);

char* qxRegexpGetMatchAlloc(const qxRegexpMatch* match, int slot);
int qxRegexpGetMatch(const qxRegexpMatch* match, int slot, char* dest, size_t size);
