// vspPlot.h -- plotting: start-up of plot set-up (message file, word
// tables, current device and settings, the script package "vsp"), the
// plot header handed to the metafile writer, and the two steps of a plot:
// the instance file and the window's metafile.
//
// Plot messages go to the status window's status line (vspStatus.h), or
// to standard error when there is none.

#pragma once

#include "vscmCell.h"
#include "vspHeader.h"

#include <cstdint>

struct vcWindow;

// The output target chosen by vspWriteInsFile and the name the header
// held before it (256 bytes each; null before start-up).
extern char* vspGblFile;
extern char* gbl_maybe_dev;

// Start-up, at the framework's first finish: answers whether plotting is
// enabled.  Never stops the program: whatever is missing disables
// plotting with a message.
int32_t vspPlotInit(vscmSexp package, qxWord ignored);
void vspPlotCleanup();

// The plot header and its filling from the status window's plot
// information and the scale settings.
vspHeader* vspGetHeader();
int vsp_sp_set_header();
void vsp_sp_set_w_s();
int vsp_sp_set_args();
int vsp_sp_set_all();

// The two steps of a plot, from the plot dialog's script.
int32_t vspWriteInsFile(struct vcWindow* window);
int32_t vspPlotMeta(struct vcWindow* window);
int vspMakeOutputPath(char* path);
int vspMakeSpoolTarget(char* target, const char* name);
