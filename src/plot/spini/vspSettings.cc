// vspSettings.cc -- the plot settings interpreter: the placement settings,
// their start values, and the check, set and default of every settings
// word.

#include "vspSettings.h"

#include "vspDevInfo.h"
#include "vspInfo.h"
#include "vspPaper.h"
#include "vspPlace.h"
#include "vspPlotDir.h"
#include "vspStatus.h"
#include "vspUtil.h"
#include "vspmsg.h"

#include "qxErrReport.h"
#include "qxMem.h"
#include "qxMsg.h"
#include "qxStr.h"
#include "vsFile.h"
#include "vsPath.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

int32_t vspDoPlotting = 1;
char vspWinSheetState = 'S';
char* vspWinSheetPrompt;
int32_t vspDoBestFit = 1;
char* vspBestFitPrompt;
char* vspRotationStr;
double vspRotationVal;
char* vspToRotOpts;
double vspScale = 1.0, vspXScale = 1.0, vspYScale = 1.0;
char* vspScaleStr;
int32_t vspScaleSet, vspDoScale, vspDoFitRect;
char* vspFitRectStr;
int32_t vspDoTranslation;
char* vspTranslationStr;
double vspXTranslation, vspYTranslation;
int32_t vspDoTile;
char* vspTileStr;
char* vspFileName;
char* vspTask;
char* vspPort;
char* vspDirName;
char* vspDirBuf;
char* vspDeviceOptions;
char* vspDefStr;
char* vspDevice;
char* vspGenericPath;
char* vspGenericName;
char* vspExtension;
char* vspFnme;
double vspTilePlotRange = 0.85;

// Settings word constants.
enum {
    W_FILE = 1, W_WINSHEET = 2, W_PORT = 3, W_SCALE = 4, W_ROTATION = 5, W_BESTFIT = 6,
    W_FIT_ON = 7, W_FIT_OFF = 8, W_PAPER = 9, W_DIRECTORY = 10, W_ZSIZE = 11, W_HANDSHAKE = 12,
    W_FONT = 13, W_VALUE = 14, W_CORNER = 15, W_FITRECT = 16, W_DEVICE = 17, W_CAP1 = 18,
    W_CAP5 = 22, W_VALUE2 = 23, W_CAP7 = 24, W_CAP10 = 27, W_MARGINS = 28, W_FEED = 29,
    W_LINEWIDTH = 30, W_NONE = 31, W_INIT = 32, W_TERM = 33, W_TILE = 34, W_FLAG3 = 35,
    W_ZNAME = 36, W_ZMARGIN = 37, W_CAP11 = 38, W_PROJECT = 39
};

/*
 * ----------------------------------------------------------------------
 * The settings texts
 * ----------------------------------------------------------------------
 */

// Every text buffer with its size.
struct TextBuffer {
    char** text;
    size_t size;
};
static const TextBuffer buffers[] = {
    {&vspWinSheetPrompt, VSP_SET_SHORT}, {&vspBestFitPrompt, VSP_SET_TEXT},
    {&vspRotationStr, VSP_SET_TEXT},     {&vspToRotOpts, VSP_SET_TEXT},
    {&vspScaleStr, VSP_SET_TEXT},        {&vspFitRectStr, VSP_SET_TEXT},
    {&vspTranslationStr, VSP_SET_SHORT}, {&vspTileStr, VSP_SET_SHORT},
    {&vspFileName, VSP_SET_TEXT},        {&vspTask, VSP_SET_TEXT},
    {&vspPort, VSP_SET_TEXT},            {&vspDirName, VSP_SET_TEXT},
    {&vspDirBuf, VSP_SET_TEXT},          {&vspDeviceOptions, VSP_SET_TEXT},
    {&vspDefStr, VSP_SET_TEXT},          {&vspDevice, VSP_SET_TEXT},
    {&vspGenericPath, VSP_SET_TEXT},     {&vspGenericName, VSP_SET_TEXT},
    {&vspExtension, VSP_SET_TEXT},       {&vspFnme, VSP_SET_TEXT},
};

// Copies value into a text of the given size with truncation and a terminating null; a null value
// stores an empty text, so callers may pass lookups that found nothing.
static void put(char* text, size_t size, const char* value) {
    qxStrncpyNullTerm(text, value != nullptr ? value : "", int(size));
}

// Looks up the text of a settings word by its constant; an unknown constant yields an empty text,
// so comparisons against it simply fail instead of dereferencing null.
static const char* word(int constant) {
    const char* w = vsp_wrd_fndword(vspWords, vspWordsSz, constant);
    return w != nullptr ? w : "";
}

// The file-port word ("vspmsg" 1592).
std::string vspFilePortWord() {
    // The message text is taken as the port word only when it starts with '[' and contains ']';
    // the word is everything after the first ']', and any other text gives an empty word, which
    // then matches no port.
    char* text = qxMsgAlloc(vsp_mfile, VSPMSG_PORT_FILE);
    std::string w = text != nullptr && text[0] == '[' && strchr(text, ']') ? strchr(text, ']') + 1 : "";
    qxStrFree(text);
    return w;
}

/*
 * vsp_sp_def_init --
 *     Allocates every settings text and gives it its start value.
 */
void vsp_sp_def_init() {
    // Freeing first lets this run again without leaking the previous texts; the calloc leaves each
    // text empty before vspFillInDefs writes into it, which needs every buffer to exist.
    vsp_sp_def_freeem();
    for (const TextBuffer& b : buffers) {
        *b.text = static_cast<char*>(qxMemCalloc(1, b.size, "vspSettings.cc"));
    }
    vspFillInDefs(0);
}

