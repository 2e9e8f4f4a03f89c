// qxPref.cc -- preference databases: the registry, options and their
// values, the command line, the shorthand and the "-usage" listing.

#include "qxPref.h"

#include "qxEx.h"
#include "qxExit.h"
#include "qxIni.h"
#include "qxMem.h"
#include "qxMsg.h"
#include "qxStr.h"
#include "qxStrBuf.h"
#include "qxlibMsg.h"
#include "qxCmd.h"
#include "vsPath.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The pair of routines of a special typespec.
typedef struct TsHandlerT {
    qxPrefTsHandler onCreate;
    qxPrefTsHandler onFree;
} TsHandlerT;

#define PREF_REGISTRY_SLOTS 11
#define PREF_OPTION_SLOTS 31
#define PREF_SPECIAL_SLOTS 7
#define PREF_EXIT_ORDER 85
#define PREF_VALUE_SHOWN 70     // longer value texts are cut in the listing
#define PREF_VALUE_CUT 25

qxSymTable* qxPref_RegistryV;
qxSymTable* qxPref_IniRegistryV;

static int prefLiveRegistries;          // registries made and not yet destroyed
static qxSymTable* prefSpecialTs;       // typespec name -> TsHandlerT*
static uint32_t prefSequence;           // shared by every database

// The tool of command-line words without a tool part.
static char prefShorthand[QX_PREF_NAME_MAX + 1];
static bool prefShorthandSet;
static bool prefShorthandDisabled;

static void prefOptionFree(qxPrefOption* o);

/*
 * ----------------------------------------------------------------------
 * Values and names
 * ----------------------------------------------------------------------
 */

static inline bool prefOwned(const qxTypespec* ts) {
    return ts->base != nullptr && ts->base->kind == qxTypeKindOwned;
}

// A copy of a value that its holder owns (the word itself for kind 0).
static qxWord prefCopyValue(const qxTypespec* ts, qxWord value) {
    if (!prefOwned(ts) || value == 0) return value;
    return ts->base->copyValue(value, ts->params);
}

static void prefFreeValue(const qxTypespec* ts, qxWord value) {
    if (prefOwned(ts) && value != 0) ts->base->freeValue(value, ts->params);
}

void qxPref_Lower(char* dst, const char* s, size_t size) {
    size_t i = 0;
    for (; s[i] != '\0' && i + 1 < size; i++) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        dst[i] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    dst[i] = '\0';
}

// A managed lower-case copy of s.
static char* prefLowerCopy(const char* s) {
    char* copy = qxStrCpy(s);
    qxStrLoc(copy);
    return copy;
}

int qxPref_IsBool(const qxTypespec* ts) {
    return ts == qxYesNoVT || ts == qxOnOffVT || ts == qxTrueFalseVT;
}

qxWord qxPref_Parse(qxPrefOption* o, const char* text) {
    const qxTypespec* ts = o->ts;
    if (ts->base == nullptr) return 0;
    ts->base->fromString(text, ts->params);
    return qxTypeReturnDataV;
}

void qxPref_SetCurrent(qxPrefOption* o, qxWord value, int flags) {
    if (o->flags & qxPrefFlagChanged) prefFreeValue(o->ts, o->curValue);
    o->curValue = value;
    o->flags = uint8_t(o->flags | qxPrefFlagChanged | flags);
}

void qxPref_FormatValue(qxTypespec* ts, qxWord value, qxStrBuf* buf) {
    if (ts->base == nullptr) return;
    ts->base->toString(&value, ts->params, qxTypeEmitStrBuf, buf);
}

const char* qxPref_Help(qxPrefOption* o) {
    if (o->msgFile == nullptr) return o->help;
    return qxMsgStatic(qxMsgFileNamed(o->msgFile), o->helpNumber);
}

/*
 * ----------------------------------------------------------------------
 * Registries and databases
 * ----------------------------------------------------------------------
 */

static void prefDBFree(qxPrefDB* db) {
    qxSymDestroy(db->options, qxSymAdapt<prefOptionFree>);
    qxStrFree(db->toolLower);
    qxStrFree(db->tool);
    qxMemFlFree(db, sizeof(qxPrefDB));
}

static void prefSpecialFree() {
    if (prefSpecialTs == nullptr) return;
    qxSymDestroy(prefSpecialTs, qxSymAdapt<qxMemFree>);
    prefSpecialTs = nullptr;
}

