// vipcTestErr.h -- what the inter-tool tests read of the pending error chain.

#pragma once

#include "vipcErr.h"

#include <vector>

// The numbers of the pending chain, newest first; the chain is taken.
inline std::vector<int> pending() {
    std::vector<int> numbers;
    qxErr* chain = vipcErrGet();
    for (qxErr* e = chain; e != nullptr; e = e->next) numbers.push_back(e->number);
    qxErrDestroy(chain);
    return numbers;
}

// The number of the newest pending error, or 0; the chain is taken.
inline int pendingError() {
    std::vector<int> numbers = pending();
    return numbers.empty() ? 0 : numbers[0];
}
