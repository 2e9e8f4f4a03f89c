// qxPrefCallbacks.h -- the script package of preference databases.
//
// The functions Create, Add, Replace, SetShorthand, Alphabetize, Val,
// Typespec, Default, Changed, Setval, Revert, Parse, Options, UserOptions
// and WriteIni, registered in a package (start-up gives "qxPref").  An
// unknown option name fails with the database's own message (1500 of
// "qxlib"); a value that does not convert to the option's typespec fails
// in the interpreter's conversion before the database is touched.
// Options of the typespec vscmVT hold script values, kept from the
// collector while they are in a database.

#pragma once

#include "vscmCell.h"

void qxPrefRegisterCallbacks(vscmSexp package);

// "Parse" given a typed value: answers nonzero when it took the value as
// its arguments and parsed them for the tool; set at start-up (the
// application shell's own arguments).  Other values are lists of strings.
extern int (*qxPrefParseTypedP)(const char* tool, vscmSexp args);
