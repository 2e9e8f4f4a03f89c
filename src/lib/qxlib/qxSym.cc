// qxSym.cc -- chained hash tables: the program's one associative container.

#include "qxSym.h"

uint32_t qxSymStHash(const char* key) {
    uint32_t hash = 0;
    if (key == nullptr) return 0;
    for (unsigned i = 0; key[i] != '\0'; i++) {
        hash += uint32_t(int32_t(static_cast<signed char>(key[i]))) << (i % 8);
    }
    return hash;
}
