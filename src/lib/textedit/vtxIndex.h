// vtxIndex.h -- the line index: an editor's lines cut into runs of about
// 64 with their counts, so that the line with a given number is found by
// summing counts and a short walk instead of a walk along the whole list.
//
// The routines that link and unlink an editor's lines tell the index one
// line at a time (vtx_IndexLinked, vtx_IndexUnlinking); a wholesale change
// of the list (a file read, lines dropped from the front) invalidates it,
// and the next look-up builds it again from the list.

#pragma once

#include "vtx.h"

void vtx_IndexLinked(vtx* e, vtxLine* line);
void vtx_IndexLinkedRun(vtx* e, vtxLine* head, vtxLine* tail);
void vtx_IndexUnlinking(vtx* e, vtxLine* line);
void vtx_IndexInvalidate(vtx* e);
vtxLine* vtx_IndexLine(vtx* e, long number);
void vtx_IndexFree(vtx* e);
const char* vtx_IndexCheck(vtx* e);
