#define X_M_VERSION 0 /* "5.0.0" */
// xMsg.h -- the messages of the X11 device layer: the source of the message
// file "x.vmb" (compiled by qxmsgc).  The version line above must stay the
// first line.
//
// Each text begins with its severity; the comment after it names the
// arguments a caller passes, in order.

#pragma once

#define X_M_TOOL -1 /* "x" */
#define X_M_TOOLVERSION -2 /* "5.0" */

// Device polygons.
#define X_POLY_INDEX 1000 /* "[E]Polygon point %d is outside the polygon's capacity of %d\
 points." */
// int the index asked for, int the capacity
