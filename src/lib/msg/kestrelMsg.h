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
// The evaluator, the evaluation interface and native functions
// (vscmEvalRec, vscmEval, vscmCallback).
// ----------------------------------------------------------------------

// Values of the wrong kind.
#define KESTREL_NOT_CALLBACK 4002 /* "[E]%s is not a native function." */
// string value
#define KESTREL_BAD_EXCEPTION_SPEC 4006 /* "[E]%s names no exception: a symbol, a list\
 or FAILURE is needed." */
// string value
#define KESTREL_NOT_PROCEDURE 4009 /* "[E]%s is not a procedure." */
// string value
#define KESTREL_NOT_SECONDS 4010 /* "[E]%s is not a number." */
// string value
#define KESTREL_NOT_STRING 4011 /* "[E]%s is not a string." */
// string value
#define KESTREL_NOT_TRUTH 4015 /* "[E]%s is neither TRUE nor FALSE." */
// string value
#define KESTREL_LOAD_NOT_STRING 4022 /* "[E]%s is not the name of a file to load." */
// string value
#define KESTREL_VECTOR_INDEX 4103 /* "[E]Index %s is outside the vector." */
// string index

// Calls.
#define KESTREL_ARG_COUNT 4201 /* "[E]%d arguments expected by %s, %d given." */
// int expected, string procedure, int given
#define KESTREL_NO_CONVERSION 4202 /* "[E]%s cannot be converted to %s." */
// string value, string typespec name
#define KESTREL_CALLBACK_COUNT 4203 /* "[E]%s takes %d arguments, %d given." */
// string script name, int declared, int given
#define KESTREL_CALLBACK_CONVERSION 4209 /* "[E]An argument or the result of %s could\
 not be converted." */
// string script name
#define KESTREL_OPT_ARG_TYPE 4210 /* "[E]%s is not a value of %s." */
// string value, string typespec name
#define KESTREL_OPT_ARG_BASE 4211 /* "[E]%s is not a value of the wanted kind." */
// string value

// Evaluation.
#define KESTREL_BREAK 4301 /* "[E]break outside a loop." */
#define KESTREL_CONTINUE 4302 /* "[E]continue outside a loop." */
#define KESTREL_NOT_APPLICABLE 4303 /* "[E]%s is not a procedure and cannot be applied." */
// string value
#define KESTREL_ADDRESS_NOT_SYMBOL 4305 /* "[E]Cannot take the address of %s: it is not\
 a variable." */
// string value
#define KESTREL_UNBOUND 4307 /* "[E]%s is not defined." */
// string symbol
#define KESTREL_TIMING 4308 /* "[I]Evaluation took %.2f seconds, %ld cells and %ld calls." */
// double seconds, long cells allocated, long calls
#define KESTREL_ARG_TYPE 4310 /* "[E]%s is not of the type %s." */
// string value, string type
#define KESTREL_USER_ERROR 4311 /* "[E]%s %s" */
// string text, string value
#define KESTREL_INTERRUPTED 4317 /* "[E]Evaluation interrupted." */
#define KESTREL_THROW 4320 /* "[E]Exception %s thrown and not caught." */
// string symbol name
#define KESTREL_MAX_STACK 4321 /* "[E]Evaluation nested too deeply (see the\
 preference max_stack)." */
#define KESTREL_RETURN 4323 /* "[E]return outside a procedure." */
#define KESTREL_BAD_EXIT_KEY 4324 /* "[E]%s is not break, continue or return." */
// string value

// Operator overloads.
#define KESTREL_NO_OVERLOAD 4501 /* "[E]No overload of %s applies to %s and %s." */
// string operator, string left value, string right value

// Numbers and strings.
#define KESTREL_NOT_INT 4601 /* "[E]%s is not an integer number." */
// string value
#define KESTREL_NOT_DOUBLE 4602 /* "[E]%s is not a number." */
// string value
#define KESTREL_STRING_INDEX 4607 /* "[E]Index %s is outside the string \"%s\"." */
// string index, string text
#define KESTREL_STRING_CONSTANT 4609 /* "[E]The constant string \"%s\" cannot be changed." */
// string text
#define KESTREL_NOT_UNSIGNED 4610 /* "[E]%s is not an unsigned integer number." */
// string value
#define KESTREL_NOT_CHAR_CODE 4611 /* "[E]%s is not a character a string can hold." */
// string value