/*
 * vsp_sp_def_freeem --
 *     Frees the settings texts.
 */
void vsp_sp_def_freeem() {
    // Each pointer is left null after freeing, so the table again holds nothing that can be freed
    // twice by a later call.
    for (const TextBuffer& b : buffers) {
        qxMemFree(*b.text);
        *b.text = nullptr;
    }
}

/*
 * vspFillInDefs --
 *     The start values again: the texts, and the modes they describe
 *     (sheet, best fit, no rotation, corner or tiling).
 */
void vspFillInDefs(qxWord) {
    // The port, output directory and default scale come from the current device when there is one;
    // without one they fall back to empty texts and "1.00".
    const vspDevInfo* dev = vspCurDevInfo;
    vspFileName[0] = vspTask[0] = vspDirBuf[0] = '\0';
    put(vspWinSheetPrompt, VSP_SET_SHORT, "S");
    vspWinSheetState = 'S';
    vspDoingWindowPlot = 0;
    put(vspBestFitPrompt, VSP_SET_TEXT, word(W_FIT_ON));
    vspDoBestFit = 1;
    put(vspTranslationStr, VSP_SET_SHORT, "none");
    vspDoTranslation = 0;
    put(vspRotationStr, VSP_SET_TEXT, "0");
    vspRotationVal = 0;
    put(vspToRotOpts, VSP_SET_TEXT, "0 90 180 270");
    put(vspPort, VSP_SET_TEXT, dev != nullptr ? dev->port : "");
    put(vspDirName, VSP_SET_TEXT, dev != nullptr ? dev->outDir : "");
    put(vspTileStr, VSP_SET_SHORT, "1 1");
    vspDoTile = 0;
    vspDeviceOptions[0] = '\0';
    // The port choice list is every port word followed by one blank, so a table of two words gives
    // "A B " with a trailing blank.
    for (int i = 0; i < vspPortWordsSz; i++) {
        strcat(vspDeviceOptions, vspPortWords[i].word);
        strcat(vspDeviceOptions, " ");
    }
    vspTilePlotRange = 0.85;
    // The modes above (no tiling, no rotation, best fit on) must be reset before the scale default
    // is asked for, because defaultScale reads vspDoTile, vspRotationVal and vspDoBestFit.
    vspScaleSet = vspDoScale = vspDoFitRect = 0;
    int list;
    char scale[VSP_SET_TEXT];
    if (dev != nullptr && vsp_sp_gn_def(scale, &list, W_SCALE)) {
        put(vspScaleStr, VSP_SET_TEXT, scale);
    } else {
        put(vspScaleStr, VSP_SET_TEXT, "1.00");
    }
    // The fit rectangle starts as the scale twice, for example "1.00 1.00"; this overwrites the
    // text defaultScale wrote with two copies of the same scale.
    snprintf(vspFitRectStr, VSP_SET_TEXT, "%s %s", vspScaleStr, vspScaleStr);
    put(vspFileName, VSP_SET_TEXT, "plot.plt");
}

/*
 * ----------------------------------------------------------------------
 * Values
 * ----------------------------------------------------------------------
 */

/*
 * vsp_read_numbers --
 *     Exactly n blank-separated finite numbers, nothing else ("2x" is
 *     none).
 */
bool vsp_read_numbers(const char* value, int n, double* v) {
    // strtod skips leading blanks, so separators before each number are allowed; a number must
    // then end at the end of text, a blank or a tab, so "2x" stops at 'x' and fails, and "1 2 3"
    // read with n = 2 fails on the leftover "3" after trailing blanks are skipped.
    const char* p = value;
    for (int i = 0; i < n; i++) {
        char* end = nullptr;
        v[i] = strtod(p, &end);
        if (end == p || !std::isfinite(v[i])) return false;
        if (*end != '\0' && *end != ' ' && *end != '\t') return false;
        p = end;
    }
    while (*p == ' ' || *p == '\t' || *p == '\n') p++;
    return *p == '\0';
}

// True when v has no fractional part, as 90.0; used to refuse 90.5 for rotation and 2.5 for tile
// counts.
static bool whole(double v) {
    return v == std::trunc(v);
}

// The value is copied into a local buffer (longer values are truncated) and upper-cased because
// the word tables are searched with upper-case words; the result is the word's constant or
// negative when not found.
static int32_t upperWord(const vspWord* table, int count, const char* value) {
    char buf[VSP_SET_TEXT];
    qxStrncpyNullTerm(buf, value, sizeof buf);
    qxStrUpc(buf);
    return vsp_wrd_fndconst(table, count, buf);
}

// The capability group of a settings word.
static int32_t* capGroup(int constant) {
    // Cap words 18 to 22 map to groups 0 to 4 and 24 to 27 to groups 6 to 9 (W_CAP7 = 24 gives 24
    // - 18 = 6); W_CAP11 is 38 and is sent to group 10. Constant 23 is W_VALUE2, so group 5 is
    // never chosen here.
    int g = constant == W_CAP11 ? 10 : constant - W_CAP1;
    return vspCurDevInfo->caps[g];
}

// Covers 18 to 22, 24 to 27 and 38; 23 (W_VALUE2) lies between the ranges and is not a capability
// word.
static bool isCapWord(int c) {
    return (c >= W_CAP1 && c <= W_CAP5) || (c >= W_CAP7 && c <= W_CAP10) || c == W_CAP11;
}

