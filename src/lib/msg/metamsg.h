#define METAMSG_M_VERSION 0 /* "5.0.0" */
// metamsg.h -- the messages of the metafile writer and reader: the source
// of the message file "metamsg.vmb" (compiled by qxmsgc).  The version line
// above must stay the first line.

#pragma once

#define METAMSG_M_TOOL -1 /* "vcore" */
#define METAMSG_M_TOOLVERSION -2 /* "5.0" */

// The name under which the metafile code opens this file.
#define METAMSG_FILE "metamsg"

#define METAMSG_OPEN_FAILED 2001 /* "[E]Unable to open the metafile %s." */
// string path
#define METAMSG_WRITE_FAILED 2002 /* "[E]Unable to write the metafile %s." */
// string path
#define METAMSG_BAD_USERSPACE 2003 /* "[E]Invalid metafile userspace" */
#define METAMSG_BAD_RECORD 2004 /* "[E]Unable to parse metafile" */