// Lists.
#define KESTREL_LIST_INDEX 4701 /* "[E]The list %s has no element %d." */
// string list, int index

// ----------------------------------------------------------------------
// Scanner, parser and printer (vscmScan, vscmParse, vscmPrint).
// ----------------------------------------------------------------------

// Values of the wrong kind, as the printer's and the parser's builtins
// meet them.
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
#define KESTREL_SCAN_STRING_OPEN 5111 /* "[E]unterminated string" */

// The parser and the statement reader.
#define KESTREL_PARSE_NO_FILE 5203 /* "[E]Cannot open the script file %s." */
// string path
#define KESTREL_PARSE_VERBOSE 5204 /* "[I]Reading %s." */
// string path
#define KESTREL_PARSE_OPEN_STMT 5217 /* "[E]The input ends inside a statement: %.70s" */
// string the text read
#define KESTREL_PARSE_FIELD 5220 /* "[E]The field after \".\" is not a symbol." */

// Numbers, strings, characters, lists and vectors (vscmNum, vscmMath,
// vscmStr, vscmChar, vscmList, vscmVector).  "int2char" raises 4010
// (KESTREL_NOT_SECONDS) for a value that is not a flonum.
// ----------------------------------------------------------------------

// Values of the wrong kind.
#define KESTREL_NOT_VECTOR_LENGTH 4001 /* "[E]%s is not a vector: it has no vector length." */
// string value
#define KESTREL_NOT_CHAR 4003 /* "[E]%s is not a character." */
// string value
#define KESTREL_NOT_PAIR 4005 /* "[E]%s is not a pair or a proper list." */
// string value
#define KESTREL_NOT_NUMBER 4007 /* "[E]%s is not a number." */
// string value
#define KESTREL_NOT_REAL_OR_COMPLEX 4008 /* "[E]%s is neither a real nor a complex number." */
// string value
#define KESTREL_NOT_VECTOR 4019 /* "[E]%s is not a vector." */
// string value
#define KESTREL_NOT_SEQUENCE 4020 /* "[E]%s is neither a non-empty list nor a vector." */
// string value
#define KESTREL_NO_LENGTH 4024 /* "[E]%s has no length: it is neither a string nor\
 a string array." */
// string value

// Vectors.
#define KESTREL_VECTOR_COUNT 4104 /* "[E]%s is not a vector length from 0 to 16777216." */
// string value

// Strings and conversions.
#define KESTREL_BAD_RADIX 4603 /* "[E]The radix %s is not 2, 8, 10 or 16." */
// string value
#define KESTREL_NUMBER_TO_TEXT 4604 /* "[E]number2string %s: the number cannot be written\
 in that radix (a whole number from -2147483648 to 4294967295 is needed)." */
// string argument list
#define KESTREL_TEXT_TO_NUMBER 4605 /* "[E]string2number %s: the text is not a number\
 in that radix." */
// string argument list
#define KESTREL_STRING_LENGTH 4606 /* "[E]make_string %s: the length must be from 0\
 to 268435456." */
// string argument list
#define KESTREL_SUBSTRING_ORDER 4608 /* "[E]Substring from %d to %d: the end lies before\
 the start." */
// int start, int end
#define KESTREL_STRING_TOO_LONG 4612 /* "[E]The string would be longer than 268435456 bytes." */

// Arithmetic.
#define KESTREL_NOT_REAL 4801 /* "[E]%s: %s and %s are not both real numbers." */
// string operator, string first value, string second value
#define KESTREL_ZERO_POWER_ZERO 4802 /* "[E]0 to the power 0 is undefined." */
#define KESTREL_DIVIDE_BY_ZERO 4804 /* "[E]Division by zero." */
#define KESTREL_COMPLEX_DIVIDE_BY_ZERO 4805 /* "[E]Complex division by zero." */

// ----------------------------------------------------------------------
// Start-up, loading and state files (vscmInit, vscmLoad, vscmDump).
// KESTREL_PARSE_NO_FILE (5203) is also the load of a file found nowhere,
// KESTREL_PARSE_VERBOSE (5204) the verbose note of a state file read.
// ----------------------------------------------------------------------