static void status(int number) {
    qxMsgGenerate(vsp_mfile, number, vsp_print_status, 0);
}

static void status(int number, const char* arg) {
    qxMsgGenerate(vsp_mfile, number, vsp_print_status, 0, arg);
}

/*
 * fileWritable --
 *     Whether the output file may be written: an existing one is asked
 *     with access, a new one is made (exclusively) and removed again;
 *     nothing that was there is touched.
 */
static bool fileWritable(const char* path) {
    // An existing file is only tested for write permission, never opened, so its contents stay
    // untouched.
    if (access(path, F_OK) == 0) return access(path, W_OK) == 0;
    // O_EXCL makes the probe fail rather than open a file created meanwhile; the probe file is
    // removed at once so only the answer remains.
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return false;
    close(fd);
    unlink(path);
    return true;
}

/*
 * checkFile --
 *     The output file check.
 * Results:
 *     1 valid, 3 valid in another directory (now the output directory),
 *     0 refused with 2500 or 5565 reported on stream.
 */
static int checkFile(const char* value, qxErrStream* stream) {
    // The path parts are cleared first so a port or port-word value leaves no parts from an
    // earlier check.
    vspDevice[0] = vspGenericPath[0] = vspGenericName[0] = vspExtension[0] = '\0';
    std::string filePort = vspFilePortWord();
    // A value equal to the current port is accepted as-is unless the port is the file port, where
    // the value must be checked as a path.
    if (qxStrIcmp(vspPort, filePort.c_str()) != 0 && strcmp(value, vspPort) == 0) return 1;
    if (vsp_wrd_fndconst(vspPortWords, vspPortWordsSz, value) >= 0) return 1;
    char node[VS_PATH_SIZE], dir[VS_PATH_SIZE], name[VS_PATH_SIZE], ext[VS_PATH_SIZE];
    if (vsParse(value, node, dir, name, ext) != vsOk) {
        qxErrOutBuild(stream, nullptr, VSPMSG_FILE, VSPMSG_SET_BADPATH, value);
        return 0;
    }
    put(vspDevice, VSP_SET_TEXT, node);
    put(vspGenericPath, VSP_SET_TEXT, dir);
    put(vspGenericName, VSP_SET_TEXT, name);
    put(vspExtension, VSP_SET_TEXT, ext);
    bool ownDir = dir[0] != '\0';
    // A path without its own directory goes into the current output directory; a '/' is appended
    // when missing, so "out" with directory "plots" merges as "plots/out".
    std::string into = ownDir ? dir : vspDirName;
    if (!into.empty() && into.back() != '/') into += '/';
    if (vsMerge(vspFnme, node, into.c_str(), name, ext) != vsOk || !fileWritable(vspFnme)) {
        qxErrOutBuild(stream, nullptr, VSPMSG_FILE, VSPMSG_SET_NOCREATE, value);
        return 0;
    }
    // When the value names its own directory, that directory becomes the output directory, which
    // is why the result is 3 and not 1.
    if (ownDir) {
        put(vspDirName, VSP_SET_TEXT, dir);
        status(VSPMSG_SET_NEWDIR, dir);
        put(vspFileName, VSP_SET_TEXT, vspFnme);
        return 3;
    }
    put(vspFileName, VSP_SET_TEXT, vspFnme);
    return 1;
}

/*
 * checkValue --
 *     The check of one settings word (vsp_sp_gn_chk without its 2501).
 * Results:
 *     0 refused, 1 valid, 2 "none" for corner or tiling (the mode is now
 *     off), 3 an output file in a new directory; *own is set when the
 *     refusal reported a message that stands for 2501.
 */
