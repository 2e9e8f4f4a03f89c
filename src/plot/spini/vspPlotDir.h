// vspPlotDir.h -- the plot directory and its current files, the current
// device and its instance file, and the argument texts of the plot
// programs "placer" and "transer" that carry the placement settings.

#pragma once

#include "vspDevInfo.h"

#include <cstdint>

extern char* vspCurDirectory;       // 2048
extern char* sp_des_directory;      // 256 each below
extern char* vspCurMetaFile;
extern char* vspCurInstance;
extern char* sp_cur_pcf;
extern char* sp_cur_des;
extern char* sp_gbldevname;
extern char* sp_bld_buf;
extern char* vspToken;              // 50
extern int32_t vspPlotDevice;       // 51 for "META", else 0

int vsp_sp_init();
void vsp_sp_ifree();
int vspSetGbls();

int vsp_sp_pdev(const char* value);
int vsp_sp_new_dev(const char* name);
int vsp_sp_sysdef_reset();
int vsp_sp_write_udef();
int vsp_sp_udef_reset_all();

const char* vsp_sp_dname();
int32_t vsp_sp_device();
int32_t vsp_sp_dnum(const char* name);
const char* vspGetPortName();
int vsp_sp_bld_name(char* output, const char* name, const char* extension, const char* directory);

int vsp_sp_set_plc();
int vsp_sp_set_trns();
void vsp_sp_in_from_args();
int vsp_dv_set_args(const char* const* words, int count, vspDevInfo* dev, int slot);
int vsp_dv_clear_args(vspDevInfo* dev, int slot);
int vsp_dv_get_args(int* count, char** words, int max, const vspDevInfo* dev, int slot);
