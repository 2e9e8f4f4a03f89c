// vipcMessage.h -- the inter-tool message record: what is sent, what the
// dispatcher hands to handlers, what a call returns.

#pragma once

#include "qxlib.h"

// Text lists: null-terminated arrays of texts (plain blocks, qxMemFree).
char** vipcStrArrayMalloc(int count);
void vipcStrArrayDestroy(char** list);