static int checkValue(const char* value, int c, qxErrStream* stream, bool* own) {
    const vspDevInfo* dev = vspCurDevInfo;
    double v[4];
    // Reports the range refusal with the setting name and value; callers return its 0 after
    // setting *own so the general refusal is not added on top.
    auto bad = [&](const char* setting) {
        qxErrOutBuild(stream, nullptr, VSPMSG_FILE, VSPMSG_SET_BADVALUE, setting, value);
        return 0;
    };
    switch (c) {
    case W_FILE: {
        int r = checkFile(value, stream);
        *own = r == 0;
        return r;
    }
    case W_WINSHEET: {
        int first = toupper(static_cast<unsigned char>(value[0]));
        // Only the first letter decides, in either case, so "Sheet" and "w" both pass.
        return first == 'S' || first == 'W';
    }
    case W_PORT:
    case W_DEVICE:
    case W_NONE:
        return 1;
    case W_SCALE:
        if (vsp_read_numbers(value, 1, v) && v[0] > 0 && v[0] < 10000) return 1;
        return bad("scale");
    case W_ROTATION:
        // The angle must be a whole multiple of 90; 270 and -90 pass, 45 fails. The magnitude
        // bound keeps the value far inside the range where fmod is exact.
        return vsp_read_numbers(value, 1, v) && whole(v[0]) && std::fmod(v[0], 90) == 0 &&
               std::fabs(v[0]) < 1e9;
    case W_BESTFIT:
        return qxStrIcmp(value, word(W_FIT_ON)) == 0 || qxStrIcmp(value, word(W_FIT_OFF)) == 0;
    case W_PAPER:
        return vsp_dv_valid_paper(dev, value, nullptr);
    case W_DIRECTORY: {
        char node[VS_PATH_SIZE], dir[VS_PATH_SIZE];
        if (vsParse(value, node, dir, nullptr, nullptr) == vsOk && vsExists(value, vsKindDir) == vsOk) {
            return 1;
        }
        qxErrOutBuild(stream, nullptr, VSPMSG_FILE, VSPMSG_SET_NODIR, value);
        *own = true;
        return 0;
    }
    case W_ZSIZE:
        if (vsp_read_numbers(value, 2, v) && vsp_dv_ok_zsize(dev, v[0], v[1], dev->metric)) return 1;
        return bad("zsize");
    case W_HANDSHAKE:
        return upperWord(vspHandshakeWords, vspHandshakeWordsSz, value) >= 0;
    case W_FONT:
        // The value must match one of the device's fonts, ignoring case, among the first
        // vspLastFontIndex entries but never past VSP_FONTS.
        for (int i = 0; i < vspLastFontIndex && i < VSP_FONTS; i++) {
            if (qxStrIcmp(dev->fonts[i], value) == 0) return 1;
        }
        return 0;
    case W_CORNER:
        // The check itself turns the corner mode off for "none", and returns 2 so the set step is
        // skipped.
        if (qxStrIcmp(value, "none") == 0) {
            vspDoTranslation = 0;
            return 2;
        }
        if (vsp_read_numbers(value, 2, v) && std::fabs(v[0]) < 2000 && std::fabs(v[1]) < 2000) return 1;
        return bad("corner");
    case W_FITRECT:
        return vsp_read_numbers(value, 2, v) && v[0] > 0 && v[0] < 10000 && v[1] > 0 && v[1] < 10000;
    case W_MARGINS:
        return vsp_read_numbers(value, 4, v) && v[0] >= 0 && v[1] >= 0 && v[2] >= 0 && v[3] >= 0;
    case W_FEED:
        return upperWord(vspOnOffWords, vspOnOffWordsSz, value) >= 0;
    case W_LINEWIDTH:
        return vsp_read_numbers(value, 1, v) && v[0] >= 0;
    case W_TILE:
        // As with the corner, "none" switches tiling off here; otherwise two whole positive counts
        // below a million are required, as "2 3".
        if (qxStrIcmp(value, "none") == 0) {
            vspDoTile = 0;
            return 2;
        }
        if (vsp_read_numbers(value, 2, v) && v[0] > 0 && v[1] > 0 && whole(v[0]) && whole(v[1]) &&
            v[0] < 1e6 && v[1] < 1e6) {
            return 1;
        }
        return bad("tile");
    case W_FLAG3:
        return upperWord(vspYesNoWords, vspYesNoWordsSz, value) >= 0;
    case W_ZNAME:
        if (vsp_dv_ok_znme(dev, value)) return 1;
        return bad("zname");
    case W_ZMARGIN:
        if (vsp_read_numbers(value, 4, v) && vsp_dv_ok_zmrg(dev, v[0], v[1], v[2], v[3], dev->metric)) {
            return 1;
        }
        return bad("zmargin");
    case W_PROJECT:
        return upperWord(vspBoolWords, vspBoolWordsSz, value) >= 0;
    default:
        // A capability value must map to a constant above 0, so the word whose constant is 0 is
        // refused too.
        if (isCapWord(c)) return upperWord(vspCapWords, vspCapWordsSz, value) > 0;
        return 0;   // value words and unknown constants
    }
}

/*
 * vsp_sp_gn_chk --
 *     Checks a value for a settings word.
 * Results:
 *     0 refused (reported, with 2501 unless a message of its own stands
 *     for it), 1 valid, 2 valid "none" for corner or tiling (the mode has
 *     been switched off), 3 an output file in a new directory.
 */
int vsp_sp_gn_chk(const char* value, int constant) {
    // A null value is treated as empty, which is refused below with the general message unless the
    // word needs no check.
    if (value == nullptr) value = "";
    // The initialisation and termination texts take any value, including an empty one.
    if (constant == W_INIT || constant == W_TERM) return 1;
    // The exact lower-case "none" for the scale is accepted without checking; setScale then uses
    // the fitted scale.
    if (constant == W_SCALE && strcmp(value, "none") == 0) return 1;
    // The stream lives only for this call; every refusal message of the check is built on it
    // before it is destroyed.
    qxErrStream* stream = qxErrStreamCreate();
    bool own = false;
    int r = value[0] != '\0' ? checkValue(value, constant, stream, &own) : 0;
    if (r == 0 && !own) qxErrOutBuild(stream, nullptr, VSPMSG_FILE, VSPMSG_SET_REFUSED, value);
    qxErrStreamDestroy(stream);
    return r;
}

/*
 * ----------------------------------------------------------------------
 * Defaults
 * ----------------------------------------------------------------------
 */

// The plot extent as the settings plot it, and its units per inch.
static void extents(vspRect* e, int32_t* units) {
    vsp_sp_get_rect(e, units);
}

static const vspDevPaper* chosenPaper() {
    const vspDevInfo* dev = vspCurDevInfo;
    // An index outside the paper table falls back to the device's first paper.
    if (vspDefPaperIndex < 0 || vspDefPaperIndex >= VSP_PAPERS) return &dev->papers[0];
    return &dev->papers[vspDefPaperIndex];
}

/*
 * defaultScale --
 *     The scale that fits the plot on the chosen paper (or a tile) as the
 *     placement will turn it; sets the scales and the fit rectangle text.
 */
