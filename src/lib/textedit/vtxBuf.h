// vtxBuf.h -- the editor instance: making and releasing editors, the module
// set-up with the editor's preferences, the command hooks, the undo
// command, the write commands, and reading and writing files.

#pragma once

#include "vtx.h"

#include <string>

// A flag of its own beside those of vtx.h: the text was read from a file
// holding NUL bytes, which its NUL-ended lines cut; it is never written.
enum { vtxFlagNulBytes = 0x08 };

vtx* vtx_BufCreate(const char* fileName);
vtx* vtx_BufAlloc();
vtx* vtxCopy(vtx* e);
void vtxDestroy(vtx* e);
const char* vtxName(vtx* e);

void vtx_Precmd(vtx* e);
void vtx_Postcmd(vtx* e);
int vtx_CmdUndo(vtx* e);
int vtx_CmdWritebuf(vtx* e);
int vtx_CmdWriteit(vtx* e, const char* name);

int vtx_FileRead(vtx* e, const char* name);
int vtx_FileWrite(vtx* e, const char* path);
int vtx_FileOpenRegular(const std::string& path, std::string& why, int* openErr);

void vtxInit();

struct vgRect;
void vtxReframe(vtx* e, const struct vgRect* area);
void vtxRefresh(vtx* e, const struct vgRect* damaged);
void vtxRefreshAll(vtx* e);
void vtx_ResetRegionPrefs(vtx* e);
void vtx_ResetChangedPrefs(vtx* e);
