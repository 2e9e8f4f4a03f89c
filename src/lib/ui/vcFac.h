// vcFac.h -- facilities: the named modules of the framework.
//
// A facility owns a script package, a key binding table, a command table,
// a gesture table, a preference database under its name, the typespec of
// the data its regions hold, menus, a set of 1024 interrupt key codes and
// two coordinate conversion hooks.  Facilities are kept in one registry
// for the whole run, in creation order and by name; at start-up the
// script file of every facility is loaded (vcFacLoadScheme), once.
//
// Reference counting: the registry holds one reference; script values of
// vcFacilityVT hold one each.  Failures are ordinary failures: message
// 1005 of "vcore" for an unknown name, the interpreter's own for a script
// file that does not load.

#pragma once

#include "vscmCell.h"

#include "qxPref.h"
#include "qxType.h"

#include <cstdint>

struct vcBind;
struct vcCmdtable;
struct vcBrastile;
typedef qxSymTable vcGestureTable;

// Flags of a facility.
enum {
    vcFacLoaded = 0x80,       // its script file load has started
    vcFacNameOwned = 0x40     // its name is freed with it
};

#define VC_FAC_INTERRUPT_WORDS 32

// A coordinate conversion hook; qxDummyProc for none.
typedef void (*vcFacConvertProc)();

typedef struct vcFacility {
    const char* name;                   // the registry key
    char* scriptBase;                   // script file base: the name itself, a copy, or null
    qxWord menus;                       // the menus (one reference), or 0
    vscmSexp env;                       // the package, queued for the static heap
    struct vcBind* bindings;            // bound to "bindings"
    struct vcCmdtable* commands;        // bound to "commands"
    qxTypespec* ts;                     // the data typespec (a reference)
    qxPrefDB* prefs;                    // the database of its name
    vcGestureTable* gestures;           // bound to "gestures"
    uint32_t interrupts[VC_FAC_INTERRUPT_WORDS];   // code c: bit c % 32 of word c / 32
    uint8_t flags;                      // vcFacLoaded, vcFacNameOwned
    vcFacConvertProc physToUser;
    vcFacConvertProc userToPhys;
    uint32_t refCount;                  // the registry's, and one per holder
    struct vscmMethods* methods;        // its operations' bindings, found once
} vcFacility;

extern qxTypespec vcFacilityTS;
#define vcFacilityVT (&vcFacilityTS)

vcFacility* vcFacCreate(const char* name, qxTypespec* ts);
vcFacility* vcFacFind(const char* name);
vcFacility* vcFacCopy(vcFacility* fac);
void vcFacFree(vcFacility* fac);
void vcFacKestrelFile(vcFacility* fac, const char* base);

const char* vcFacName(vcFacility* fac);
vscmSexp vcFacEnv(vcFacility* fac);
int vcFacMakesRegions(vcFacility* fac);
qxTypespec* vcFacTs(vcFacility* fac);
struct vcBind* vcFacBindings(vcFacility* fac);
struct vcCmdtable* vcFacCommands(vcFacility* fac);
qxPrefDB* vcFacPreferences(vcFacility* fac);
vcGestureTable* vcFacGestures(vcFacility* fac);
qxWord vcFacMenus(vcFacility* fac);
uint32_t* vcFacInterrupts(vcFacility* fac);
void vcFacAddInterrupt(vcFacility* fac, int code);
int vcFacIsInterrupt(vcFacility* fac, int code);

void vcFacRegisterPhysToUser(vcFacility* fac, vcFacConvertProc fn);
void vcFacRegisterUserToPhys(vcFacility* fac, vcFacConvertProc fn);
vcFacConvertProc vcFacPhysToUser(vcFacility* fac);
vcFacConvertProc vcFacUserToPhys(vcFacility* fac);

void vcFacCopyPrefs(vcFacility* from, vcFacility* to);
void vcFacLoadScheme(struct vcBrastile* shell, const char* title, int show);

void vcFacInit();
void vcFacTerminate();
