#define KESTREL_M_VERSION 0 /* "5.0.0" */
// kestrelMsg.h -- the messages of the Kestrelang interpreter: the source of
// the message file "kestrel.vmb" (compiled by qxmsgc) and the numbers that
// the interpreter's code raises.  The version line above must stay the
// first line.
//
// Each text begins with its severity; the comment after it names the
// arguments a caller passes, in order, as int, long, double or string
// (const char*).  A "value" argument is the printed form of a value.

#pragma once

#define KESTREL_M_TOOL -1 /* "kestrel" */
#define KESTREL_M_TOOLVERSION -2 /* "5.0" */

// Values of the wrong kind.
#define KESTREL_NOT_CLOSURE 4004 /* "[E]%s is not a procedure defined in a script." */
// string value
#define KESTREL_NOT_SYMBOL 4013 /* "[E]%s is not a symbol." */
// string value
#define KESTREL_NOT_TYPESPEC_CELL 4014 /* "[E]%s is not a typed value." */
// string value
#define KESTREL_NOT_ADDRESS 4021 /* "[E]%s is not an address." */
// string value
#define KESTREL_NOT_TYPE 4025 /* "[E]%s is not a type." */
// string value

// Packages and addresses.
#define KESTREL_EXPORT_UNDEFINED 4304 /* "[E]The package exports %s, which its body\
 does not define." */
// string symbol
#define KESTREL_ERROR_IN_ERROR 4309 /* "[E]An error occurred while an error was being\
 reported or the heap was being collected:" */
#define KESTREL_BAD_ADDRESS 4322 /* "[E]The address of %s is neither that of a variable\
 nor that of a list element." */
// string value

// The heap and the collector.
#define KESTREL_GC_CANNOT_COPY 4401 /* "[Z]The collector met a cell of type code %s\
 (collector state %s) that it cannot copy." */
// string type code, string collector state
#define KESTREL_GC_REPORT 4402 /* "[I]Garbage collection took %.2f seconds: %ld cells\
 before, %ld after, %d free blocks." */
// double seconds, long cells before, long cells after, int free blocks
#define KESTREL_GC_STATUS_ON 4403 /* "[I]Garbage collection after every evaluation is on." */
#define KESTREL_GC_STATUS_OFF 4404 /* "[I]Garbage collection after every evaluation is off." */
#define KESTREL_GC_CELLS 4405 /* "[I]Cells in use: %ld in the current heap,\
 %ld in the static heap." */
// long current heap, long static heap
#define KESTREL_GC_BLOCKS 4406 /* "[I]Blocks: %d in existence, %d free." */
// int blocks, int free blocks
#define KESTREL_GC_BLOCK_SIZE 4407 /* "[I]A block holds %d cells of %d bytes." */
// int cells per block, int bytes per cell
#define KESTREL_GC_BYTES 4408 /* "[I]The blocks hold %ld bytes." */
// long bytes
#define KESTREL_NO_TYPE 4411 /* "[E]No type is registered for %s." */
// string value
#define KESTREL_PURGE_REPORT 4412 /* "[I]Purging the heap took %.2f seconds." */
// double seconds
#define KESTREL_NOT_SAVED 4413 /* "[E]A variable holding %s was released as a\
 collector root but was never registered." */
// string value

// Environments.
#define KESTREL_UNBOUND_SET 5001 /* "[E]Assignment to %s, which is not defined." */
// string symbol
#define KESTREL_SHORT_VALUES 5002 /* "[E]Malformed frame %s: fewer values than variables." */
// string frame
#define KESTREL_BAD_FRAME 5003 /* "[E]Malformed environment or frame: %s." */
// string value
#define KESTREL_BAD_VARIABLES 5004 /* "[E]Malformed frame %s: its variables or values\
 are not a list." */
// string frame
#define KESTREL_BAD_ENV_END 5005 /* "[E]Malformed environment %s: its frames do not\
 end in nil." */
// string environment
