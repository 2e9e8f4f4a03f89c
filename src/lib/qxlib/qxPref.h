// qxPref.h -- preference databases: named, typed options of a tool or
// module with defaults, current values and help texts, set by calls, from
// ini files (qxIni.h) and from the command line, and listed for "-usage".
//
// A database belongs to a tool name and is shared by everyone who creates
// it under that name (compared in lower case); options are found by their
// lower-case names.  Every option keeps its default and its current value
// as typed value words of its typespec; a current value of its own (flag
// qxPrefFlagChanged) belongs to the option, as does the default.  Words
// returned by qxPrefVal and qxPrefDefault are borrowed: valid until the
// option next changes.
//
// The origin flags decide precedence: a value set by a call or from the
// command line is never overwritten from an ini file, and a tool's own ini
// line wins over a "**global**" one.
//
// Failures are ordinary failures (qxExFailed) with messages of "qxlib":
//     1500 tool.option    an operation names an option the database lacks
//     1501 (location)     an ini line's value is malformed or does not parse
//     1502 tool, option   an option of that name exists already

#pragma once

#include "qxSym.h"
#include "qxType.h"
#include "qxlib.h"

#include <cstdint>
#include <span>

// Flags of an option.
enum {
    qxPrefFlagChanged = 0x80,     // the current value is its own, not the default
    qxPrefFlagSetval = 0x40,      // set by a call (qxPrefSetval)
    qxPrefFlagCmdline = 0x20,     // set from the command line
    qxPrefFlagGlobal = 0x10,      // set from a "**global**" ini line
    qxPrefFlagTool = 0x08,        // set from the tool's own ini line
    qxPrefFlagCompatible = 0x04   // written to ini files without "|5.0 "
};

// Longest tool or option name taken from a command-line word.
#define QX_PREF_NAME_MAX 80

// The tool name of ini lines that name no tool.
#define QX_PREF_GLOBAL "**global**"

// A database.
typedef struct qxPrefDB {
    char* toolLower;        // managed: the tool name in lower case (registry key)
    char* tool;             // managed: the tool name as the creator gave it
    int32_t refCount;
    qxSymTable* options;    // lower-case option name -> qxPrefOption*
} qxPrefDB;

// An option.
typedef struct qxPrefOption {
    qxTypespec* ts;         // a reference of its own
    char* nameLower;        // managed: the key in the options table
    char* name;             // managed: the name as added
    char* msgFile;          // managed: message file of the help, or null
    const char* source;     // ini file that last set the value, or null (shared)
    char* help;             // managed: the help text ("" for none); null with msgFile
    int helpNumber;         // the help's message number when msgFile is set
    int sourceLine;         // line within source
    uint32_t sequence;      // listing and writing order
    qxWord defValue;
    qxWord curValue;
    uint8_t flags;          // qxPrefFlag*
} qxPrefOption;

// The typespec of a database: text form = its tool name.
extern qxTypespec qxPrefTS;
#define qxPrefVT (&qxPrefTS)

// Called for each option by the listing walks; 0 stops the walk (of the
// current database when all are walked).
typedef int (*qxPrefOptionProc)(qxWord context, qxPrefDB* db, const char* tool,
                                const char* option, const char* help, qxTypespec* ts,
                                qxWord* value, qxWord* defValue, int changed);

// Called with the addresses of an option's default and current value words
// when an option of a registered typespec is made or freed.
typedef void (*qxPrefTsHandler)(qxWord* defValue, qxWord* curValue);

/*
 * Databases and options.
 */

qxPrefDB* qxPrefCreate(const char* tool);
void qxPrefDestroy(qxPrefDB* db);
void qxPrefAdd(qxPrefDB* db, const char* name, qxTypespec* ts, const char* help,
               const qxWord* defValue);
void qxPrefAdd2(qxPrefDB* db, const char* name, qxTypespec* ts, const char* msgFile,
                int number, const qxWord* defValue);

// A module's preferences as a table: each row is added with qxPrefAdd2,
// its help text being message `help` of msgFile.
struct qxPrefRow {
    const char* name;
    qxTypespec* ts;
    qxWord value;
    int help;
};
void qxPrefAddRows(qxPrefDB* db, std::span<const qxPrefRow> rows, const char* msgFile);
int qxPrefReplace(qxPrefDB* db, const char* name, qxTypespec* ts, const char* help,
                  const qxWord* defValue);