// The exit handler of a special-typespec table that no registry outlived.
static void prefSpecialAtExit() {
    if (prefLiveRegistries == 0) prefSpecialFree();
}

/*
 * qxPref_RegistryDestroy --
 *     The exit handler of a registry: frees every database in it with its
 *     options.
 * Side effects:
 *     *registry becomes null; the last registry also frees the table of
 *     special typespecs.
 */
void qxPref_RegistryDestroy(qxSymTable** registry) {   // address of the registry
    if (*registry == nullptr) return;
    qxSymDestroy(*registry, qxSymAdapt<prefDBFree>);
    *registry = nullptr;
    if (--prefLiveRegistries == 0) prefSpecialFree();
}

static qxSymTable* prefRegistryCreate(qxSymTable** registry) {
    *registry = qxSymCreate(PREF_REGISTRY_SLOTS, qxSymStHash, qxSymAdapt<qxStrEqu>, qxSymReturn,
                            qxSymDummy);
    prefLiveRegistries++;
    qxOnExitAdd(qxExitAdapt<qxPref_RegistryDestroy>, reinterpret_cast<qxWord>(registry));
    qxOnExitSetOrder(qxExitAdapt<qxPref_RegistryDestroy>, PREF_EXIT_ORDER);
    qxOnExitSetOrder(qxExitAdapt<qxPrefDestroy>, PREF_EXIT_ORDER);
    return *registry;
}

/*
 * qxPref_DBFind --
 *     Finds the database of a tool (compared in lower case) in a registry,
 *     or makes it with one reference.
 * Results:
 *     The database; null when there is none and create is 0.
 * Side effects:
 *     Makes the registry on first need (with its exit handler).
 */
qxPrefDB* qxPref_DBFind(qxSymTable** registry,   // address of the registry
                        const char* tool,        // tool name as given
                        int create)              // make a missing database
{
    std::string lower(tool);
    for (char& c : lower) c = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    if (*registry != nullptr) {
        qxWord found = qxSymFetch(*registry, lower.c_str());
        if (found != 0 || !create) return reinterpret_cast<qxPrefDB*>(found);
    } else if (!create) {
        return nullptr;
    } else {
        prefRegistryCreate(registry);
    }
    qxPrefDB* db = static_cast<qxPrefDB*>(qxMemFlAlloc(sizeof(qxPrefDB), "qxPrefDB"));
    db->toolLower = qxStrCpy(lower.c_str());
    db->tool = qxStrCpy(tool);
    db->refCount = 1;
    db->options = qxSymCreate(PREF_OPTION_SLOTS, qxSymStHash, qxSymAdapt<qxStrEqu>, qxSymReturn,
                              qxSymDummy);
    qxSymStore(*registry, db->toolLower, reinterpret_cast<qxWord>(db));
    return db;
}

/*
 * qxPrefCreate --
 *     The database of a tool: a new one, or another reference to the one
 *     made under the same name (compared in lower case).
 */
qxPrefDB* qxPrefCreate(const char* tool) {   // tool name
    if (tool == nullptr) tool = "";
    qxPrefDB* db = qxPref_DBFind(&qxPref_RegistryV, tool, 0);
    if (db != nullptr) {
        db->refCount++;
        return db;
    }
    return qxPref_DBFind(&qxPref_RegistryV, tool, 1);
}

/*
 * qxPrefDestroy --
 *     Drops a reference; the last one takes the database out of the
 *     registry and frees it with its options.  Once the registry is gone
 *     (at exit) nothing happens.
 */
void qxPrefDestroy(qxPrefDB* db) {   // database, or null
    if (qxPref_RegistryV == nullptr || db == nullptr) return;
    if (--db->refCount > 0) return;
    if (qxSymFetch(qxPref_RegistryV, db->toolLower) == reinterpret_cast<qxWord>(db)) {
        qxSymRemove(qxPref_RegistryV, db->toolLower);
    }
    prefDBFree(db);
}

/*
 * ----------------------------------------------------------------------
 * Options
 * ----------------------------------------------------------------------
 */

