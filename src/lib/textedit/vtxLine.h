// vtxLine.h -- the editor's line store: line records in 20-byte granules,
// their lists and attribute bytes, display columns under the tab width,
// word motion and the wildcard search.

#pragma once

#include "vtx.h"

#include <cstddef>
#include <cstdint>

// The most characters a line holds: its block's size is a 32-bit count.
#define VTX_MAX_TEXT (INT32_MAX - 4 * VTX_GRANULE)

// Allocation and lists.
vtxLine* vtx_LineAlloc(vtx* e, long bytes);
vtxLine* vtx_LineAllocPacked(vtx* e, long bytes);
void vtx_LineRealloc(vtx* e, vtxLine* line, long bytes);
void vtx_LineOwn(vtxLine* line);
vtxLine* vtx_LineInsert(vtx* e, vtxLine* line);
vtxLine* vtx_LineCopy(vtx* e, const vtxLine* line);
vtxLine* vtx_LineCopyRange(vtx* e, const vtxLine* line, long fromCol, long toCol);
void vtx_LineCopyList(vtx* e, const vtxLine* first, vtxLine** head, vtxLine** tail);
void vtx_LineGetBlanks(vtx* e, long count, vtxLine** head);
void vtx_LineSinglet(vtxLine* line);
long vtx_LineListFree(vtxLine* first);
long vtx_LineListCount(const vtxLine* first);
void vtx_LineFree(vtxLine* line);
vtxLine* vtx_LineOffset(vtxLine* first, long count, long* steps);
void vtx_LineSetVisible(vtx* e);
int vtx_LineIsVisible(vtx* e, const vtxLine* line);
long vtx_LineLength(const vtxLine* line);

// A line's marker and attribute bytes, kept beside the record.
uint8_t* vtx_LineExtraAttrs(const vtxLine* line);
inline uint8_t* vtx_LineAttrs(const vtxLine* line) {
    return line->extras ? vtx_LineExtraAttrs(line) : nullptr;
}
void vtx_LineSetAttrs(vtxLine* line, uint8_t* attrs);
struct vcRegion* vtx_LineMarker(const vtxLine* line);
void vtx_LineSetMarker(vtxLine* line, struct vcRegion* marker);

// The store of records and packed texts.
void vtx_LineStoreHuge(int on);
long vtx_LineStoreBlocks();

// Attribute bytes.
void vtx_AttrCreate(vtx* e, vtxLine* line);
void vtx_AttrCreateMaybe(vtx* e, vtxLine* line, int attr);
void vtx_AttrSet(vtx* e, vtxLine* line, long index, int attr);
void vtx_AttrSetRange(vtx* e, vtxLine* line, long first, long last, int attr);
void vtx_AttrAppend(vtx* e, vtxLine* line, long index, const vtxLine* source, long count);

// Columns and indexes (a null line treats them as equal).
long vtx_LineIndexOfCol(const vtxLine* line, long col);
long vtx_LineIndexOfColFrom(const vtxLine* line, long col, long* start);
long vtx_LineColOfIndex(const vtxLine* line, long index);
long vtx_LineIndexOfColAfter(const vtxLine* line, long col, long at, long atCol);
long vtx_LineColOfIndexAfter(const vtxLine* line, long index, long at, long atCol);
long vtx_LineColEol(const vtxLine* line);
long vtx_LineIndexEol(const vtxLine* line);
long vtx_LineColNextChar(const vtxLine* line, long col);
long vtx_LineColPrevChar(const vtxLine* line, long col);
long vtx_LineColSum(const vtxLine* line, long startCol);
long vtx_LineColCharAdd(const vtxLine* line, int ch, long col);
long vtx_LineColAdvance(int ch, long col);
long vtx_LineColStr(const char* s);
long vtx_LineColSpan(const char* text, long first, long end, long startCol);
long vtx_LineColNextWord(const vtxLine* line, long col);
long vtx_LineColPrevWord(const vtxLine* line, long col);
int vtx_AtWordBegin(vtx* e);

// Search.
vtxLine* vtx_LineSearch(const char* pattern, vtxLine* line, long col, long* steps, long* outCol,
                        long* matchLength);
long vtx_PatternMatch(const char* pattern, const char* text, size_t length, size_t at);
