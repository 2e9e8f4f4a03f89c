// vscmType.h -- typespecs registered for scripts: the type table,
// enumerations and masks with their sub-packages of value names, the
// run-time enumerations and masks that scripts define, "convert", and the
// indexing of native string arrays.
//
// Registering a typespec lets every native call and qxTypeConvert turn a
// script value into it, binds its name to a typespec value, and for an
// enumeration or a mask binds each value name in a sub-package named after
// the typespec less its suffix:
//
//     vscmRegisterType(qxYesNoVT, nullptr);    // qxYesNoVT, qxYesNo.No, qxYesNo.Yes
//
// The flags of a mask combine with "+", "-", "|", "&" and "bit_xor".

#pragma once

#include "vscmCell.h"

#include "qxType.h"

// Name -> registered typespec.
extern qxSymTable* vscmTypeTableV;

vscmSexp vscmRegisterType(qxTypespec* ts, vscmSexp package);
qxTypespec* vscmGetRegisteredType(const char* name);
int vscmDefineMask(const char* name, vscmSexp names);
int vscmDefineEnum(const char* name, vscmSexp names);

// The name of the sub-package of an enumeration or mask typespec: its name
// less one suffix, "VT", else "T", else "_t".  A new managed string.
char* vscmTypeSubPackageName(const char* typeName);

// The string-array operations behind the overloads of "[" and "]": the
// index is a number truncated toward zero.  Both return new managed
// strings; the store replaces the element by a copy of the text.
char* vscmFetchStrArray(char** array, vscmSexp index);
char* vscmStoreStrArray(char** array, vscmSexp index, const char* text);

// Start-up: the type table, the builtin typespecs, the string-array
// converters and overloads, "convert", "define_mask", "define_enum" and
// the type variables "string", "integer", "char" and "float".  Needs the
// overload table (vscmOverloadInit).
void vscmTypeInit();
