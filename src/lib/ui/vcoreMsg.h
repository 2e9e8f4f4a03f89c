#define VCORE_M_VERSION 0 /* "5.0.0" */
// vcoreMsg.h -- the messages of the framework: the source of the message
// file "vcore.vmb" (compiled by qxmsgc), which the framework's modules and
// the graphics layer report through.  The version line above must stay the
// first line.
//
// Each text begins with its severity; the comment after it names the
// arguments a caller passes, in order.

#pragma once

#define VCORE_M_TOOL -1 /* "vcore" */
#define VCORE_M_TOOLVERSION -2 /* "5.0" */

// Geometry.
#define VCORE_RECT_INVALID 1300 /* "[E]Invalid rectangle: %s (four integers\
 x1,y1,x2,y2 are expected)." */
// string the text given for the rectangle