static void defaultScale(char* buffer) {
    const vspDevInfo* dev = vspCurDevInfo;
    vspRect e;
    int32_t units;
    extents(&e, &units);
    // Device resolution per millimetre for metric devices, else per inch; perUnit turns extent
    // units per inch into units per millimetre in the metric case (254 units per inch gives 10 per
    // mm).
    double dx = dev->metric ? dev->dotsPerMmX : dev->dotsPerInchX;
    double dy = dev->metric ? dev->dotsPerMmY : dev->dotsPerInchY;
    double perUnit = dev->metric ? units / 25.4 : units;
    vspRect target = chosenPaper()->area;
    if (vspDoTile) {
        const vspRect& t = dev->tilePaper;
        // For tiling, the target is one tile sheet in dots, shrunk to vspTilePlotRange of its size
        // (0.85 by default), leaving a border for overlap.
        target = {t.x0, t.y0, t.x1 * dx * vspTilePlotRange, t.y1 * dy * vspTilePlotRange};
    }
    double sx, sy;
    vsp_plc_get_def_scale(&sx, &sy, &target, &e, dx, dy, perUnit, vspRotationVal, vspDoBestFit);
    // The smaller axis scale is used for both so the whole plot fits; sx 0.8 and sy 1.2 give the
    // text "0.80" and the fit rectangle "0.80 0.80".
    double s = sx < sy ? sx : sy;
    vspScale = vspXScale = vspYScale = s;
    snprintf(buffer, VSP_SET_TEXT, "%.2f", s);
    snprintf(vspFitRectStr, VSP_SET_TEXT, "%.2f %.2f", vspXScale, vspYScale);
}

/*
 * defaultFitRect --
 *     The size the drawing takes on the paper at the fitted scale.
 */
static void defaultFitRect(char* buffer) {
    const vspDevInfo* dev = vspCurDevInfo;
    vspRect e;
    int32_t units;
    extents(&e, &units);
    double sx, sy;
    vsp_plc_get_def_scale(&sx, &sy, &chosenPaper()->area, &e, dev->dotsPerInchX, dev->dotsPerInchY,
                          units, vspRotationVal, vspDoBestFit);
    vspXScale = sx;
    vspYScale = sy;
    vspScale = sx < sy ? sx : sy;
    // The drawing size in inches is the scale times the extent over units per inch; scale 0.5, a
    // 2000 unit wide extent and 1000 units give 1.00, written as 25.40 on a metric device.
    double w = vspScale * (e.x1 - e.x0) / units, h = vspScale * (e.y1 - e.y0) / units;
    if (dev->metric) {
        w *= 25.4;
        h *= 25.4;
    }
    snprintf(buffer, VSP_SET_TEXT, "%.2f %.2f", w, h);
}

/*
 * defaultCorner --
 *     Where the picture at the current scales, centred on the sheet, lies
 *     from the sheet corner its turned lower-left corner faces.
 */
static void defaultCorner(char* buffer) {
    const vspDevInfo* dev = vspCurDevInfo;
    vspRect e;
    int32_t units;
    extents(&e, &units);
    vspRect area = chosenPaper()->area, sheet = chosenPaper()->sheet;
    double tx, ty, sx, sy;
    double dx = dev->dotsPerInchX, dy = dev->dotsPerInchY;
    // vsp_prep_for gives the scales the placement will use, and those feed the translation so the
    // corner matches what is actually plotted.
    vsp_prep_for(&area, &sheet, &tx, &ty, &sx, &sy, 0, 0, vspXScale, vspYScale, dx, dy, units);
    vsp_plc_def_trns_str(&vspXTranslation, &vspYTranslation, &area, &e, &sheet, sx, sy, dx, dy,
                         vspRotationVal, vspDoBestFit);
    // The translation comes out in inches and is shown in millimetres on metric devices.
    if (dev->metric) {
        vspXTranslation *= 25.4;
        vspYTranslation *= 25.4;
    }
    snprintf(buffer, VSP_SET_TEXT, "%.2f %.2f", vspXTranslation, vspYTranslation);
}

// Two words of a table, the current one first, appended to buffer.
static void pairList(char* buffer, const vspWord* table, int count, int32_t current) {
    const char* a = vsp_wrd_fndword(table, count, current);
    // The second word is the one for 0 when current is nonzero, else the one for 1, so the current
    // choice is listed first and the other one after it.
    const char* b = vsp_wrd_fndword(table, count, current ? 0 : 1);
    if (a != nullptr) strcat(buffer, a);
    if (a != nullptr && b != nullptr) strcat(buffer, " ");
    if (b != nullptr) strcat(buffer, b);
}

/*
 * defaultText --
 *     The default or current text of a settings word into buffer.
 * Results:
 *     False when the word has none.
 */