int qxPrefReplace2(qxPrefDB* db, const char* name, qxTypespec* ts, const char* msgFile,
                   int number, const qxWord* defValue);

qxWord qxPrefVal(qxPrefDB* db, const char* name);
qxWord qxPrefDefault(qxPrefDB* db, const char* name);
qxTypespec* qxPrefTypespec(qxPrefDB* db, const char* name);
int qxPrefChanged(qxPrefDB* db, const char* name);
void qxPrefSetval(qxPrefDB* db, const char* name, const qxWord* value);
void qxPrefRevert(qxPrefDB* db, const char* name);
void qxPrefCompatible(qxPrefDB* db, const char* name, int flag);
void qxPrefAlphabetize(qxPrefDB* db);

// Walks the options of db (every database when null) in sequence order.
int qxPrefForEachOption(qxPrefDB* db, qxPrefOptionProc fn, qxWord context);
// The same, leaving out options whose help begins with "~~".
int qxPrefForEachUserOption(qxPrefDB* db, qxPrefOptionProc fn, qxWord context);

void qxPrefRegisterSpecialTs(qxTypespec* ts, qxPrefTsHandler onCreate, qxPrefTsHandler onFree);

/*
 * Start-up: the command line and the ini files.
 */

// Takes the options of known databases off the command line, loads the
// ini file named (when not null) and merges the ini files' values.
// Results: 0 when the ini file was named and not found, else 1.
int qxPrefParse(const char* iniName, int* argc, char** argv);

// Sets the tool of command-line words without a tool part (null disables
// such words).  Results: 1 for null, else 0.
int qxPrefSetShorthand(const char* tool);

// Prints the listing of every option on standard output when the command
// line asks for it ("-usage", "-?", "-help").  Results: 1 when printed.
int qxPrefUsage(int* argc, char** argv);

/*
 * Internal steps, shared with the ini files (qxIni.cc) and the tests.
 */

// The registry of the databases, and that of the ini files' texts; null
// until their first database.
extern qxSymTable* qxPref_RegistryV;
extern qxSymTable* qxPref_IniRegistryV;

// Finds or makes the database of tool in a registry (made when null).
qxPrefDB* qxPref_DBFind(qxSymTable** registry, const char* tool, int create);

// Frees a registry with its databases; *registry becomes null.
void qxPref_RegistryDestroy(qxSymTable** registry);

// The option of a lower-case name, or null.
inline qxPrefOption* qxPref_Find(qxPrefDB* db, const char* lowerName) {
    return reinterpret_cast<qxPrefOption*>(qxSymFetch(db->options, lowerName));
}

// Copies s in lower case into dst of size bytes (cut to fit).
void qxPref_Lower(char* dst, const char* s, size_t size);

// True for qxYesNoVT, qxOnOffVT and qxTrueFalseVT.
int qxPref_IsBool(const qxTypespec* ts);

// Parses text with the option's typespec (qxVoidVT gives 0); throws as
// the typespec does.  Results: the new value, owned by the caller.
qxWord qxPref_Parse(qxPrefOption* o, const char* text);

// Makes value the option's current value, freeing an own earlier one, and
// sets flags; value is taken over.
void qxPref_SetCurrent(qxPrefOption* o, qxWord value, int flags);

// Adds an option to a database whatever its registry; replace: an option of
// the same name is freed first, else 1502 is thrown.  Results: the option.
qxPrefOption* qxPref_AddOption(qxPrefDB* db, const char* name, qxTypespec* ts, const char* help,
                               const char* msgFile, int number, const qxWord* defValue,
                               int replace, int* replaced);

// The help text of an option: its text, or its message.
const char* qxPref_Help(qxPrefOption* o);

// Appends the text of a value to a string buffer (nothing without a type
// base).
struct qxStrBuf;
void qxPref_FormatValue(qxTypespec* ts, qxWord value, struct qxStrBuf* buf);

// Number of options of db and their pointers in sequence order, in a new
// qxMemMalloc block the caller frees.
qxPrefOption** qxPref_Sorted(qxPrefDB* db, uint32_t* count);