static TsHandlerT* prefSpecial(const qxTypespec* ts) {
    if (prefSpecialTs == nullptr || ts->name == nullptr) return nullptr;
    return reinterpret_cast<TsHandlerT*>(qxSymFetch(prefSpecialTs, ts->name));
}

/*
 * prefOptionNew --
 *     Makes an option: its default is a copy of *defValue and its current
 *     value the same word; it is marked compatible.
 * Side effects:
 *     Takes a reference of ts and a sequence number; calls the typespec's
 *     special on-create routine.
 */
static qxPrefOption* prefOptionNew(const char* name,          // option name
                                   qxTypespec* ts,            // its typespec
                                   const char* help,          // help text, or null
                                   const char* msgFile,       // help's message file, or null
                                   int number,                // help's message number
                                   const qxWord* defValue) {  // default, or null for 0
    qxPrefOption* o = static_cast<qxPrefOption*>(qxMemFlAlloc(sizeof(qxPrefOption),
                                                              "qxPrefOption"));
    o->ts = qxTypeTSCopy(ts);
    o->nameLower = prefLowerCopy(name);
    o->name = qxStrCpy(name);
    o->msgFile = msgFile != nullptr ? qxStrCpy(msgFile) : nullptr;
    o->source = nullptr;
    o->help = msgFile != nullptr ? nullptr : qxStrCpy(help != nullptr ? help : "");
    o->helpNumber = number;
    o->sourceLine = 0;
    o->sequence = prefSequence++;
    o->defValue = prefCopyValue(ts, defValue != nullptr ? *defValue : 0);
    o->curValue = o->defValue;
    o->flags = qxPrefFlagCompatible;
    if (TsHandlerT* h = prefSpecial(ts); h != nullptr && h->onCreate != nullptr) {
        h->onCreate(&o->defValue, &o->curValue);
    }
    return o;
}

static void prefOptionFree(qxPrefOption* o) {
    if (TsHandlerT* h = prefSpecial(o->ts); h != nullptr && h->onFree != nullptr) {
        h->onFree(&o->defValue, &o->curValue);
    }
    if (o->flags & qxPrefFlagChanged) prefFreeValue(o->ts, o->curValue);
    prefFreeValue(o->ts, o->defValue);
    qxTypeTSFree(o->ts);
    qxStrFree(o->nameLower);
    qxStrFree(o->name);
    qxStrFree(o->msgFile);
    qxStrFree(o->help);
    qxMemFlFree(o, sizeof(qxPrefOption));
}

// The option of a name as given, compared in lower case, or null.
static qxPrefOption* prefLookup(qxPrefDB* db, const char* name) {
    char lower[128];
    size_t n = strlen(name);
    if (n < sizeof lower) {
        qxPref_Lower(lower, name, sizeof lower);
        return qxPref_Find(db, lower);
    }
    std::string big(name);
    qxStrLoc(big.data());
    return qxPref_Find(db, big.c_str());
}

/*
 * prefGet --
 *     The option of a name, for the by-name operations.
 * Results:
 *     The option.
 * Side effects:
 *     Throws 1500 ("tool.option") when the database lacks it.
 */
static qxPrefOption* prefGet(qxPrefDB* db,              // database
                             const char* name) {        // option name as given
    if (name == nullptr) name = "";
    qxPrefOption* o = prefLookup(db, name);
    if (o != nullptr) return o;
    std::string what = db->toolLower[0] != '\0' ? std::string(db->toolLower) + "." + name
                                                 : std::string(name);
    qxExThrowBuild(qxExFailed, qxErrLocationRoutine("qxPref"), "qxlib", QXLIB_PREF_UNKNOWN,
                   what.c_str());
}

/*
 * qxPref_AddOption --
 *     Adds an option.  When one of the same lower-case name exists it is
 *     freed and replaced (replace set), or 1502 is thrown.
 * Results:
 *     The new option; *replaced (when not null) says whether one was
 *     replaced.
 */
