// vspDevFile.h -- device description and instance files: one keyword line
// per field, read into a vspDevInfo and written back from one.
//
// The keywords and symbolic values are the words of vspDevInfo.h's tables,
// so vsp_wrd_init must have run.  The reader reports each fault of a line
// as two messages of "vspmsg" (the line number, then what is wrong) on the
// error output and goes on with the next line; the line number counts every
// line this reader has read since the program started.

#pragma once

#include "vspDevInfo.h"

#include <cstdio>

int32_t vsp_dv_read_info(vspDevInfo* dev, FILE* file);
int32_t vsp_dv_print_info(const vspDevInfo* dev, FILE* stream);

// What the last read met: a file with faults, or without a single keyword
// line, is no sound description.
typedef struct vspDvReadCount {
    int32_t faults;     // faults reported
    int32_t keywords;   // keyword lines read
} vspDvReadCount;
vspDvReadCount vsp_dv_last_read();

// Value readers: each reads from rest (the line after its keyword),
// reports what is wrong and answers the position after what it consumed.
const char* vsp_fillvaluefromword(int32_t* field, const vspWord* table, int count,
                                  const char* rest);
const char* vsp_filldoublefromword(double* field, const char* rest);
const char* vsp_fillintfromword(int32_t* field, const char* rest);
const char* vsp_fillrectfromword(vspRect* rect, const char* rest);
const char* vsp_fillmapfrom(int32_t* map, const char* rest, int places);
const char* vsp_fillargsfrom(char* text, const char* rest, int* length);
void vsp_error_func(int number, const char* arg);

// Writers of single lines and groups of lines.
void vsp_print_args(FILE* stream, const char* text, const char* keyword);
void vsp_print_arr(FILE* stream, const int32_t* map, int places, int32_t skip,
                   const char* keyword);
void vsp_print_a_cap(FILE* stream, const int32_t* group, int count);
void vsp_print_caps(FILE* stream, const vspDevInfo* dev);
void vsp_print_a_sheet(FILE* stream, const vspDevPaper* papers, int index);
void vsp_print_sheets(FILE* stream, const vspDevPaper* papers);
