// vtxBuf.cc -- the editor instance: its record made and released, the
// module set-up "vtx" with the ten preferences, the hooks around every
// editor command, the undo command and the write commands.

#include "vtxBuf.h"

#include "vtxDpy.h"
#include "vtxLine.h"
#include "vtxText.h"
#include "vtxUndo.h"

#include "vcFac.h"
#include "vcNotify.h"

#include "qxExit.h"
#include "qxMem.h"
#include "qxMsg.h"
#include "qxPref.h"

#include "vsPath.h"

#include <cerrno>
#include <cstring>
#include <string>

int vtx_UndoV = 250;
int vtx_SuccessV;
qxMsgFileHandle* vtx_MsgFileV;
vcFacility* vtxFacV;

static const qxTypePtrOps vtxOps = {qxTypeAdapt<vtxName>, qxTypeAdapt<vtxCopy>,
                                    qxTypeAdapt<vtxDestroy>};

constinit qxTypespec vtxTS = {"vtxVT", &qxPointerTB, &vtxOps, 1};

// Size of the scratch arrays of a new editor.
static const int kScratch = 129;

/*
 * ----------------------------------------------------------------------
 * Making and releasing
 * ----------------------------------------------------------------------
 */

/*
 * vtx_BufAlloc --
 *     Makes an editor record without lines or undo ring.
 * Results:
 *     The editor with one reference, 80 by 25, plain colour 21.
 */
vtx* vtx_BufAlloc() {
    vtx* e = static_cast<vtx*>(qxMemCalloc(1, sizeof(vtx), "vtxStructures"));
    e->refcount = 1;
    e->text_color = 21;
    e->scratch_size = kScratch;
    e->scratch_text = static_cast<char*>(qxMemCalloc(kScratch, 1, "vtxStructures"));
    e->scratch_attr = static_cast<uint8_t*>(qxMemCalloc(kScratch, 1, "vtxStructures"));
    e->height = e->rows = 25;
    e->width = e->cols = 80;
    return e;
}

/*
 * vtx_BufCreate --
 *     Makes an editor holding a file (or one empty line without a name).
 * Results:
 *     The editor, or null when the file was refused.
 * Side effects:
 *     Fills the row table and makes the undo ring of vtx_UndoV slots.
 */
vtx* vtx_BufCreate(const char* fileName)   // file to read, or null
{
    vtx* e = vtx_BufAlloc();
    if (!vtx_FileRead(e, fileName)) {
        vtxDestroy(e);
        return nullptr;
    }
    vtx_LineSetVisible(e);
    vtx_UndoInit(e, vtx_UndoV);
    return e;
}

vtx* vtxCopy(vtx* e) {
    if (e != nullptr) e->refcount++;
    return e;
}

const char* vtxName(vtx* e) {
    return e != nullptr ? e->file_name : "";
}

/*
 * vtxDestroy --
 *     Drops a reference; the last frees the undo ring, the lines, the
 *     notify list, the scratch arrays and the record.
 */
void vtxDestroy(vtx* e) {
    if (e == nullptr || --e->refcount > 0) return;
    vtx_UndoFree(e);
    vtx_LineListFree(e->first_line);
    if (e->notify != nullptr) vcNotifyDestroy(e->notify);
    qxMemFree(e->scratch_text);
    qxMemFree(e->scratch_attr);
    qxMemFree(e);
}

/*
 * ----------------------------------------------------------------------
 * Command hooks and the undo command
 * ----------------------------------------------------------------------
 */

// Before every editor command: the status is success.
void vtx_Precmd(vtx*) {
    vtx_SuccessV = 0;
}

// After every editor command: its status reported.
void vtx_Postcmd(vtx* e) {
    switch (vtx_SuccessV) {
    case 1: vtx_Err(e, 0, VTX_CMD_FAILED); break;
    case 3: vtx_Err(e, 0, VTX_AT_BEGINNING); break;
    case 4: vtx_Err(e, 0, VTX_READ_ONLY); break;
    default: break;
    }
}

/*
 * vtx_CmdUndo --
 *     Takes the newest command back.  A ring whose records do not match
 *     the newest marker's code is abandoned: cleared, and reported as
 *     having nothing to undo.
 * Results:
 *     0 done (or nothing to undo), 4 read only, 1 an unknown code.
 */
