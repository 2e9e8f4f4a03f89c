// vscmLoad.h -- loading Kestrelang scripts, through state files.
//
// vscmLoad evaluates a source file (extension "ks") or a state file of
// parsed code in an environment.  A source's parsed tree is kept in a
// state file of its own, in the version sub-directory beside it ("52/"):
// the next load reads the state file instead of parsing, as long as the
// source is older than it; otherwise the source is parsed and the state
// file written again.  A state file that cannot be read or written never
// stops a load: the source is parsed and evaluated all the same.
//
// During the framework's start-up, between vscmParseStartDumps and
// vscmParseEndDumps, one program-wide state file (named after the
// program) takes the place of the per-source files: it either replays the
// recorded trees of every loaded file, in load order, or records them.
// A replay that meets a record of another file than the one being loaded
// gives the file up, and the remaining loads parse their sources.

#pragma once

#include "vscmCell.h"

vscmSexp vscmLoad(const char* file, vscmSexp env);
vscmSexp vscmVload(const char* file, vscmSexp at, vscmSexp env);

// Opens the program-wide state file of the program named by argv[0];
// returns the program's base name (a shared buffer).
const char* vscmParseStartDumps(char** argv);
// Closes the program-wide files (a recorded file takes its place now).
void vscmParseEndDumps();

// Module-internal, for the tests: the program-wide files now open.
int vscm_LoadWindowReading();
int vscm_LoadWindowWriting();
