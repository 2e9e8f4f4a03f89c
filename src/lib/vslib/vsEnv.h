// vsEnv.h -- the process environment: reading variables, and setting them
// so that each new setting replaces the earlier ones.

#pragma once

#include "vsPath.h"

// Longest value vsTrnlog copies; its buffer holds one more byte.
#define VS_TRNLOG_MAX 2047

int vsPutenv(const char* name, const char* value);
int vsTrnlog(const char* name, char* dst);
