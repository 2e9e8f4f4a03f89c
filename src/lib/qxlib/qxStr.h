// qxStr.h -- string utilities: literals, comparison, keyword lookup,
// wildcards, tokenisers, trimming and number tests.

#pragma once

#include "qxStrBuf.h"

// True (1) when both strings are equal; null equals only null.
int qxStrEqu(const char* a, const char* b);