#define KESTREL_LIB_NOT_FOUND 4414 /* "[W]The script library %s was not found on the\
 search path." */
// string file name

// Help texts of the preferences of "kestrel".
#define KESTREL_HELP_VERBOSE 4415 /* "True: the interpreter reports collections, loaded\
 files and timings." */
#define KESTREL_HELP_STDOUT 4416 /* "True: the interpreter's output goes to standard output." */
#define KESTREL_HELP_BLOCK_SIZE 4417 /* "Cells in one block of the script heap." */
#define KESTREL_HELP_BLOCKS 4418 /* "Free blocks of the script heap made at start-up." */
#define KESTREL_HELP_LOAD_FILE 4419 /* "A script loaded into the global environment at\
 the end of start-up." */
#define KESTREL_HELP_LOAD_TMS_FILE 4420 /* "Not read by the interpreter." */
#define KESTREL_HELP_OUTBUF 4422 /* "Initial size of the interpreter's output buffers." */
#define KESTREL_HELP_FLAT_EVAL 4423 /* "True: scripts run in the frame-stack evaluator." */
#define KESTREL_HELP_WANTED_FCTR 4424 /* "Free blocks wanted after a collection, per block\
 in use." */
#define KESTREL_HELP_WANTED_MIN 4425 /* "Free blocks wanted after a collection, in\
 addition." */
#define KESTREL_HELP_LATTITUDE_FCTR 4426 /* "Blocks in use per block of latitude before the\
 free blocks are resized." */
#define KESTREL_HELP_LATTITUDE_MIN 4427 /* "Least latitude, in blocks, before the free\
 blocks are resized." */
#define KESTREL_HELP_MAX_STACK 4428 /* "Deepest nesting of evaluation." */
#define KESTREL_HELP_STATE 4429 /* "State files of parsed scripts: Read, Write or Off." */
#define KESTREL_HELP_READ_STATE 4430 /* "The state file replayed at start-up (-readstate)." */
#define KESTREL_HELP_DEBUG 4431 /* "True: scripts run in the frame-stack evaluator,\
 for the debugger." */

// Loading.
#define KESTREL_LOADED 5205 /* "[I]Loaded %s." */
// string file name
#define KESTREL_LOAD_BAD_NAME 5209 /* "[E]The file name %s cannot be split or is 256\
 characters or more." */
// string file name
#define KESTREL_STATE_NO_DIR 5212 /* "[W]No directory for the state file can be written:\
 neither on the search path nor the current one." */
#define KESTREL_STATE_CANNOT_OPEN 5213 /* "[W]The state file %s cannot be opened; %s is\
 parsed." */
// string state file, string source file
#define KESTREL_STATE_CANNOT_WRITE 5215 /* "[W]The state file %s cannot be written." */
// string state file
#define KESTREL_STATE_BAD_HEADER 5219 /* "[W]The state file %s comes from another version\
 or another kind of host; it is written again." */
// string state file
#define KESTREL_STATE_LOAD_BAD_HEADER 5221 /* "[E]The state file %s comes from another version\
 or another kind of host." */
// string state file
#define KESTREL_STATE_OPEN_WRITE 5613 /* "[W]The state file %s cannot be made." */
// string state file
#define KESTREL_STATE_HEADER_WRITE 5614 /* "[W]The header of the state file %s cannot be\
 written." */
// string state file
#define KESTREL_STATE_NO_SUBDIR 5615 /* "[W]No directory for state files can be made in %s." */
// string directory

// State files.
#define KESTREL_DUMP_WRITE 5600 /* "[E]Writing the state file %s failed." */
// string state file
#define KESTREL_DUMP_READ 5601 /* "[E]The state file %s ends early or cannot be read." */
// string state file
#define KESTREL_DUMP_LIMIT 5602 /* "[E]The code does not fit the state file %s: %s." */
// string state file, string what does not fit
#define KESTREL_DUMP_NO_SLOT 5603 /* "[E]%s has no shared slot and cannot be recorded in\
 a state file." */