static bool defaultText(char* buffer, int* list, int c) {
    const vspDevInfo* dev = vspCurDevInfo;
    static const int listed[] = {W_WINSHEET, W_PORT, W_ROTATION, W_PAPER, W_HANDSHAKE, W_FONT,
                                 W_FEED,     W_FLAG3};
    // These words, and every capability word, offer a list of choices whose first entry is the
    // current one.
    for (int l : listed) {
        if (c == l) *list = 1;
    }
    if (isCapWord(c)) *list = 1;
    switch (c) {
    case W_FILE:
        // In file-port mode the file name is refreshed from the placement; buffer may itself be
        // vspFileName, so the copy is skipped then.
        if (qxStrIcmp(vspPort, vspFilePortWord().c_str()) == 0) {
            put(vspFileName, VSP_SET_TEXT, vspGetFileName());
            if (buffer != vspFileName) put(buffer, VSP_SET_TEXT, vspFileName);
        } else {
            put(buffer, VSP_SET_TEXT, vspPort);
        }
        return true;
    case W_WINSHEET:
        qxStrLoc(vspWinSheetPrompt);
        // The prompt is followed by the letter of the other mode ("w" while plotting a sheet), so
        // the current choice comes first.
        snprintf(buffer, VSP_SET_TEXT, "%s %s", vspWinSheetPrompt, vspDoingWindowPlot ? "s" : "w");
        return true;
    case W_PORT:
        put(buffer, VSP_SET_TEXT, vspDeviceOptions);
        // The device's own port is moved to the front of the port list; the current port stands in
        // when the device names none.
        vsp_dv_switchinbuf(buffer, dev->port[0] != '\0' ? dev->port : vspPort, 1);
        return true;
    case W_SCALE:
        defaultScale(buffer);
        return true;
    case W_ROTATION:
        put(buffer, VSP_SET_TEXT, vspToRotOpts);
        vsp_dv_switchinbuf(buffer, vspRotationStr, 1);
        return true;
    case W_BESTFIT:
        qxStrLoc(vspBestFitPrompt);
        put(buffer, VSP_SET_TEXT, vspBestFitPrompt);
        return true;
    case W_PAPER:
        vsp_dv_paper_def(dev, buffer);
        return true;
    case W_DIRECTORY:
        // A blank instead of an empty text keeps the default from being empty.
        put(buffer, VSP_SET_TEXT, vspDirName[0] != '\0' ? vspDirName : " ");
        return true;
    case W_ZSIZE:
        return vsp_dv_gt_zsize(dev, word(W_ZSIZE), buffer, dev->metric);
    case W_HANDSHAKE:
        vsp_dv_get_hs(dev, buffer);
        return true;
    case W_FONT:
        vsp_dv_get_fnt(dev, buffer);
        return true;
    case W_CORNER:
        defaultCorner(buffer);
        return true;
    case W_FITRECT:
        defaultFitRect(buffer);
        return true;
    case W_DEVICE:
        put(buffer, VSP_SET_TEXT, vsp_sp_dname());
        return true;
    case W_MARGINS:
        return vsp_dv_getmarg(dev->metric, dev, buffer) && buffer[0] != '\0';
    case W_FEED:
        // Feed and line width depend on what the original device description offers, not on the
        // current copy; -1.0 marks a line width the device lacks.
        if (vspOrigDevInfo == nullptr || !vspOrigDevInfo->feedable) return false;
        pairList(buffer, vspOnOffWords, vspOnOffWordsSz, dev->feedSheets);
        return true;
    case W_LINEWIDTH:
        if (vspOrigDevInfo == nullptr || vspOrigDevInfo->lineWidth == -1.0) return false;
        snprintf(buffer, VSP_SET_TEXT, "%.2f", dev->lineWidth);
        return true;
    case W_NONE:
        buffer[0] = '\0';
        return true;
    case W_INIT:
        // The current initialisation and termination texts, or a single blank when empty.
        put(buffer, VSP_SET_TEXT, dev->initStr[0] != '\0' ? dev->initStr : " ");
        return true;
    case W_TERM:
        put(buffer, VSP_SET_TEXT, dev->termStr[0] != '\0' ? dev->termStr : " ");
        return true;
    case W_TILE:
        if (!dev->feedable) return false;
        put(buffer, VSP_SET_TEXT, vspTileStr);
        return true;
    case W_FLAG3:
        if (vspOrigDevInfo == nullptr || vspOrigDevInfo->device != 1) return false;
        pairList(buffer, vspYesNoWords, vspYesNoWordsSz, dev->devFlag3);
        return true;
    case W_ZNAME:
        return vsp_dv_gt_znme(dev, buffer);
    case W_ZMARGIN:
        return vsp_dv_gt_zmrg(dev, word(W_ZSIZE), buffer, dev->metric);
    default:
        if (isCapWord(c)) {
            vsp_dv_get_gph(capGroup(c), 2, buffer);
            return true;
        }
        return false;
    }
}

/*
 * vsp_sp_gn_def --
 *     The default or current text of a settings word (VSP_SET_TEXT bytes)
 *     and whether it is a list of choices (the current one first).
 * Results:
 *     False, 3504 shown, for a word that has none.
 * Side effects:
 *     vspDefStr keeps the text.
 */
int vsp_sp_gn_def(char* buffer, int* list, int constant) {
    *list = 0;
    // Constants from 1 up to W_PROJECT, exclusive, are served, and only with a current device; any
    // failure shows one "no default" status.
    if (constant < 1 || constant >= W_PROJECT || vspCurDevInfo == nullptr ||
        !defaultText(buffer, list, constant)) {
        status(VSPMSG_SET_NODEFAULT);
        return 0;
    }
    // vspDefStr keeps the last default so the set steps of the fit rectangle and paper can tell an
    // unchanged default from a new value.
    if (buffer != vspDefStr) put(vspDefStr, VSP_SET_TEXT, buffer);
    return 1;
}

/*
 * ----------------------------------------------------------------------
 * Setting
 * ----------------------------------------------------------------------
 */

