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

// ----------------------------------------------------------------------
// Scanner, parser and printer (vscmScan, vscmParse, vscmPrint).
// ----------------------------------------------------------------------

// Values of the wrong kind, as the printer's and the parser's builtins
// meet them.
#define KESTREL_NOT_LIST 4005 /* "[E]%s is not a proper list." */
// string value
#define KESTREL_NOT_STRING 4011 /* "[E]%s is not a string." */
// string value
#define KESTREL_NOT_TRUTH 4015 /* "[E]%s is neither TRUE nor FALSE." */
// string value
#define KESTREL_NOT_ENV 4016 /* "[E]%s is not an environment (a list of frames)." */
// string value
#define KESTREL_NO_SUCH_TYPE 4212 /* "[E]No type named %s is registered." */
// string name

// Formatted output.
#define KESTREL_FRAME_NOT_PAIR 4906 /* "[E]The frame %s of the environment is not a pair." */
// string frame
#define KESTREL_FMT_PIECE 4907 /* "[E]The format piece %s cannot be used." */
// string piece
#define KESTREL_FMT_MISMATCH 4908 /* "[E]The argument does not suit the conversion %s." */
// string conversion
#define KESTREL_FMT_FEW 4909 /* "[E]No argument is left for the conversion %s." */
// string conversion
#define KESTREL_FMT_INVALID 4910 /* "[E]The conversion %s is not valid." */
// string conversion
#define KESTREL_FMT_POINTER 4911 /* "[E]The conversion %s is not supported." */
// string conversion
#define KESTREL_FMT_MANY 4912 /* "[E]More arguments than conversions: %s is left over." */
// string remaining arguments

// The scanner.  Its texts are shown by the parse error report, which adds
// the column or file and the token.
#define KESTREL_SCAN_NUMBER 5101 /* "[E]The number cannot be converted." */
#define KESTREL_SCAN_CHAR_NAME 5102 /* "[E]Unknown character name." */
#define KESTREL_SCAN_CHAR_OPEN 5103 /* "[E]A character literal holds one character." */
#define KESTREL_SCAN_CHAR_BAD 5105 /* "[E]This character is not allowed here." */
#define KESTREL_PARSE_ERROR 5106 /* "[E]Syntax error: %s" */
// string the report: column or file, message, token
#define KESTREL_SCAN_INTEGER 5107 /* "[E]The integer cannot be converted." */
#define KESTREL_SCAN_TOO_LONG 5108 /* "[E]A token of more than 511 characters." */
#define KESTREL_SCAN_TYPED_OPEN 5109 /* "[E]The input ends inside a typed literal." */
#define KESTREL_SCAN_TYPED_SELF 5110 /* "[E]A typed literal of type vscmVT cannot be read." */

// The parser and the statement reader.
#define KESTREL_PARSE_NO_FILE 5203 /* "[E]Cannot open the script file %s." */
// string path
#define KESTREL_PARSE_VERBOSE 5204 /* "[I]Reading %s." */
// string path
#define KESTREL_PARSE_OPEN_STMT 5217 /* "[E]The input ends inside a statement: %.70s" */
// string the text read
#define KESTREL_PARSE_FIELD 5220 /* "[E]The field after \".\" is not a symbol." */
#define KESTREL_PARSE_DEEP 5230 /* "[E]The program is nested more than %d levels deep." */
// int levels
