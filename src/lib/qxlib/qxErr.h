// qxErr.h -- error objects: one reportable condition each, chained and
// reference counted.

#pragma once

#include "qxlib.h"

// Severities, in order; each has a word and a letter.
enum {
    qxErrSevError = 0,      // "Error", E
    qxErrSevStatus = 1,     // "Status", S
    qxErrSevNote = 2,       // "Note", I
    qxErrSevWarning = 3,    // "Warning", W
    qxErrSevFatal = 4,      // "Fatal", F
    qxErrSevInternal = 5,   // "Internal Error", Z
    qxErrSevDisabled = 6    // "Disabled", D
};
