#define QUORR_M_VERSION 0 /* "5.0.0" */
// quorrMsg.h -- the messages of online help: the source of the message
// file "quorr.vmb" (compiled by qxmsgc) and the numbers help reports.
// The version line above must stay the first line.
//
// Each text begins with its severity; the comment after it names the
// arguments a caller passes, in order.

#pragma once

#define QUORR_M_TOOL -1 /* "quorr" */
#define QUORR_M_TOOLVERSION -2 /* "5.0" */

// The name under which help opens this file.
#define QUORR_MSG_FILE "quorr"

// Help files.
#define QUORR_FILE_NOT_FOUND 1001 /* "[E]No help file %s%s.%s was found along the\
 search path." */
// string directory (empty or ending in "/"), string name, string extension
#define QUORR_FILE_NO_READ 1021 /* "[E]The help file %s cannot be opened for reading." */
// string path
#define QUORR_FILE_NO_WRITE 1022 /* "[E]The help file %s cannot be created." */
// string path

// The viewer.
#define QUORR_NO_SECTION 1002 /* "[E]There is no section %s in %s." */
// string section name, string document title
#define QUORR_BAD_NUMBER 1003 /* "[E]There is no section number %ld in %s: it has %ld\
 sections, numbered from 0." */
// long number, string document title, long sections
#define QUORR_BAD_TOPIC 1004 /* "[E]%s names no help file: a topic is a list whose\
 second item is a help file name." */
// string the topic printed
#define QUORR_AT_LAST 1010 /* "[E]This is the last section." */
#define QUORR_AT_FIRST 1011 /* "[E]This is the first section." */