// string value
#define KESTREL_DUMP_CANNOT_RECORD 5604 /* "[E]State file %s: %s cannot be recorded." */
// string state file, string value
#define KESTREL_DUMP_DAMAGED 5605 /* "[E]The state file %s is damaged: %s." */
// string state file, string the damage
#define KESTREL_DUMP_SLOT 5606 /* "[E]The state file %s names the shared slot %d, which\
 holds no native function." */
// string state file, int slot
#define KESTREL_DUMP_FORWARD 5607 /* "[E]The state file %s refers to object %d before\
 it is read." */
// string state file, int object index
#define KESTREL_DUMP_CODE 5608 /* "[E]The state file %s holds the unknown record code %d." */
// string state file, int code
#define KESTREL_DUMP_NAME 5609 /* "[E]The state file was to hold the code of %s but\
 holds that of %s." */
// string expected source, string stored source
#define KESTREL_DUMP_WRITING 5610 /* "[S]Writing the state file %s." */
// string state file

// ----------------------------------------------------------------------
// Registered types, masks and enumerations, operator overloads, and the
// script bindings of the foundation library (vscmType, vscmOverload,
// vscmLibUtil, vscmLibErr, vscmLibFile, vscmLibSym).
// ----------------------------------------------------------------------

// Values of the wrong kind.
#define KESTREL_SORT_PROCEDURE 4017 /* "[E]%s cannot order a list: a procedure of two\
 arguments is needed." */
// string value
#define KESTREL_NOT_TABLE 4018 /* "[E]%s is not a symbol table." */
// string value
#define KESTREL_NOT_ERR_STREAM 4023 /* "[E]%s is not an error stream." */
// string value
#define KESTREL_MASK_TOO_MANY 4213 /* "[E]The mask %s cannot hold %d flags: 32 at most." */
// string mask name, int flag count

// Operator overloads.
#define KESTREL_OVERLOAD_REPLACED 4502 /* "[I]The overload %s is replaced by %s." */
// string replaced procedure, string new procedure

// Files.
#define KESTREL_FILE_OPEN 5501 /* "[E]Cannot open the file %s with the mode \"%s\"." */
// string path, string mode
#define KESTREL_FILE_CLOSED_TWICE 5502 /* "[E]The file %s is already closed." */
// string path
#define KESTREL_FILE_CLOSED 5503 /* "[E]The file %s is closed: it can be neither read\
 nor written." */
// string path
#define KESTREL_FILE_PUTCHAR 5504 /* "[E]Cannot write the character %s to the file %s." */
// string character, string path
#define KESTREL_FILE_PUTLINE 5505 /* "[E]Cannot write \"%.80s\" to the file %s." */
// string text, string path

// The environment and the path library.
#define KESTREL_ENV_UNSET 5506 /* "[E]The environment variable %s is not set." */
// string name
#define KESTREL_PUT_ENV 5507 /* "[E]Cannot put \"%s\" into the environment." */
// string text
#define KESTREL_TRAVERSE_DIR 5508 /* "[E]The files of %s cannot be listed." */
// string spec
#define KESTREL_DNPATH_LONG 5509 /* "[E]The path %s and its new component would reach\
 %d characters." */
// string path, int limit
#define KESTREL_UNIQUE_FILE 5510 /* "[E]No file of a unique name can be made in the\
 directory %s." */
// string directory

// ----------------------------------------------------------------------
// The frame-stack evaluator and the debugger interface (vscmEvalStack,
// vscmDbg).  The evaluator also raises 4301, 4302, 4303, 4305, 4307, 4317,
// 4321, 4324 and 4022 of the evaluator's block above.
// ----------------------------------------------------------------------

// Backtrace lines, one per pending frame.
#define KESTREL_BACKTRACE_LINE 4315 /* "[I]  at %s%s, line %d: %s" */
// string directory, string file name, int line, string source text
#define KESTREL_BACKTRACE_FORM 4316 /* "[I]  at %s" */
// string printed form

// The debugger's frames.
#define KESTREL_DBG_BAD_FRAME 5307 /* "[E]Invalid frame number: it is negative, or\
 no frame is saved." */
#define KESTREL_DBG_NO_FRAME 5308 /* "[E]There is no frame %d." */
// int frame number
