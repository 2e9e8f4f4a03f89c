// vspSettings.h -- the plot settings interpreter: the placement settings
// of the next plot and the settings lines ("SCALE 2", "PAPER A4") that
// check, apply and show them.
//
// A line is a settings word of vspWords (an exact word or an unambiguous
// beginning, any case) and its value.  Checks report through the error
// output; the interpreter's own messages through vsp_print_status.  Texts
// are fixed buffers: VSP_SET_SHORT for the window/sheet, corner and tile
// texts, VSP_SET_TEXT for the others; vsp_sp_gn_def wants VSP_SET_TEXT.

#pragma once

#include "qxlib.h"

#include <cstdint>
#include <string>

#define VSP_SET_SHORT 40
#define VSP_SET_TEXT 256

extern int32_t vspDoPlotting;
extern char vspWinSheetState;
extern char* vspWinSheetPrompt;
extern int32_t vspDoBestFit;
extern char* vspBestFitPrompt;
extern char* vspRotationStr;
extern double vspRotationVal;
extern char* vspToRotOpts;
extern double vspScale, vspXScale, vspYScale;
extern char* vspScaleStr;
extern int32_t vspScaleSet, vspDoScale, vspDoFitRect;
extern char* vspFitRectStr;
extern int32_t vspDoTranslation;
extern char* vspTranslationStr;
extern double vspXTranslation, vspYTranslation;
extern int32_t vspDoTile;
extern char* vspTileStr;
extern char* vspFileName;
extern char* vspTask;
extern char* vspPort;
extern char* vspDirName;
extern char* vspDirBuf;
extern char* vspDeviceOptions;
extern char* vspDefStr;
extern char* vspDevice;
extern char* vspGenericPath;
extern char* vspGenericName;
extern char* vspExtension;
extern char* vspFnme;
extern double vspTilePlotRange;

// The settings texts and their start values.
void vsp_sp_def_init();
void vspFillInDefs(qxWord ignored);
void vsp_sp_def_freeem();

int vsp_sp_sapopt(const char* line);
int vsp_sp_gn_chk(const char* value, int constant);
void vsp_sp_gn_set(const char* value, int constant);
int vsp_sp_chk_n_set(const char* value, int constant);
int vsp_sp_gn_def(char* buffer, int* list, int constant);
int vsp_sp_doing_win();

// Reads exactly n blank-separated finite numbers of value into v.
bool vsp_read_numbers(const char* value, int n, double* v);

// The port word that sends a plot to a file ("FILE").
std::string vspFilePortWord();

double vspUpdateScale();
int vspResetDefs();
