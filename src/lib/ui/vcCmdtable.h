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
void vcCmdtable_RemoveIf(vcCmdtable* table, const char* name, struct vcCmd* cmd);
void vcCmdtableAddAbbrev(const char* word, const char* expansion);
const char* vcCmdtableAbbrev(const char* word);
void vcCmdtableInit();

// Runs a typed command line against the command tables of a list of
// regions (consumed); 1 when it was handled, 0 when nothing matched.
struct qxDlistList;
struct vcEvent;
struct vcRegion;
int vcCmdtableRun(struct qxDlistList* regions, const char* text, struct vcEvent* event);
void vcCmdtable_ParseArgs(struct vcCmd* cmd, const char* argText, const char* line,
                          struct vcEvent* event, struct vcRegion* region);

// Dollar substitutions of command lines: $(EXPR), $NAME, $$.  The second
// form hands each expression's text to eval, which returns a new string.
#include <string>
typedef char* (*vcCmdtableExprProc)(const std::string& expr, void* data);
char* vcCmdtable_SubstituteText(const char* text);
char* vcCmdtable_SubstituteWith(const char* text, vcCmdtableExprProc eval, void* data);
long vcCmdtable_ScanExpr(const char* text);
// Cuts substituted text into values of the command's parameters (words
// holds one per parameter); the number filled.
int vcCmdtable_CutArgs(struct vcCmd* cmd, const char* text, const char* line, qxWord* words);

// The command-line text of n argument values of a command.
char* vcCmdlineArgsToString(struct vcCmd* cmd, const qxWord* args, int n);
