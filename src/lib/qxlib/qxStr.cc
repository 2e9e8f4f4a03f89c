// qxStr.cc -- string utilities.

#include "qxStr.h"

#include <cstring>

int qxStrEqu(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return strcmp(a, b) == 0;
}