qxPrefOption* qxPref_AddOption(qxPrefDB* db,              // database
                               const char* name,          // option name
                               qxTypespec* ts,            // its typespec
                               const char* help,          // help text, or null
                               const char* msgFile,       // help's message file, or null
                               int number,                // help's message number
                               const qxWord* defValue,    // default
                               int replace,               // replace an existing option
                               int* replaced)             // out: one was replaced, or null
{
    qxPrefOption* old = prefLookup(db, name);
    if (old != nullptr && !replace) {
        qxEx_PostCond(qxErrLocationRoutine("qxPrefAdd"), "qxlib", QXLIB_PREF_EXISTS,
                      static_cast<const char*>(db->tool), name);
    }
    qxPrefOption* o = prefOptionNew(name, ts, help, msgFile, number, defValue);
    if (old != nullptr) {
        qxSymRemove(db->options, old->nameLower);
        prefOptionFree(old);
    }
    qxSymStore(db->options, o->nameLower, reinterpret_cast<qxWord>(o));
    if (replaced != nullptr) *replaced = old != nullptr;
    return o;
}

void qxPrefAdd(qxPrefDB* db, const char* name, qxTypespec* ts, const char* help,
               const qxWord* defValue) {
    qxPref_AddOption(db, name, ts, help, nullptr, 0, defValue, 0, nullptr);
}

void qxPrefAdd2(qxPrefDB* db, const char* name, qxTypespec* ts, const char* msgFile, int number,
                const qxWord* defValue) {
    qxPref_AddOption(db, name, ts, nullptr, msgFile, number, defValue, 0, nullptr);
}

void qxPrefAddRows(qxPrefDB* db, std::span<const qxPrefRow> rows, const char* msgFile) {
    for (const qxPrefRow& row : rows) qxPrefAdd2(db, row.name, row.ts, msgFile, row.help, &row.value);
}

int qxPrefReplace(qxPrefDB* db, const char* name, qxTypespec* ts, const char* help,
                  const qxWord* defValue) {
    int replaced = 0;
    qxPref_AddOption(db, name, ts, help, nullptr, 0, defValue, 1, &replaced);
    return replaced;
}

int qxPrefReplace2(qxPrefDB* db, const char* name, qxTypespec* ts, const char* msgFile,
                   int number, const qxWord* defValue) {
    int replaced = 0;
    qxPref_AddOption(db, name, ts, nullptr, msgFile, number, defValue, 1, &replaced);
    return replaced;
}

qxWord qxPrefVal(qxPrefDB* db, const char* name) {
    return prefGet(db, name)->curValue;
}

qxWord qxPrefDefault(qxPrefDB* db, const char* name) {
    return prefGet(db, name)->defValue;
}

qxTypespec* qxPrefTypespec(qxPrefDB* db, const char* name) {
    return prefGet(db, name)->ts;
}

int qxPrefChanged(qxPrefDB* db, const char* name) {
    return (prefGet(db, name)->flags & qxPrefFlagChanged) != 0;
}

/*
 * qxPrefSetval --
 *     Makes a copy of *value the option's current value.
 * Side effects:
 *     An own earlier value is freed (after the copy is made, so value may
 *     be the option's own); the option is marked changed and set by a call.
 */
void qxPrefSetval(qxPrefDB* db, const char* name, const qxWord* value) {
    qxPrefOption* o = prefGet(db, name);
    qxPref_SetCurrent(o, prefCopyValue(o->ts, value != nullptr ? *value : 0), qxPrefFlagSetval);
}

/*
 * qxPrefRevert --
 *     Gives a changed option its default again.
 * Side effects:
 *     Frees the option's own value; clears the changed and set-by-call
 *     flags.  An unchanged option is left alone.
 */
void qxPrefRevert(qxPrefDB* db, const char* name) {
    qxPrefOption* o = prefGet(db, name);
    if (!(o->flags & qxPrefFlagChanged)) return;
    prefFreeValue(o->ts, o->curValue);
    o->curValue = o->defValue;
    o->flags = uint8_t(o->flags & ~(qxPrefFlagChanged | qxPrefFlagSetval));
}

void qxPrefCompatible(qxPrefDB* db, const char* name, int flag) {
    qxPrefOption* o = prefGet(db, name);
    if (flag & 1) o->flags |= qxPrefFlagCompatible;
    else o->flags = uint8_t(o->flags & ~qxPrefFlagCompatible);
}

/*
 * qxPref_Sorted --
 *     The options of a database in ascending sequence order.
 * Results:
 *     A new block of *count option pointers (qxMemFree), null when empty.
 */
