// vcPlaceholder.h -- the value operations of the data typespecs of widget
// modules that are not built yet.
//
// Such a typespec exists under its real name, so that facilities, command
// parameters and scripts can name it; no value of it is ever made until
// its module is built, and the text of one would be empty.

#pragma once

#include "qxType.h"

extern const qxTypePtrOps vcPlaceholderOpsV;
