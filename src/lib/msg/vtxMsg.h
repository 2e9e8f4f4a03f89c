#define VTX_M_VERSION 0 /* "5.0.0" */
// vtxMsg.h -- the messages of the text editor: the source of the message
// file "vtx.vmb" (compiled by qxmsgc) and the numbers the editor reports.
// The version line above must stay the first line.
//
// Each text begins with its severity; the comment after it names the
// arguments a caller passes, in order.  Help texts of preferences carry no
// severity.

#pragma once

#define VTX_M_TOOL -1 /* "vtx" */
#define VTX_M_TOOLVERSION -2 /* "5.0" */

// The name under which the editor opens this file.
#define VTX_MSG_FILE "vtx"

// Files.
#define VTX_WRITE_UNCHANGED 1011 /* "[S]No changes need to be written." */
#define VTX_WRITE_DONE 1012 /* "[S]Wrote %s." */
// string path
#define VTX_WRITE_FAILED 1013 /* "[E]Cannot read or write %s; the file is unchanged." */
// string path; the system's reason may follow as a line of its own
#define VTX_WRITE_HELPER 1014 /* "[E]The text could not be written." */
#define VTX_READ_NUL 1015 /* "[W]%s holds NUL bytes: it is shown read only and\
 cannot be written back." */
// string path
#define VTX_READ_FAILED 1016 /* "[E]Cannot read %s; the editor keeps its text." */
// string path; the system's reason may follow as a line of its own

// Search and replace.
#define VTX_SEARCH_NOTFOUND 1021 /* "[E]%s was not found." */
// string pattern
#define VTX_REPLACE_BEGIN 1022 /* "[S]Replace mode: y replaces this match, n skips it, ! replaces it and the rest,\
 q ends." */
#define VTX_REPLACE_END 1023 /* "[S]Replace mode ended." */

// Commands.
#define VTX_READ_ONLY 1031 /* "[E]The text is read only." */
#define VTX_SELECTION_ON 1032 /* "[S]Selection begun: it runs from here to the cursor." */
#define VTX_SELECTION_OFF 1033 /* "[S]Selection ended." */
#define VTX_AT_END 1034 /* "[E]Already at the end of the text." */
#define VTX_AT_BEGINNING 1035 /* "[E]Already at the beginning of the text." */
#define VTX_UNDO_EMPTY 1065 /* "[E]Nothing more can be undone." */
#define VTX_CMD_FAILED 1066 /* "[E]The editor command failed." */

// Files, continued.
#define VTX_WRITE_DAMAGED 1680 /* "[E]Writing %s in place failed part-way; the file holds\
 part of the new text." */
// string path; the system's reason may follow as a line of its own

// Help texts of the preferences.
#define VTX_HELP_MAX_LINES 2001 /* "Lines an editor keeps while text is appended to it;\
 older lines are dropped (0: no limit)." */
#define VTX_HELP_LEFT_BORDER 2002 /* "Pixels kept free left of the text for line markers." */
#define VTX_HELP_WIDTH 2003 /* "Columns an editor asks for." */
#define VTX_HELP_HEIGHT 2004 /* "Rows an editor asks for." */
#define VTX_HELP_SCRATCH 2005 /* "True: changes to the text do not mark the window\
 modified." */
#define VTX_HELP_BLOCK_CURSOR 2006 /* "True: the cursor is a block." */
#define VTX_HELP_TAB_WIDTH 2007 /* "Columns between tab stops." */
#define VTX_HELP_UNDO_SIZE 2008 /* "Undo depth of editors made from now on, in units of\
 250 records." */
#define VTX_HELP_LOAD_FILE 2009 /* "Yes: an editor loads its file when it is made." */
#define VTX_HELP_SCROLLBAR 2010 /* "On: an editor shows a vertical scroll bar." */
