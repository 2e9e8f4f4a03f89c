// vspDevInfo.h -- the output-device description: its record, the word
// tables that give every keyword and symbolic value of description and
// instance files its constant, and the small operations the settings code
// uses on the record.
//
// Every word is a message of "vspmsg" (vspmsg.h), read into the tables by
// vsp_wrd_init once vsp_mfile is open.  Lengths are in device units; the
// operations that take or give inches or millimetres say so with their
// metric argument (millimetres when it or the device's metric is set).
// Output buffers: a paper list (vsp_dv_paper_def) needs 201 bytes, the
// other texts 256.

#pragma once

#include "qxMsg.h"

#include <cstdint>
#include <cstdio>

// A plot rectangle: lower-left (x0, y0) and upper-right (x1, y1) once ordered.
typedef struct vspRect {
    double x0, y0, x1, y1;
} vspRect;

// One entry of a word table: the word (owned by the table) and its constant.
typedef struct vspWord {
    char* word;
    int32_t constant;
} vspWord;

#define VSP_PAPERS 20           // paper places of a description
#define VSP_PAPER_NAME 9        // significant characters of a paper name
#define VSP_FONTS 30
#define VSP_FONT_SIZE 80
#define VSP_CAP_GROUPS 12
#define VSP_MAP1 16
#define VSP_MAP2 32
#define VSP_ARGS_SIZE 300       // placer and transer texts, terminator included

// One paper size: printable area and sheet, in device units.
typedef struct vspDevPaper {
    char name[16];              // at most VSP_PAPER_NAME characters; empty ends the list
    vspRect area;
    vspRect sheet;
} vspDevPaper;

// Keyword constants of description files (the word is that of vspKeyWords).
enum {
    VSP_KW_DEVICE = 0, VSP_KW_TYPE = 1, VSP_KW_PLATFORMS = 2, VSP_KW_DPI_X = 3,
    VSP_KW_DPI_Y = 4, VSP_KW_FLAG1 = 5, VSP_KW_FLAG2 = 6, VSP_KW_FEEDABLE = 7,
    VSP_KW_CUSTOM_MIN = 8, VSP_KW_CUSTOM_MAX = 9, VSP_KW_PAPER = 10, VSP_KW_AREA = 11,
    VSP_KW_CAPS = 15, VSP_KW_SHEET = 17, VSP_KW_DPMM_X = 18, VSP_KW_DPMM_Y = 19,
    VSP_KW_METRIC = 20, VSP_KW_INT1 = 21, VSP_KW_INT2 = 22, VSP_KW_HANDSHAKE = 23,
    VSP_KW_FEED_SHEETS = 24, VSP_KW_PEN_WIDTH = 25, VSP_KW_DOUBLE2 = 26, VSP_KW_INT3 = 27,
    VSP_KW_FONTS = 28, VSP_KW_FACTOR_X = 29, VSP_KW_FACTOR_Y = 30, VSP_KW_MAP1 = 31,
    VSP_KW_PLACER = 32, VSP_KW_TRANSER = 33, VSP_KW_STR1 = 34, VSP_KW_STR2 = 35,
    VSP_KW_INT4 = 36, VSP_KW_LINE_WIDTH = 37, VSP_KW_MAP2 = 38, VSP_KW_INIT = 39,
    VSP_KW_TERM = 40, VSP_KW_PORT = 41, VSP_KW_FLAG3 = 42, VSP_KW_OUTDIR = 43,
    VSP_KW_INT5 = 44, VSP_KW_TILE_PAPER = 45, VSP_KW_OVERSCORE = 46, VSP_KW_STR3 = 47,
    VSP_KW_PROJECT_DIR = 48
};

// The metafile device model, and the settings word that also names a
// custom paper.
enum { VSP_DEV_META = 51, VSP_SET_CUSTOM = 11 };

// The device description.
typedef struct vspDevInfo {
    int32_t device;             // a constant of vspDevWords
    int32_t devType;            // a constant of vspTypeWords
    uint32_t platforms;         // bits 1, 2, 4; 7 all
    int32_t handshake;          // the primary handshake
    uint32_t handshakes;        // bits 1, 2, 4, 8, 16
    double factorX, factorY;
    double dotsPerInchX, dotsPerInchY;
    double dotsPerMmX, dotsPerMmY;
    int32_t devFlag1, devFlag2;
    int32_t feedSheets;
    int32_t metric;
    int32_t feedable;
    vspDevPaper papers[VSP_PAPERS];
    vspRect customMin;
    vspRect customMax;          // all 0: no custom size; -1.0: no limit
    int32_t devInt1, devInt2;
    double penWidth;
    double devDouble2;
    int32_t caps[VSP_CAP_GROUPS][2];
    int32_t devInt3;
    char fonts[VSP_FONTS][VSP_FONT_SIZE];
    int32_t map1[VSP_MAP1];     // -1: not mapped
    int32_t map2[VSP_MAP2];
    char placerArgs[VSP_ARGS_SIZE];
    char transerArgs[VSP_ARGS_SIZE];
    char devStr1[50], devStr2[50];
    double lineWidth;           // negative: none given
    int32_t devInt4;
    char initStr[80];
    char termStr[80];
    char port[50];
    char outDir[256];
    int32_t useProjectDir;
    int32_t devFlag3;
    int32_t devInt5;
    char devStr3[11];
    vspRect tilePaper;
} vspDevInfo;

