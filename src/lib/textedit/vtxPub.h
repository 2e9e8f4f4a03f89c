// vtxPub.h -- the editor's public operations: creators, motions, editing,
// selections, queries, files, and the facility's script methods and
// region operations (registered by vtxInit through vtx_RegisterPackage).

#pragma once

#include "vtx.h"

// Forward declarations let these prototypes take pointers to shell, event and size types without
// pulling in their headers; any caller that reads their members must include the full definitions
// itself.
struct vcBrastile;
struct vcEvent;
struct vgSize;

vtx* vtxCreate(const char* name, int load);
vtx* vtxCreateWindow(struct vcBrastile* shell, const char* name, int load);
vtx* vtx_RealCreate(struct vcRegion* region, const char* name, int load);
struct vcRegion* vtxRegion(vtx* e);

void vtxSetCursor(vtx* e, int shape);
void vtxClear(vtx* e);
void vtxNextChar(vtx* e);
void vtxPrevChar(vtx* e);
void vtxNextWord(vtx* e);
void vtxPrevWord(vtx* e);
void vtxNextLine(vtx* e);
void vtxPrevLine(vtx* e);
void vtxNextPage(vtx* e);
void vtxPrevPage(vtx* e);
void vtxBeginningOfLine(vtx* e);
void vtxEndOfLine(vtx* e);
int vtxUndo(vtx* e);
int vtxInsertChar(vtx* e, int ch);
int vtxInsertCharAttr(vtx* e, int ch, int attr);
int vtxInsertString(vtx* e, const char* text);
int vtxInsertStringAttr(vtx* e, const char* text, int attr);
void vtxAddString(vtx* e, const char* text);
void vtxAddStringAttr(vtx* e, const char* text, int attr);
void vtxAppendString(vtx* e, const char* text);
void vtxAppendStringAttr(vtx* e, const char* text, int attr);
void vtxLoad(vtx* e, const char* file);
void vtxInsertFile(vtx* e, const char* file);
void vtxWrite(vtx* e);
int vtxWriteto(vtx* e, const char* file);
void vtxSearchForward(vtx* e, const char* pattern);
void vtxSearchNext(vtx* e);
void vtxDeletePrevChar(vtx* e);
void vtxDeletePrevWord(vtx* e);
void vtxDeleteNextChar(vtx* e);
void vtxDeleteNextWord(vtx* e);
void vtxDeleteToEol(vtx* e);
void vtxDeleteCurrLine(vtx* e);
void vtxDelete(vtx* e);
void vtxPaste(vtx* e);
char* vtxGetBuffer(vtx* e);
// Both ends of the span are given as line number and index pairs, (line1, index1) to (line2,
// index2), all as long.
char* vtxGetString(vtx* e, long line1, long index1, long line2, long index2);
char* vtxGetLine(vtx* e, long number);
void vtxSetLineAttr(vtx* e, long number, int attr);
int vtxIsReadOnly(vtx* e);
void vtxReadOnly(vtx* e, int flag);
int vtxIsModified(vtx* e);
void vtxSelectLine(vtx* e, long number);
void vtxSelectSpan(vtx* e, long number, long col1, long col2);
void vtxSelectWord(vtx* e);
int vtxHasSelection(vtx* e);
char* vtxGetSelection(vtx* e);
void vtxClearSelection(vtx* e);
int vtxIsWithinBounds(vtx* e, struct vcEvent* event);
long vtxGetTopLine(vtx* e);
long vtxGetVisibleLines(vtx* e);
// These two report a position through two out pointers, so each pointer must address writable
// storage; the single-value getters below take only the editor.
void vtxGetCursor(vtx* e, long* line, long* col);
void vtxGetAnchor(vtx* e, long* line, long* col);
long vtxGetCursorLine(vtx* e);
long vtxGetCursorCol(vtx* e);
long vtxGetAnchorLine(vtx* e);
long vtxGetAnchorCol(vtx* e);
// The pixel coordinates come in as int while the line and column go out as long through the two
// pointers.
void vtxGetPosition(vtx* e, int x, int y, long* line, long* col);
int vtxIsVisible(vtx* e, long index);
void vtxUpdate(vtx* e);
void vtx_SizeRequest(vtx* e, struct vgSize* size);

// The empty parameter list means no arguments in C++, but would leave them unspecified if this
// header were compiled as C.
void vtx_RegisterPackage();