/*
 * setScale --
 *     An empty value or "none" takes the fitted default scale; else the
 *     number.
 */
static void setScale(const char* value) {
    // An empty value asks vspUpdateScale for the default text, which re-enters here with that
    // non-empty number, so the recursion is one level deep.
    if (value[0] == '\0') {
        vspUpdateScale();
        return;
    }
    // "none" recomputes the fitted scale and keeps "none" as the scale text; any other value is
    // read as a number.
    if (strcmp(value, "none") == 0) {
        char buf[VSP_SET_TEXT];
        defaultScale(buf);
    } else {
        vspScale = strtod(value, nullptr);
    }
    vspXScale = vspYScale = vspScale;
    put(vspScaleStr, VSP_SET_TEXT, value);
    // Setting the scale resets the fit rectangle to that scale on both axes.
    snprintf(vspFitRectStr, VSP_SET_TEXT, "%.5f %.5f", vspScale, vspScale);
    vspScaleSet = 1;
}

static void setFitRect(const char* value) {
    // Taking the offered default keeps the current uniform scale; a new value must be two numbers
    // convertible from user units, or nothing changes.
    if (strcmp(value, vspDefStr) == 0) {
        snprintf(vspFitRectStr, VSP_SET_TEXT, "%.5f %.5f", vspScale, vspScale);
    } else {
        double v[2];
        if (!vsp_read_numbers(value, 2, v) || !vsp_convert_from_user_units(&v[0], &v[1])) return;
        vspXScale = v[0];
        vspYScale = v[1];
        snprintf(vspFitRectStr, VSP_SET_TEXT, "%.5f %.5f", v[0], v[1]);
        // The smaller fit scale becomes the overall scale, as in defaultScale.
        vspScale = v[0] < v[1] ? v[0] : v[1];
    }
    snprintf(vspScaleStr, VSP_SET_TEXT, "%.5f", vspScale);
    vspDoFitRect = 1;
    vspScaleSet = 1;
}

static void setFile(const char* value) {
    std::string filePort = vspFilePortWord();
    // Leaving another port for a file name switches the port to the file-port word, and the
    // device's port takes the value.
    if (qxStrIcmp(vspPort, filePort.c_str()) != 0 && strcmp(vspPort, value) != 0) {
        put(vspPort, VSP_SET_TEXT, filePort.c_str());
        put(vspCurDevInfo->port, sizeof vspCurDevInfo->port, value);
    }
    vspUpdateFileName(value);
    put(vspFileName, VSP_SET_TEXT, value);
}

static void setDevice(const char* value) {
    // An unknown device only reports a status; on success the placement is reloaded from the new
    // device's argument texts before its port is taken from vspPort.
    if (!vsp_sp_pdev(value)) {
        status(VSPMSG_SET_NODEVICE, value);
        return;
    }
    vsp_sp_in_from_args();
    put(vspCurDevInfo->port, sizeof vspCurDevInfo->port, vspPort);
}

/*
 * vsp_sp_gn_set --
 *     Applies a value to a settings word; words without a set step ignore
 *     it.
 */
void vsp_sp_gn_set(const char* value, int c) {
    if (value == nullptr) value = "";
    vspDevInfo* dev = vspCurDevInfo;
    double v[4];
    switch (c) {
    case W_FILE: setFile(value); break;
    case W_WINSHEET:
        put(vspWinSheetPrompt, VSP_SET_SHORT, value);
        // The state is the upper-cased first letter; any state but 'S', even from an empty value,
        // makes a window plot.
        vspWinSheetState = char(toupper(static_cast<unsigned char>(value[0])));
        vspDoingWindowPlot = vspWinSheetState != 'S';
        break;
    case W_PORT:
        put(vspPort, VSP_SET_TEXT, value);
        put(dev->port, sizeof dev->port, value);
        break;
    case W_SCALE: setScale(value); break;
    case W_ROTATION:
        vspRotationVal = strtod(value, nullptr);
        put(vspRotationStr, VSP_SET_TEXT, value);
        break;
    case W_BESTFIT:
        // A value that is neither fit word leaves mode and prompt unchanged.
        if (qxStrIcmp(value, word(W_FIT_OFF)) == 0) {
            vspDoBestFit = 0;
        } else if (qxStrIcmp(value, word(W_FIT_ON)) == 0) {
            vspDoBestFit = 1;
        } else {
            break;
        }
        put(vspBestFitPrompt, VSP_SET_TEXT, value);
        break;
    case W_PAPER:
        // The paper is only changed when the value differs from the offered default; the scale is
        // refitted to the paper unless tiling.
        if (qxStrIcmp(value, vspDefStr) != 0) vsp_dv_set_paper(dev, value);
        if (!vspDoTile) vspUpdateScale();
        break;
    case W_DIRECTORY:
        put(dev->outDir, sizeof dev->outDir, value);
        put(vspDirName, VSP_SET_TEXT, value);
        break;
    case W_ZSIZE:
        if (vsp_read_numbers(value, 2, v)) vsp_dv_st_zsize(dev, v[0], v[1], dev->metric);
        break;
    case W_HANDSHAKE: vsp_dv_set_hs(dev, value); break;
    case W_FONT: vsp_dv_set_fnt(dev, value); break;
    case W_CORNER:
        put(vspTranslationStr, VSP_SET_SHORT, value);
        // Any set corner value turns the translation on; "none" never reaches here through
        // vsp_sp_chk_n_set.
        vspDoTranslation = 1;
        break;
    case W_FITRECT: setFitRect(value); break;
    case W_DEVICE: setDevice(value); break;
    case W_MARGINS:
        if (vsp_read_numbers(value, 4, v)) vsp_dv_setmarg(dev->metric, v[0], v[1], v[2], v[3], dev);
        break;
    case W_FEED: {
        int32_t k = upperWord(vspOnOffWords, vspOnOffWordsSz, value);
        if (k >= 0) dev->feedSheets = k;
        break;
    }
    case W_LINEWIDTH:
        if (vsp_read_numbers(value, 1, v)) dev->lineWidth = v[0];
        break;
    case W_INIT: put(dev->initStr, sizeof dev->initStr, value); break;
    case W_TERM: put(dev->termStr, sizeof dev->termStr, value); break;
    case W_TILE:
        put(vspTileStr, VSP_SET_SHORT, value);
        // Setting a tile text turns tiling on, which changes the target defaultScale fits into.
        vspDoTile = 1;
        break;
    case W_FLAG3: {
        int32_t k = upperWord(vspYesNoWords, vspYesNoWordsSz, value);
        if (k >= 0) dev->devFlag3 = k;
        break;
    }
    case W_ZNAME: vsp_dv_st_znme(dev, value); break;
    case W_ZMARGIN:
        if (vsp_read_numbers(value, 4, v)) vsp_dv_st_zmrg(dev, v[0], v[1], v[2], v[3], dev->metric);
        break;
    case W_PROJECT: {
        int32_t k = upperWord(vspBoolWords, vspBoolWordsSz, value);
        if (k >= 0) dev->useProjectDir = k;
        break;
    }
    default:
        if (isCapWord(c)) vsp_dv_set_gph(capGroup(c), 2, value);
        break;
    }
}