qxPrefOption** qxPref_Sorted(qxPrefDB* db, uint32_t* count) {
    uint32_t n = qxSymSize(db->options);
    *count = n;
    if (n == 0) return nullptr;
    qxPrefOption** all = static_cast<qxPrefOption**>(qxMemMalloc(n * sizeof(qxPrefOption*),
                                                                 "qxPrefSorted"));
    uint32_t i = 0;
    qxSymTable* t = db->options;
    for (uint32_t s = 0; s < t->slotCount; s++) {
        for (qxSymEntry* e = t->slots[s]; e != nullptr; e = e->next) {
            all[i++] = reinterpret_cast<qxPrefOption*>(e->value);
        }
    }
    std::sort(all, all + n, [](const qxPrefOption* a, const qxPrefOption* b) {
        return a->sequence < b->sequence;
    });
    return all;
}

/*
 * qxPrefAlphabetize --
 *     Renumbers the options 0, 1, 2 ... in the byte order of their
 *     lower-case names, so that listings and writes go alphabetically.
 */
void qxPrefAlphabetize(qxPrefDB* db) {
    uint32_t n;
    qxPrefOption** all = qxPref_Sorted(db, &n);
    std::sort(all, all + n, [](const qxPrefOption* a, const qxPrefOption* b) {
        return strcmp(a->nameLower, b->nameLower) < 0;
    });
    for (uint32_t i = 0; i < n; i++) all[i]->sequence = i;
    qxMemFree(all);
}

void qxPrefRegisterSpecialTs(qxTypespec* ts, qxPrefTsHandler onCreate, qxPrefTsHandler onFree) {
    if (prefSpecialTs == nullptr) {
        prefSpecialTs = qxSymCreate(PREF_SPECIAL_SLOTS, qxSymStHash, qxSymAdapt<qxStrEqu>,
                                    qxSymReturn, qxSymDummy);
        qxOnExitAdd2(prefSpecialAtExit);
        qxOnExitSetOrder(prefSpecialAtExit, PREF_EXIT_ORDER + 1);
    }
    TsHandlerT* h = reinterpret_cast<TsHandlerT*>(qxSymFetch(prefSpecialTs, ts->name));
    if (h == nullptr) {
        h = static_cast<TsHandlerT*>(qxMemMalloc(sizeof(TsHandlerT), "TsHandlerT"));
        qxSymStore(prefSpecialTs, ts->name, reinterpret_cast<qxWord>(h));
    }
    h->onCreate = onCreate;
    h->onFree = onFree;
}

/*
 * ----------------------------------------------------------------------
 * Listing walks
 * ----------------------------------------------------------------------
 */

// The databases of the registry in table order.
static std::vector<qxPrefDB*> prefDatabases(qxPrefDB* db) {
    std::vector<qxPrefDB*> dbs;
    if (db != nullptr) {
        dbs.push_back(db);
    } else if (qxSymTable* t = qxPref_RegistryV; t != nullptr) {
        for (uint32_t s = 0; s < t->slotCount; s++) {
            for (qxSymEntry* e = t->slots[s]; e != nullptr; e = e->next) {
                dbs.push_back(reinterpret_cast<qxPrefDB*>(e->value));
            }
        }
    }
    return dbs;
}

static bool prefHidden(const char* help) {
    return help != nullptr && help[0] == '~' && help[1] == '~';
}

/*
 * prefWalk --
 *     Calls fn for each option of db (of every database when null) in
 *     sequence order, leaving out hidden ones when users is set.
 * Results:
 *     0 when fn stopped the walk of a single database, else 1.
 */
static int prefWalk(qxPrefDB* db, qxPrefOptionProc fn, qxWord context, bool users) {
    int result = 1;
    for (qxPrefDB* d : prefDatabases(db)) {
        uint32_t n;
        qxPrefOption** all = qxPref_Sorted(d, &n);
        result = 1;
        for (uint32_t i = 0; i < n; i++) {
            qxPrefOption* o = all[i];
            const char* help = qxPref_Help(o);
            if (users && prefHidden(help)) continue;
            qxWord value = o->curValue, def = o->defValue;
            if (!fn(context, d, d->tool, o->name, help, o->ts, &value, &def,
                    (o->flags & qxPrefFlagChanged) != 0)) {
                result = 0;
                break;
            }
        }
        qxMemFree(all);
    }
    return db != nullptr ? result : 1;
}