int vtx_CmdUndo(vtx* e) {
    if (e->flags & vtxFlagReadOnly) return 4;
    int code = vtx_UndoRestoreCmd(e);
    if (code == 0 || (code <= vtxUndoReplace && !vtx_UndoCheck(e, code))) {
        vtx_UndoClear(e);
        vtx_Err(e, 0, VTX_UNDO_EMPTY);
        return 0;
    }
    switch (code) {
    case vtxUndoGoto: vtx_CmdUgoto(e); break;
    case vtxUndoText: vtx_CmdUtext(e); break;
    case vtxUndoLine: vtx_CmdUline(e); break;
    case vtxUndoChar: vtx_CmdUchar(e); break;
    case vtxUndoNewline: vtx_CmdUnewl(e); break;
    case vtxUndoMerge: vtx_CmdUmerge(e); break;
    case vtxUndoAnchor: vtx_CmdUanch(e); break;
    case vtxUndoRange: vtx_CmdUrange(e); break;
    case vtxUndoTextPaste:
        vtx_CmdUtext(e);
        vtx_CmdUsbuf(e);
        vtx_CmdUanch(e);
        break;
    case vtxUndoPaste: vtx_CmdUpaste(e); break;
    case vtxUndoPasteAnchor:
        vtx_CmdUsbuf(e);
        vtx_CmdUanch(e);
        break;
    case vtxUndoReplace: vtx_CmdUreplace(e); break;
    default: return 1;
    }
    return 0;
}

/*
 * ----------------------------------------------------------------------
 * Write commands
 * ----------------------------------------------------------------------
 */

/*
 * vtx_CmdWriteit --
 *     Writes the text to a file and makes it the editor's file.  A name
 *     too long to keep is refused, so that a later write-buffer cannot
 *     write elsewhere; a text read with NUL bytes is never written.
 * Results:
 *     1 written, 0 not (reported with 1013; name and state unchanged).
 */
int vtx_CmdWriteit(vtx* e,              // the editor
                   const char* name)    // the file name
{
    if (name == nullptr) name = "";
    std::string path;
    if (vs_AbsPath(name, path, false) != vsOk) path = name;
    const char* reason = nullptr;
    if (strlen(name) >= VTX_NAME_SIZE) {
        reason = "The name is longer than 255 characters.";
    } else if (e->flags & vtxFlagNulBytes) {
        reason = "The text was read from a file holding NUL bytes.";
    } else if (name[0] == '\0') {
        reason = "No file name was given.";
    } else if (!vtx_FileWrite(e, path.c_str())) {
        reason = strerror(errno);
    }
    if (reason != nullptr) {
        vtx_ErrFile(e, VTX_WRITE_FAILED, path.c_str(), reason);
        return 0;
    }
    vtx_Err(e, 0, VTX_WRITE_DONE, path.c_str());
    if (name != e->file_name) snprintf(e->file_name, sizeof e->file_name, "%s", name);
    e->flags &= static_cast<uint8_t>(~vtxFlagReadOnly);
    e->modified = 0;
    return 1;
}

/*
 * vtx_CmdWritebuf --
 *     Writes a changed text to its file.
 * Results:
 *     0 written or nothing to write (1011), 2 not written (reported).
 */
int vtx_CmdWritebuf(vtx* e) {
    if (!e->modified) {
        vtx_Err(e, 0, VTX_WRITE_UNCHANGED);
        return 0;
    }
    return vtx_CmdWriteit(e, e->file_name) ? 0 : 2;
}

/*
 * ----------------------------------------------------------------------
 * Module set-up
 * ----------------------------------------------------------------------
 */

// At exit: the paste buffer is freed.
static void freePaste() {
    vtx_TextClearPaste();
}

/*
 * vtxInit --
 *     Creates the facility "vtx", opens the message file "vtx" and adds
 *     the editor's preferences.
 * Side effects:
 *     Registers the exit action that frees the paste buffer.
 */
void vtxInit() {
    vtxFacV = vcFacCreate("vtx", vtxVT);
    // The editor's script library is loaded into its package by name at
    // start-up, not as a facility script file.
    vcFacKestrelFile(vtxFacV, nullptr);
    vtx_MsgFileV = qxMsgFileOpen(VTX_MSG_FILE, nullptr, nullptr, nullptr, nullptr);
    static const qxPrefRow prefs[] = {
        {"max_lines", qxUnsignedIntVT, 0, VTX_HELP_MAX_LINES},
        {"left_border", qxUnsignedIntVT, 0, VTX_HELP_LEFT_BORDER},
        {"width", qxPositiveIntVT, 80, VTX_HELP_WIDTH},
        {"height", qxPositiveIntVT, 25, VTX_HELP_HEIGHT},
        {"scratch", qxTrueFalseVT, 0, VTX_HELP_SCRATCH},
        {"block_cursor", qxTrueFalseVT, 0, VTX_HELP_BLOCK_CURSOR},
        {"tab_width", qxPositiveIntVT, 8, VTX_HELP_TAB_WIDTH},
        {"undo_size", qxPositiveIntVT, 1, VTX_HELP_UNDO_SIZE},
        {"load_file", qxYesNoVT, 0, VTX_HELP_LOAD_FILE},
        {"scrollbar", qxOnOffVT, 1, VTX_HELP_SCROLLBAR},
    };
    qxPrefDB* db = vcFacPreferences(vtxFacV);
    qxPrefAddRows(db, prefs, VTX_MSG_FILE);
    qxOnExitAdd2(freePaste);
}
