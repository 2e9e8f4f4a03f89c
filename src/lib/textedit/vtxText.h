// vtxText.h -- the editor's text primitives and the paste buffer shared by
// every editor.  They change text and lines, mark the editor modified and
// neither record undo nor draw.

#pragma once

#include "vtx.h"

void vtx_TextChanged(vtx* e);
void vtx_TextInschar(vtx* e, vtxLine* line, int ch, int attr, long col);
long vtx_TextInsertChar(vtx* e, vtxLine* line, int ch, int attr, long col, long* index,
                        long* length);
// Removes count bytes starting at first; the undo ring packs first, count and whether the line had
// attribute bytes before into one number for this call.
void vtx_TextTakeOut(vtx* e, vtxLine* line, long first, long count, bool keepAttrs);
vtxLine* vtx_TextNewline(vtx* e, vtxLine* line, long col);
// Unlinks the line without freeing it; the undo executor frees it after this call.
int vtx_TextDelline(vtx* e, vtxLine* line);
void vtx_TextInsline(vtx* e, vtxLine* line, vtxLine* next);
// The unlinked lines come back through head, and the caller frees them; tail may be null.
void vtx_TextDelrange(vtx* e, vtxLine* first, vtxLine* last, long firstNum, long lastNum,
                      vtxLine** head, vtxLine** tail, long* count);
// Links the count lines head..tail after prev; undo passes the editor's last line to append at the
// end.
void vtx_TextInsrange(vtx* e, vtxLine* head, vtxLine* tail, vtxLine* prev, long count);
vtxLine* vtx_TextCopyRange(vtx* e, vtxLine* first, long firstNum, long firstCol, vtxLine* last,
                           long lastNum, long lastCol);
void vtx_TextReslist(vtx* e, vtxLine* list);
void vtx_TextReplace(vtx* e, vtxLine* line, long col, long* outCol, long matchLength,
                     const char* replacement);
// Gives line the saved text; saved stays with the caller, which frees it afterwards.
void vtx_TextRestore(vtx* e, vtxLine* line, const vtxLine* saved);
void vtx_TextAppend(vtx* e, vtxLine* line, const vtxLine* other);
void vtx_TextMerge(vtx* e, vtxLine* line, vtxLine* second);
void vtx_TextDelete(vtx* e, vtxLine* line, long firstCol, long lastCol);
void vtx_TextPad(vtx* e, int row, long col);
void vtx_TextPadRow(vtx* e, int row);
void vtx_TextPadCol(vtx* e, vtxLine* line, long col);
// Frees the lines after line, the pad mark.
void vtx_TextUnpad(vtx* e, vtxLine* line);
void vtx_TextShift(vtxLine* line, long from, long to);

// The paste buffer.
void vtx_TextCopyPaste(vtx* e, vtxLine** head, vtxLine** tail, long* count);
// The list becomes the paste buffer; undo first calls vtx_TextClearPaste so the old buffer is
// freed.
void vtx_TextSetpaste(vtxLine* list, long count);
void vtx_TextGetpaste(vtxLine** list, long* count);
void vtx_TextClearPaste();
