// qxMem.h -- tagged memory allocation, purge routines and free lists.

#pragma once

#include "qxlib.h"

#include <cstdlib>

// The allocator's mode, decided at the first allocation: -1 undecided,
// 0 fast (the system allocator), 1 debug.
extern int qxMem_ModeV;

// Allocation.  The tag is a static string that says what the memory is for;
// it costs nothing unless the debug allocator is on.  None of these ever
// returns null: exhaustion ends in the out-of-memory handler.
void* qxMem_Malloc(size_t size, const char* tag);
void qxMem_Free(void* ptr);
void* qxMemCalloc(size_t count, size_t size, const char* tag);
void* qxMemRealloc(void* ptr, size_t size, const char* tag);

// In fast mode an allocation is one call of the system allocator.
inline void* qxMemMalloc(size_t size, const char* tag) {
    if (__builtin_expect(qxMem_ModeV == 0, 1)) {
        void* p = malloc(size + (size == 0));
        if (__builtin_expect(p != nullptr, 1)) return p;
    }
    return qxMem_Malloc(size, tag);
}

inline void qxMemFree(void* ptr) {
    if (__builtin_expect(qxMem_ModeV == 0, 1)) {
        free(ptr);
        return;
    }
    qxMem_Free(ptr);
}

// The fast layer: the system allocator with the out-of-memory retry loop.
void* qxMem_FastMalloc(size_t size);
void* qxMem_FastCalloc(size_t count, size_t size);
void* qxMem_FastRealloc(void* ptr, size_t size);
void qxMem_FastFree(void* ptr);

// The debug layer: guard words around every block and a record of each.
void* qxMem_DbgMalloc(size_t size, const char* tag);
void* qxMem_DbgCalloc(size_t count, size_t size, const char* tag);
void* qxMem_DbgRealloc(void* ptr, size_t size, const char* tag);
void qxMem_DbgFree(void* ptr);

// True when the debug allocator is on (decides the mode when undecided).
bool qxMemDebugOn();

// Checks and reports; each does nothing unless the debug allocator is on.
void qxMem_DbgTestMemory();
void qxMem_DbgCallFuncForStr(const char* tag, void (*fn)(qxWord arg, void* ptr), qxWord arg);
void qxMem_DbgPrintStrings();
void qxMemPrintUsage(qxPrintProc print);   // qxDummyProc: standard output
void qxMemPrintUsageStdout();

// The out-of-memory handler, called with the number of failed attempts of
// the current request (0, 1, 2, ...); it makes room or ends the program.
typedef int (*qxMemOutProc)(int attempts);
extern qxMemOutProc qxMemOutV;
int qxMemExit(int attempts);

// Purge routines: release cached memory when memory runs out.
void qxAddPurgeRoutine(void (*routine)());
void qxMemPurge();

// Byte routines.
void* qxMemMove(void* dest, const void* src, size_t n);
void* qxMemRchr(const void* area, int byte, size_t n);

// Free lists of small fixed-size records (8 to 160 bytes).  The caller
// passes qxMemFlFree the size it passed qxMemFlAlloc.
void* qxMem_FlAlloc(size_t size, const char* tag);
void qxMem_FlFree(void* ptr, size_t size);

// The lists: 21 heads by size / 8, each linked through its free blocks'
// first word, and their state (-1 undecided, 0 enabled, 1 disabled).
extern void** qxMem_FlHeadsV;
extern int qxMem_FlStateV;

// A record of size bytes, rounded up to a multiple of 8; a free one of its
// size when there is one (its contents are not cleared).
inline void* qxMemFlAlloc(size_t size, const char* tag) {
    if (__builtin_expect(qxMem_FlStateV == 0, 1) && size <= 160) {
        void** head = &qxMem_FlHeadsV[size == 0 ? 1 : (size + 7) / 8];
        void* block = *head;
        if (__builtin_expect(block != nullptr, 1)) {
            __builtin_memcpy(head, block, sizeof(void*));
            return block;
        }
    }
    return qxMem_FlAlloc(size, tag);
}

// Gives a record back to the list of its size.
inline void qxMemFlFree(void* ptr, size_t size) {
    if (__builtin_expect(qxMem_FlStateV == 0, 1) && size <= 160 && ptr != nullptr) {
        void** head = &qxMem_FlHeadsV[size == 0 ? 1 : (size + 7) / 8];
        __builtin_memcpy(ptr, head, sizeof(void*));
        *head = ptr;
        return;
    }
    qxMem_FlFree(ptr, size);
}
void qxMemFlPurge();
bool qxMemFlEnabled();   // decides the lists' state when undecided

// The watched tag (environment variable QX_MEMWATCH) and its serial.
extern const char* watch;
extern long watchtag_count;