/*
 * The word tables and their counts.
 */

extern vspWord* vspKeyWords;
extern int vspKeyWordsSz;
extern vspWord* vspHandshakeWords;
extern int vspHandshakeWordsSz;
extern vspWord* vspDevWords;
extern int vspDevWordsSz;
extern vspWord* vspTypeWords;
extern int vspTypeWordsSz;
extern vspWord* vspPlatformWords;
extern int vspPlatformWordsSz;
extern vspWord* vspBoolWords;
extern int vspBoolWordsSz;
extern vspWord* vspYesNoWords;
extern int vspYesNoWordsSz;
extern vspWord* vspOnOffWords;
extern int vspOnOffWordsSz;
extern vspWord* vspCapWords;
extern int vspCapWordsSz;
extern vspWord* vspPortWords;
extern int vspPortWordsSz;
extern vspWord* meta_words;
extern int meta_wordsSz;
extern vspWord* pcnt_words;
extern int pcnt_wordsSz;
extern vspWord* vspWords;
extern int vspWordsSz;

/*
 * The records and the globals beside them.
 */

extern vspDevInfo* vspCurDevInfo;       // the current description
extern vspDevInfo* vspOrigDevInfo;      // the description as last read
extern int32_t vspLastFontIndex;        // fonts held
extern int32_t vspDefFontIndex;         // the chosen font
extern int32_t vspDefPaperIndex;        // the chosen paper
extern double vsp_overscore_dist;
extern double vspDvScale;               // from "-s" or "-x" of the placer text
extern qxMsgFileHandle* vsp_mfile;      // "vspmsg", opened at plot start-up

/*
 * Word tables.
 */

void vsp_wrd_init();
void vsp_wrd_free();
// Opens "vspmsg" into vsp_mfile when it is not open, then vsp_wrd_init.
void vsp_wrd_open();
int32_t vsp_wrd_fndconst(const vspWord* table, int count, const char* word);
const char* vsp_wrd_fndword(const vspWord* table, int count, int32_t constant);
int32_t vsp_wrd_prtfndconst(const vspWord* table, int count, const char* word);

/*
 * Resetting and copying.
 */

void vsp_init_dev_info(vspDevInfo* dev);
void vsp_init_sheets(vspDevPaper* papers);
void vsp_init_caps(vspDevInfo* dev);
void vsp_init_arr(int32_t* array, int count, int32_t value);
void vspCopySheet(vspDevPaper* dst, const vspDevPaper* src);
void vsp_sort_paper_names(vspDevInfo* dev);
void vsp_sort_font_names(vspDevInfo* dev);
void vsp_strip_off_scale(const char* text);

/*
 * Papers.
 */

int vsp_dv_valid_paper(const vspDevInfo* dev, const char* name, int* index);
int vsp_dv_set_paper(vspDevInfo* dev, const char* name);
int vsp_dv_set_zsize(vspDevInfo* dev, const char* name, const vspRect* area,
                     const vspRect* sheet);
int vsp_dv_paper_def(const vspDevInfo* dev, char* out);
int vsp_dv_ok_znme(const vspDevInfo* dev, const char* name);
int vsp_dv_st_znme(vspDevInfo* dev, const char* name);
int vsp_dv_gt_znme(const vspDevInfo* dev, char* out);
int vsp_dv_gt_zsize(const vspDevInfo* dev, const char* name, char* out, int metric);
int vsp_dv_gt_zmrg(const vspDevInfo* dev, const char* name, char* out, int metric);
int vsp_dv_ok_zsize(const vspDevInfo* dev, double width, double height, int metric);
int vsp_dv_ok_zmrg(const vspDevInfo* dev, double left, double right, double bottom, double top,
                   int metric);
int vsp_dv_st_zsize(const vspDevInfo* dev, double width, double height, int metric);
int vsp_dv_st_zmrg(vspDevInfo* dev, double left, double right, double bottom, double top,
                   int metric);
void vsp_dv_setmarg(int metric, double left, double right, double bottom, double top,
                    vspDevInfo* dev);
int vsp_dv_getmarg(int metric, const vspDevInfo* dev, char* out);

/*
 * Handshake, capabilities, fonts, word lists.
 */

void vsp_dv_get_hs(const vspDevInfo* dev, char* out);
void vsp_dv_set_hs(vspDevInfo* dev, const char* word);
void vsp_dv_get_gph(const int32_t* group, int count, char* out);
void vsp_dv_set_gph(int32_t* group, int count, const char* word);
void vsp_dv_get_fnt(const vspDevInfo* dev, char* out);
int vsp_dv_set_fnt(vspDevInfo* dev, const char* name);
int vsp_dv_switchinbuf(char* text, const char* word, int move);
