// vcCmdtable.cc -- command tables: command names to commands, and the
// abbreviations of typed command lines.

#include "vcCmdtable.h"

#include "vcCmd.h"

#include "vscmCallback.h"
#include "vscmPkg.h"
#include "vscmType.h"

#include "qxDlist.h"
#include "qxExit.h"
#include "qxMem.h"
#include "qxStr.h"
#include "qxStrBuf.h"

static const char* cmdtableFormat(vcCmdtable* table) {
    return table != nullptr && table->name != nullptr ? table->name : "";
}

static const qxTypePtrOps cmdtableOps = {qxTypeAdapt<cmdtableFormat>, nullptr, nullptr};

constinit qxTypespec vcCmdtableTS = {"vcCmdtableVT", &qxPointerNoAllocTB, &cmdtableOps, 1};

// Abbreviation word -> expansion (both copied); made on first use.
static qxSymTable* abbrevTable;

/*
 * vcCmdtableCreate --
 *     Makes an empty table; with a name, it is also bound to that script
 *     variable of the environment.
 */
vcCmdtable* vcCmdtableCreate(const char* name,   // table and variable name, static, or null
                             vscmSexp env)       // where it is bound
{
    vcCmdtable* table = static_cast<vcCmdtable*>(qxMemFlAlloc(sizeof(vcCmdtable), "vcCmdtable"));
    table->table = qxSymCreate(7, qxSymStHash, qxSymAdapt<qxStrEqu>, qxSymStCpy, qxSymStFree);
    qxSymDynamic(table->table, 2.0, 2.0);
    table->name = qxStrCpy(name);
    if (name != nullptr) {
        qxWord word = reinterpret_cast<qxWord>(table);
        vscmRegisterVariable(name, vcCmdtableVT, &word, env);
    }
    return table;
}

/*
 * vcCmdtableDestroy --
 *     Frees the name, releases every command and frees the table; script
 *     values that still hold it read as deleted.
 */
void vcCmdtableDestroy(vcCmdtable* table) {
    if (table == nullptr) return;
    vscmTypespecDestroy(table, vcCmdtableVT);
    qxSymDestroy(table->table, qxSymAdapt<vcCmdFree>);
    qxStrFree(table->name);
    qxMemFlFree(table, sizeof(vcCmdtable));
}

/*
 * vcCmdtableAdd --
 *     Stores a command under a name, taking a reference; a command stored
 *     under that name before is released.
 */
void vcCmdtableAdd(vcCmdtable* table, const char* name, vcCmd* cmd) {
    qxWord old = qxSymStore(table->table, name, reinterpret_cast<qxWord>(vcCmdCopy(cmd)));
    if (old != 0) vcCmdFree(reinterpret_cast<vcCmd*>(old));
}

// The command of a name, or null (borrowed).
vcCmd* vcCmdtableGet(vcCmdtable* table, const char* name) {
    return reinterpret_cast<vcCmd*>(qxSymFetch(table->table, name));
}

static void abbrevDestroy() {
    if (abbrevTable != nullptr) qxSymDestroy(abbrevTable, qxSymAdapt<qxStrFree>);
    abbrevTable = nullptr;
}

/*
 * vcCmdtableAddAbbrev --
 *     Defines an abbreviation of typed command lines; a later definition
 *     of the same word replaces the earlier one.
 */
void vcCmdtableAddAbbrev(const char* word, const char* expansion) {
    if (word == nullptr || expansion == nullptr) return;
    if (abbrevTable == nullptr) {
        abbrevTable = qxSymCreate(5, qxSymStHash, qxSymAdapt<qxStrEqu>, qxSymStCpy, qxSymStFree);
        qxOnExitAdd2(abbrevDestroy);
    }
    qxWord old = qxSymStore(abbrevTable, word, reinterpret_cast<qxWord>(qxStrCpy(expansion)));
    if (old != 0) qxStrFree(reinterpret_cast<const char*>(old));
}

// The expansion of an abbreviation (exact, case-sensitive), or null.
const char* vcCmdtableAbbrev(const char* word) {
    if (abbrevTable == nullptr || word == nullptr) return nullptr;
    return reinterpret_cast<const char*>(qxSymFetch(abbrevTable, word));
}

/*
 * vcCmdtableInit --
 *     Registers the script package "vcCmdtable" and the typespec of
 *     command tables; the first initialiser of start-up, because every
 *     facility gets a table.  The package's functions come with the
 *     command-line module.
 */
void vcCmdtableInit() {
    vscmSexp package = vscmRegisterPackage("vcCmdtable");
    vscmRegisterType(vcCmdtableVT, package);
}

/*
 * vcCmdtableRun --
 *     Runs a command line with the tables of the listed regions.  The
 *     parsing of command lines comes with the commands module; until then
 *     nothing matches.
 * Results:
 *     0.
 * Side effects:
 *     Frees the list.
 */
int vcCmdtableRun(qxDlistList* regions, const char*, vcEvent*) {
    if (regions != nullptr) qxDlistFreeList(regions);
    return 0;
}
