// vspUtil.h -- small shared pieces of plot set-up: the output file name
// remembered for each plot source, rounding, quotes, the port-list test of
// the script functions and the remembered metric choice.

#pragma once

#include "vscmCell.h"

#include <cstdint>

// One remembered file name; the list is newest first.
typedef struct vspFileNameEntry {
    char key[256];          // the plot source: the name of its plot information
    char name[256];         // its output file name
    struct vspFileNameEntry* next;
} vspFileNameEntry;

const char* vspGetFileName();
void vspUpdateFileName(const char* name);
void vspAddFileName(const char* key, const char* name);
void vspFreeFileNames();

int32_t vsp_round_real(double v);
double vsp_round_dbl(double v);
void vsp_strip_quotes(char* text);
int vsp_is_valid_port(vscmSexp list, const char* name);
void vsp_set_zbmet(int32_t value);
int32_t vsp_get_zbmet();
