// vcPlaceholder.cc -- value operations shared by the data typespecs of
// widget modules that are not built yet.

#include "vcPlaceholder.h"

// No value exists: the text of one is empty.
static const char* placeholderFormat(qxWord) {
    return "";
}

constinit const qxTypePtrOps vcPlaceholderOpsV = {placeholderFormat, nullptr, nullptr};