int qxPrefForEachOption(qxPrefDB* db, qxPrefOptionProc fn, qxWord context) {
    return prefWalk(db, fn, context, false);
}

int qxPrefForEachUserOption(qxPrefDB* db, qxPrefOptionProc fn, qxWord context) {
    return prefWalk(db, fn, context, true);
}

/*
 * ----------------------------------------------------------------------
 * The command line
 * ----------------------------------------------------------------------
 */

int qxPrefSetShorthand(const char* tool) {
    if (tool == nullptr) {
        prefShorthandDisabled = true;
        return 1;
    }
    qxStrncpyNullTerm(prefShorthand, tool, QX_PREF_NAME_MAX + 1);
    prefShorthandSet = true;
    prefShorthandDisabled = false;
    return 0;
}

/*
 * prefCmdWord --
 *     Decides on one command-line word beginning with "-" or "+": the
 *     tool part before the first "." (else the shorthand), the option
 *     after it; a boolean takes its value from the sign, any other option
 *     the next word.
 * Results:
 *     1 word taken, 2 word and next taken, 3 word left alone.
 * Side effects:
 *     Sets the option (flags changed and command line); a value that does
 *     not parse throws the typespec's failure.
 */
static int prefCmdWord(const char* word,   // the flag word
                       const char* next)   // the word after it, or null
{
    const char* body = word + 1;
    const char* dot = strchr(body, '.');
    char tool[QX_PREF_NAME_MAX + 1];
    const char* option;
    if (dot != nullptr && dot > body) {
        size_t n = size_t(dot - body);
        if (n > QX_PREF_NAME_MAX) return 3;
        memcpy(tool, body, n);
        tool[n] = '\0';
        qxStrLoc(tool);
        option = dot + 1;
    } else {
        if (!prefShorthandSet || prefShorthandDisabled) return 3;
        qxPref_Lower(tool, prefShorthand, sizeof tool);
        option = *body == '.' ? body + 1 : body;
    }
    size_t on = strlen(option);
    if (on < 1 || on > QX_PREF_NAME_MAX) return 3;
    char name[QX_PREF_NAME_MAX + 1];
    qxPref_Lower(name, option, sizeof name);

    qxPrefDB* db = reinterpret_cast<qxPrefDB*>(qxSymFetch(qxPref_RegistryV, tool));
    qxPrefOption* o = db != nullptr ? qxPref_Find(db, name) : nullptr;
    if (o == nullptr) return 3;
    if (qxPref_IsBool(o->ts)) {
        qxPref_SetCurrent(o, word[0] == '+', qxPrefFlagCmdline);
        return 1;
    }
    if (next == nullptr) return 3;
    qxPref_SetCurrent(o, qxPref_Parse(o, next), qxPrefFlagCmdline);
    return 2;
}

// The state of one scan: a failure stops it and is thrown after it.
typedef struct PrefScan {
    bool failed;
    long tag;
} PrefScan;

static int prefCmdHandler(const char* word, const char* next, qxWord data) {
    PrefScan* scan = reinterpret_cast<PrefScan*>(data);
    int answer = 0;
    qxExTry(qxExAll, [&] { answer = prefCmdWord(word, next); }, [&] {
        scan->failed = true;   // the error stays pending until the scan is over
        scan->tag = qxExTagV;
        answer = 0;
    });
    return answer;
}

/*
 * prefScanCommandLine --
 *     Takes the words of known options off the command line.
 * Side effects:
 *     Taken words leave the vector, whose count goes down; the slot after
 *     the last remaining word is set to null.  A value that does not parse
 *     ends the scan (the words taken before it stay taken) and is thrown.
 */
static void prefScanCommandLine(int* argc, char** argv) {
    int before = *argc;
    PrefScan scan = {false, 0};
    qxCmdParse1(argc, argv, prefCmdHandler, reinterpret_cast<qxWord>(&scan));
    if (*argc < before) argv[*argc] = nullptr;
    if (scan.failed) qxExThrow(scan.tag, qxExErrV);
}

/*
 * qxPrefParse --
 *     The start-up merge: options of known databases are taken off the
 *     command line, the named ini file is loaded, and the values of the
 *     ini files are merged into every database.
 * Results:
 *     0 when the ini file was named and not found, else 1.
 * Side effects:
 *     Sets the shorthand to the program's base name when none was set;
 *     throws the failure of a command-line value, or 1501 located at the
 *     ini line whose value is malformed or does not parse: every other ini
 *     line is loaded and merged before, so that the caller can report the
 *     failure and go on with the options' defaults.
 */