/*
 * vsp_sp_chk_n_set --
 *     Checks, then sets a valid value (not "none" for corner or tiling,
 *     which the check has applied).
 */
int vsp_sp_chk_n_set(const char* value, int constant) {
    // Result 2 means the check has already turned the corner or tiling mode off; setting would
    // store "none" and switch the mode back on, so it is skipped. Result 3 is still set.
    int r = vsp_sp_gn_chk(value, constant);
    if (r == 0) return 0;
    if (r != 2) vsp_sp_gn_set(value, constant);
    return 1;
}

/*
 * vsp_sp_sapopt --
 *     Applies one settings line: a settings word, blanks, its value.
 * Results:
 *     True when the value was taken.
 */
int vsp_sp_sapopt(const char* line) {
    // When plotting is off, no settings line is taken.
    if (!vspDoPlotting) {
        status(VSPMSG_SET_DISABLED);
        return 0;
    }
    static const char seps[] = " \n\t";
    // The first blank-separated word goes into vspToken (50 bytes) and rest points past it; a
    // missing or empty line yields no word.
    const char* rest = line != nullptr ? qxStrTok(line, vspToken, 50, seps) : nullptr;
    if (rest == nullptr) {
        status(VSPMSG_SET_EMPTY);
        return 0;
    }
    qxStrUpc(vspToken);
    // The value is the remainder without leading blanks and trailing line ends, so "SCALE
    // 2.5\r\n" gives "2.5".
    rest += strspn(rest, " \t");
    std::string value(rest);
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    // The word may be abbreviated; -2 marks a prefix matching more than one word.
    int32_t c = vsp_wrd_prtfndconst(vspWords, vspWordsSz, vspToken);
    if (c == -2) {
        status(VSPMSG_SET_AMBIGUOUS, vspToken);
        return 0;
    }
    // The fit words and value words are values, not settings words, so they are refused as
    // unknown.
    if (c < 0 || c == W_FIT_ON || c == W_FIT_OFF || c == W_VALUE || c == W_VALUE2) {
        status(VSPMSG_SET_UNKNOWN, vspToken);
        return 0;
    }
    // An empty or "none" directory means the working directory "." and bypasses the existence
    // check.
    if (c == W_DIRECTORY && (value.empty() || qxStrIcmp(value.c_str(), "none") == 0)) {
        put(vspCurDevInfo->outDir, sizeof vspCurDevInfo->outDir, ".");
        put(vspDirName, VSP_SET_TEXT, ".");
        return 1;
    }
    return vsp_sp_chk_n_set(value.c_str(), c);
}

int vsp_sp_doing_win() {
    // True only while plotting is enabled and the sheet state is not 'S'.
    return vspDoPlotting && vspWinSheetState != 'S';
}

/*
 * vspUpdateScale --
 *     Applies the fitted default scale.
 * Results:
 *     The scale.
 */
double vspUpdateScale() {
    char buf[VSP_SET_TEXT];
    int list;
    // Only with a current device and a default does the scale change; otherwise the current scale
    // is returned unchanged.
    if (vspCurDevInfo != nullptr && vsp_sp_gn_def(buf, &list, W_SCALE)) vsp_sp_gn_set(buf, W_SCALE);
    return vspScale;
}

/*
 * vspResetDefs --
 *     Reloads the plot directory and the current description, the start
 *     values, and the placement from the description's argument texts.
 */
int vspResetDefs() {
    // The directory and device come first because vspFillInDefs reads the current device; the
    // argument texts are applied last so they override the start values.
    if (!vspSetGbls()) return 0;
    vspFillInDefs(0);
    vsp_sp_in_from_args();
    return 1;
}
