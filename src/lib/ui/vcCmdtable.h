// vcCmdtable.h -- command tables: each facility's map from command names
// to commands, and the process-wide abbreviations of typed command lines.
//
// Names compare exactly; a table holds one reference per command.  The
// abbreviations come from the "abbrev" lines of the framework's ini file.

#pragma once

#include "vscmCell.h"

#include "qxSym.h"
#include "qxType.h"

struct vcCmd;

typedef struct vcCmdtable {
    qxSymTable* table;      // name (copied) -> vcCmd* (one reference each)
    char* name;             // managed string, or null
} vcCmdtable;

extern qxTypespec vcCmdtableTS;
#define vcCmdtableVT (&vcCmdtableTS)

vcCmdtable* vcCmdtableCreate(const char* name, vscmSexp env);
void vcCmdtableDestroy(vcCmdtable* table);
void vcCmdtableAdd(vcCmdtable* table, const char* name, struct vcCmd* cmd);
struct vcCmd* vcCmdtableGet(vcCmdtable* table, const char* name);
void vcCmdtableAddAbbrev(const char* word, const char* expansion);
const char* vcCmdtableAbbrev(const char* word);
void vcCmdtableInit();

// Runs a typed command line against the command tables of a list of
// regions (consumed); 1 when a command ran.  Command lines come with the
// commands module: until then nothing matches.
struct qxDlistList;
struct vcEvent;
int vcCmdtableRun(struct qxDlistList* regions, const char* text, struct vcEvent* event);