int qxPrefParse(const char* iniName,   // ini file to load, or null
                int* argc,             // in/out: number of words
                char** argv)           // in/out: the words
{
    int n = argc != nullptr && argv != nullptr ? *argc : 0;
    if (n >= 1 && !prefShorthandSet && argv[0] != nullptr) {
        vs_Parts parts;
        vs_Split(argv[0], &parts);
        std::string base(parts.name.substr(0, QX_PREF_NAME_MAX));
        qxStrncpyNullTerm(prefShorthand, base.c_str(), QX_PREF_NAME_MAX + 1);
        prefShorthandSet = true;
    }
    if (n >= 2 && qxPref_RegistryV != nullptr) prefScanCommandLine(argc, argv);
    int found = 1;
    qxErr* failure = nullptr;
    auto keep = [&] {
        failure = qxErrAppend(failure, qxExErrV);
        qxExErrV = nullptr;
    };
    if (iniName != nullptr) qxExTry(qxExFailed, [&] { found = qxPref_IniLoad(iniName); }, keep);
    if (qxPref_RegistryV != nullptr && qxPref_IniRegistryV != nullptr) {
        qxExTry(qxExFailed, qxPref_IniMerge, keep);
    }
    if (failure != nullptr) qxExThrow(qxExFailed, failure);
    return found;
}

/*
 * ----------------------------------------------------------------------
 * The usage listing
 * ----------------------------------------------------------------------
 */

// The type column: "(No)" for booleans, else "<name>" without a "_t".
static std::string prefTypeColumn(const qxTypespec* ts) {
    if (qxPref_IsBool(ts)) {
        return "(" + std::string(static_cast<const qxTypeEnumParams*>(ts->params)->names[0]) +
               ")";
    }
    std::string name = ts->name != nullptr ? ts->name : "";
    if (name.size() >= 2 && name.compare(name.size() - 2, 2, "_t") == 0) name.resize(name.size() - 2);
    return "<" + name + ">";
}

static int prefUsageLine(qxWord, qxPrefDB*, const char* tool, const char* option,
                         const char* help, qxTypespec* ts, qxWord* value, qxWord*, int) {
    qxStrBuf* buf = qxStrBufCreate(64);
    qxPref_FormatValue(ts, *value, buf);
    std::string shown(buf->text, size_t(buf->length));
    qxStrBufDestroy(buf);
    if (shown.size() > PREF_VALUE_SHOWN) shown = shown.substr(0, PREF_VALUE_CUT) + "...";
    std::string full = std::string(tool) + "." + option;
    printf("%s%-18s %-10s %-12s %s\n", "-", full.c_str(), prefTypeColumn(ts).c_str(),
           ("[" + shown + "]").c_str(), help);
    return 1;
}

/*
 * qxPrefUsage --
 *     Answers "-usage", "-?" and "-help": prints every option that is not
 *     hidden, database by database.
 * Results:
 *     1 when the listing was printed, else 0.
 */
int qxPrefUsage(int* argc, char** argv) {
    if (argc == nullptr || argv == nullptr) return 0;
    bool asked = false;
    for (int i = 1; i < *argc && !asked; i++) {
        const char* w = argv[i];
        asked = w != nullptr &&
                (strcmp(w, "-usage") == 0 || strcmp(w, "-?") == 0 || strcmp(w, "-help") == 0);
    }
    if (!asked) return 0;
    printf("Options for %s\n", argv[0] != nullptr ? argv[0] : "");
    qxPrefForEachUserOption(nullptr, prefUsageLine, 0);
    fflush(stdout);
    return 1;
}

/*
 * ----------------------------------------------------------------------
 * The typespec of a database
 * ----------------------------------------------------------------------
 */

static const char* prefDBFormat(qxPrefDB* db) {
    return db != nullptr ? db->tool : "";
}

static const qxTypePtrOps prefDBOps = {qxTypeAdapt<prefDBFormat>, nullptr, nullptr};
constinit qxTypespec qxPrefTS = {"qxPrefVT", &qxPointerNoAllocTB, &prefDBOps, 1};
