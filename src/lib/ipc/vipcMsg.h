#define VIPC_M_VERSION 0 /* "5.0.0" */
// vipcMsg.h -- the messages of the inter-tool layer: the source of the
// message file "vipc.vmb" (compiled by qxmsgc) and the numbers that the
// layer adds to its pending error chain.  The version line above must stay
// the first line.
//
// Each text begins with its severity; the comment after it names the
// arguments a caller passes, in order.

#pragma once

#define VIPC_M_TOOL -1 /* "vipc" */
#define VIPC_M_TOOLVERSION -2 /* "5.0" */

// Child processes.
#define VIPC_SUBP_NOSTART 1232 /* "[E]Cannot start the child process: %s." */
// string system error text
#define VIPC_SUBP_NOWAIT 1235 /* "[E]No child process had ended when it was waited for." */
#define VIPC_SUBP_NOPATH 1266 /* "[E]Cannot search for %s: the environment variable\
 PATH is not set." */
// string program name
#define VIPC_SUBP_BADJOIN 1267 /* "[E]Cannot search for %s: its name cannot be joined\
 to a directory of PATH." */
// string program name
#define VIPC_SUBP_NOTFOUND 1268 /* "[E]%s was not found along PATH." */
// string program name
#define VIPC_SUBP_NORECORD 1279 /* "[E]No subprocess record was given." */

// Wire format.
#define VIPC_WIRE_BADREC 1169 /* "[E]A received record cannot be read: it is missing,\
 cut short or malformed." */
