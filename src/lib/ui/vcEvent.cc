// vcEvent.cc -- event objects: the typespec that commands name for their
// event argument.

#include "vcEvent.h"

static const char* eventFormat(qxWord) {
    return "vcEvent";
}

static const qxTypePtrOps eventOps = {eventFormat, nullptr, nullptr};

constinit qxTypespec vcEventTS = {"vcEventVT", &qxPointerNoAllocTB, &eventOps, 1};
