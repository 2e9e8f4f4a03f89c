// vscmInit.h -- the interpreter's start-up: its preferences, the switches
// of its state files and the order in which its parts come up.
//
// vscmInit runs once, from the program's start-up, with the command line:
// it makes the preference database "kestrel" and takes the options of the
// tool "quillamot" from "quillamot.ini" and the command line (words such
// as "-kestrel.block_size 64" or "+kestrel.verbose" leave argv), then the
// interpreter's own switches "-writestate", "-nostate" and "-readstate
// FILE"; brings up the heaps, the cell layer, the builtins and the
// evaluators; and loads the script library "vscmLib.ks", found along the
// search path, into the package "kestrel".

#pragma once

#include "vscmCell.h"

#include "qxType.h"

// The language's name and the extension of its source files.
extern const char vscmKestrelNameV[];       // "Kestrelang"
extern const char vscmSrcExtensionV[];      // "ks"
// The script library loaded at start-up.
extern const char vscmLibFileV[];           // "vscmLib.ks"

// The names of the preferences of the tool "kestrel".
extern const char* const vscmPrefBLOCK_SIZE;
extern const char* const vscmPrefBLOCKS;
extern const char* const vscmPrefFLAT_EVAL;
extern const char* const vscmPrefDEBUG;
extern const char* const vscmPrefLATTITUDE_FCTR;
extern const char* const vscmPrefLATTITUDE_MIN;
extern const char* const vscmPrefLOAD_FILE;
extern const char* const vscmPrefLOAD_TMS_FILE;
extern const char* const vscmPrefMAX_STACK;
extern const char* const vscmPrefOUTBUF;
extern const char* const vscmPrefSTDOUT;
extern const char* const vscmPrefWANTED_FCTR;
extern const char* const vscmPrefWANTED_MIN;
extern const char* const vscmPrefVERBOSE;
extern const char* const vscmPrefSTATE;
extern const char* const vscmPrefREAD_STATE;

// What happens to state files: the values of the preference "state".
enum {
    vscmStateRead = 0,          // current state files are read, missing ones written
    vscmStateWrite = 1,         // state files are written afresh
    vscmStateOff = 2            // no state file is read or written
};
extern qxTypespec vscmStateTS;
#define vscmStateVT (&vscmStateTS)

void vscmInit(int* argc, char** argv);

// Brings up the heaps, the cell layer, the builtins, the evaluators and the
// library bindings in their order (the middle of vscmInit, without the
// preferences, the debugger and the script library; tests that set their
// own heap sizes call it directly).
void vscm_InitModules();
// The same without the library bindings (files, environment, "qxErr" and
// "qxEx"): an interpreter whose scripts touch nothing outside it.
void vscm_InitCoreModules();

// The first step of vscmInit: the database "kestrel" with its defaults,
// the options of "quillamot.ini" and of the command line, then the
// interpreter's switches; the words taken leave argv.
void vscm_InitPrefs(int* argc, char** argv);

// 1 when the preference "state" was given a value (ini file, command
// line, switch or call), 0 while it has its default.
int vscm_StateExplicit();
