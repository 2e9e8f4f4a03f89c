// vspPlotDir.cc -- the plot directory, the current device and its instance
// file, and the argument texts that carry the placement settings.

#include "vspPlotDir.h"

#include "vspDevFile.h"
#include "vspPaper.h"
#include "vspSettings.h"
#include "vspStatus.h"
#include "vspmsg.h"

#include "qxMem.h"
#include "qxSprintf.h"
#include "qxStr.h"
#include "vsEnv.h"
#include "vsFile.h"
#include "vsPath.h"
#include "vsSearch.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

char* vspCurDirectory;
char* sp_des_directory;
char* vspCurMetaFile;
char* vspCurInstance;
char* sp_cur_pcf;
char* sp_cur_des;
char* sp_gbldevname;
char* sp_bld_buf;
char* vspToken;
int32_t vspPlotDevice = VSP_DEV_META;

#define DIR_SIZE 2048
#define NAME_SIZE 256
#define TOKEN_SIZE 50
#define MAX_ARGS 40

static const char seps[] = " \n\t";

static char* alloc(size_t size) {
    char* p = static_cast<char*>(qxMemCalloc(1, size, "vspPlotDir.cc"));
    return p;
}

/*
 * vsp_sp_init --
 *     Allocates the two descriptions and the buffers, then finds the plot
 *     directory and loads the current instance.
 * Results:
 *     vspSetGbls's answer.
 */
int vsp_sp_init() {
    vsp_sp_ifree();
    for (vspDevInfo** d : {&vspCurDevInfo, &vspOrigDevInfo}) {
        *d = static_cast<vspDevInfo*>(qxMemMalloc(sizeof(vspDevInfo), "vspDevInfo"));
        vsp_init_dev_info(*d);
        (*d)->useProjectDir = 1;
    }
    vspCurDirectory = alloc(DIR_SIZE);
    for (char** b : {&sp_des_directory, &vspCurMetaFile, &vspCurInstance, &sp_cur_pcf, &sp_cur_des,
                     &sp_gbldevname, &sp_bld_buf}) {
        *b = alloc(NAME_SIZE);
    }
    vspToken = alloc(TOKEN_SIZE);
    return vspSetGbls();
}

/*
 * vsp_sp_ifree --
 *     Frees what vsp_sp_init made.
 */
void vsp_sp_ifree() {
    for (vspDevInfo** d : {&vspCurDevInfo, &vspOrigDevInfo}) {
        qxMemFree(*d);
        *d = nullptr;
    }
    for (char** b : {&vspCurDirectory, &sp_des_directory, &vspCurMetaFile, &vspCurInstance,
                     &sp_cur_pcf, &sp_cur_des, &sp_gbldevname, &sp_bld_buf, &vspToken}) {
        qxMemFree(*b);
        *b = nullptr;
    }
}

/*
 * vsp_sp_bld_name --
 *     Merges directory, name and extension into output (256 bytes).
 */
int vsp_sp_bld_name(char* output, const char* name, const char* extension, const char* directory) {
    std::string dir = directory != nullptr ? directory : "";
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return vsMerge(output, "", dir.c_str(), name, extension) == vsOk;
}

/*
 * readInto --
 *     Reads a description file into dev.
 * Results:
 *     False when the file cannot be opened (dev unchanged).
 */
static bool readInto(vspDevInfo* dev, const char* path) {
    FILE* f = fopen(path, "r");
    if (f == nullptr) return false;
    vsp_dv_read_info(dev, f);
    fclose(f);
    return true;
}

/*
 * setDeviceName --
 *     The current device name from the description's device word, lower
 *     case ("none" when the word is unknown).
 */
static void setDeviceName(const vspDevInfo* dev) {
    const char* word = vsp_wrd_fndword(vspDevWords, vspDevWordsSz, dev->device);
    qxStrncpyNullTerm(sp_gbldevname, word != nullptr ? word : "none", NAME_SIZE);
    qxStrLoc(sp_gbldevname);
}

/*
 * damaged --
 *     Whether the file path just read held faults or no keyword line at
 *     all; such a file is said to be damaged.
 */
static bool damaged(const char* path) {
    vspDvReadCount c = vsp_dv_last_read();
    if (c.faults == 0 && c.keywords > 0) return false;
    qxMsgGenerate(vsp_mfile, VSPMSG_DAMAGED, vsp_print_status, 0, path);
    return true;
}

/*
 * vspSetGbls --
 *     Finds the description directory "devdes" along the search path and
 *     the plot directory ("SYSPLT", else the origin, else the current
 *     directory), names the current files in it and loads the current
 *     instance, made from the description of "META" when there is none.
 * Results:
 *     False when a directory or file fails, or the instance (or the
 *     description it would be made from) is damaged, which is said.
 */
int vspSetGbls() {
    sp_gbldevname[0] = '\0';
    if (vsSrchdirs("devdes", vsKindDir, sp_des_directory) != vsOk) return 0;
    char translated[DIR_SIZE];
    const char* origin = nullptr;
    if (vsTrnlog("SYSPLT", translated) == vsOk) {
        qxStrncpyNullTerm(vspCurDirectory, translated, DIR_SIZE);
    } else if ((origin = vsGetorigin()) != nullptr) {
        qxStrncpyNullTerm(vspCurDirectory, origin, DIR_SIZE);
    } else {
        char here[NAME_SIZE];
        if (vsGetdef(here) != vsOk) return 0;
        qxStrncpyNullTerm(vspCurDirectory, here, DIR_SIZE);
    }
    if (!vsp_sp_bld_name(vspCurMetaFile, "spcurmet", "met", vspCurDirectory) ||
        !vsp_sp_bld_name(vspCurInstance, "spcurins", "ins", vspCurDirectory) ||
        !vsp_sp_bld_name(sp_cur_pcf, "spcurpcf", "pcf", vspCurDirectory)) {
        return 0;
    }
    if (readInto(vspCurDevInfo, vspCurInstance)) {
        memcpy(vspOrigDevInfo, vspCurDevInfo, sizeof(vspDevInfo));
        if (damaged(vspCurInstance)) return 0;
    } else if (!vsp_sp_pdev("META")) {
        return 0;
    }
    sp_cur_des[0] = '\0';
    setDeviceName(vspCurDevInfo);
    vspPlotDevice = vsp_sp_dnum(sp_gbldevname);
    return 1;
}

/*
 * copyDescription --
 *     Copies the description file of name over the current instance.
 */
static bool copyDescription(const char* name) {
    if (!vsp_sp_bld_name(sp_cur_des, name, "des", sp_des_directory)) return false;
    return vsCopy(sp_cur_des, vspCurInstance) == vsOk;
}

/*
 * soundDescription --
 *     Whether the description file of name can be read and is not
 *     damaged (said when it is), read into a record of its own.
 */
static bool soundDescription(const char* name) {
    char path[NAME_SIZE];
    if (!vsp_sp_bld_name(path, name, "des", sp_des_directory)) return false;
    vspDevInfo* scratch = static_cast<vspDevInfo*>(qxMemMalloc(sizeof(vspDevInfo), "vspDevInfo"));
    bool sound = readInto(scratch, path) && !damaged(path);
    qxMemFree(scratch);
    return sound;
}

/*
 * vsp_sp_pdev --
 *     Switches to the device named by the first word of value: its
 *     description becomes the current instance and is read into both
 *     descriptions.
 * Results:
 *     True, and nothing done, for the current device; false when the word
 *     is no device name ("/" in it, or a leading "."), or its description
 *     is damaged (said; nothing changes) or cannot be copied or read: the
 *     device name and vspPlotDevice are then as before.
 */
int vsp_sp_pdev(const char* value) {
    char word[TOKEN_SIZE];
    if (value == nullptr || qxStrTok(value, word, sizeof word, seps) == nullptr) return 0;
    if (qxStrIcmp(word, sp_gbldevname) == 0) return 1;
    if (strchr(word, '/') != nullptr || word[0] == '.') return 0;
    std::string oldName = sp_gbldevname;
    int32_t oldDevice = vspPlotDevice;
    qxStrncpyNullTerm(sp_gbldevname, word, NAME_SIZE);
    qxStrLoc(sp_gbldevname);
    vspPlotDevice = vsp_sp_dnum(sp_gbldevname);
    if (!soundDescription(sp_gbldevname) || !copyDescription(sp_gbldevname) ||
        !readInto(vspOrigDevInfo, vspCurInstance) || !readInto(vspCurDevInfo, vspCurInstance)) {
        qxStrncpyNullTerm(sp_gbldevname, oldName.c_str(), NAME_SIZE);
        vspPlotDevice = oldDevice;
        return 0;
    }
    return 1;
}

/*
 * vsp_sp_new_dev --
 *     Copies the description of name to the current instance file.
 */
int vsp_sp_new_dev(const char* name) {
    return name != nullptr && strchr(name, '/') == nullptr && copyDescription(name);
}

/*
 * vsp_sp_sysdef_reset --
 *     The current device's description again, in the instance file and in
 *     both descriptions.
 */
int vsp_sp_sysdef_reset() {
    return copyDescription(sp_gbldevname) && readInto(vspOrigDevInfo, vspCurInstance) &&
           readInto(vspCurDevInfo, vspCurInstance);
}

/*
 * vsp_sp_write_udef --
 *     Writes the current description as the instance file (through a new
 *     file in the plot directory renamed over it) and reads it back into
 *     the original description.
 * Results:
 *     False when any write, the close or the rename fails (the instance
 *     file is then as before).
 */
int vsp_sp_write_udef() {
    std::string temp = std::string(vspCurInstance) + ".new";
    FILE* f = fopen(temp.c_str(), "w");
    if (f == nullptr) return 0;
    vsp_dv_print_info(vspCurDevInfo, f);
    bool ok = !ferror(f);
    ok = fclose(f) == 0 && ok;
    if (!ok || rename(temp.c_str(), vspCurInstance) != 0) {
        unlink(temp.c_str());
        return 0;
    }
    return readInto(vspOrigDevInfo, vspCurInstance);
}

/*
 * vsp_sp_udef_reset_all --
 *     Reads the current instance file into the current description.
 */
int vsp_sp_udef_reset_all() {
    return readInto(vspCurDevInfo, vspCurInstance);
}

const char* vsp_sp_dname() {
    return sp_gbldevname != nullptr ? sp_gbldevname : "";
}

int32_t vsp_sp_dnum(const char* name) {
    return name != nullptr && qxStrIcmp(name, "META") == 0 ? VSP_DEV_META : 0;
}

int32_t vsp_sp_device() {
    return vsp_sp_dnum(vsp_sp_dname());
}

const char* vspGetPortName() {
    return vspCurDevInfo != nullptr ? vspCurDevInfo->port : "";
}

/*
 * ----------------------------------------------------------------------
 * Argument texts
 * ----------------------------------------------------------------------
 */

static char* argsOf(vspDevInfo* dev, int slot) {
    if (slot == VSP_KW_PLACER) return dev->placerArgs;
    if (slot == VSP_KW_TRANSER) return dev->transerArgs;
    return nullptr;
}

/*
 * vsp_dv_set_args --
 *     Appends the words, each after one blank, to the placer (slot 32) or
 *     transer (slot 33) text.
 * Results:
 *     False for another slot, and when the words would pass 299
 *     characters (nothing is then appended); true for no words.
 */
int vsp_dv_set_args(const char* const* words, int count, vspDevInfo* dev, int slot) {
    char* text = argsOf(dev, slot);
    if (text == nullptr) return 0;
    if (count < 1) return 1;
    size_t length = strlen(text);
    for (int i = 0; i < count; i++) length += 1 + strlen(words[i]);
    if (length > VSP_ARGS_SIZE - 1) return 0;
    for (int i = 0; i < count; i++) {
        strcat(text, " ");
        strcat(text, words[i]);
    }
    return 1;
}

int vsp_dv_clear_args(vspDevInfo* dev, int slot) {
    char* text = argsOf(dev, slot);
    if (text == nullptr) return 0;
    text[0] = '\0';
    return 1;
}

/*
 * vsp_dv_get_args --
 *     Splits the placer or transer text at blanks into at most max words.
 * Results:
 *     False for another slot.  The words point into a work buffer that the
 *     next call overwrites.
 */
int vsp_dv_get_args(int* count, char** words, int max, const vspDevInfo* dev, int slot) {
    static char work[VSP_ARGS_SIZE];
    const char* text = argsOf(const_cast<vspDevInfo*>(dev), slot);
    *count = 0;
    if (text == nullptr) return 0;
    qxStrncpyNullTerm(work, text, sizeof work);
    char* p = work;
    while (*count < max) {
        while (*p == ' ') p++;
        if (*p == '\0') break;
        words[(*count)++] = p;
        p += strcspn(p, " ");
        if (*p == '\0') break;
        *p++ = '\0';
    }
    return 1;
}

/*
 * vsp_sp_set_plc --
 *     The placer text from the placement settings.
 * Results:
 *     False when the words would pass the text's 299 characters (the text
 *     is then as far as it went).
 */
int vsp_sp_set_plc() {
    vspDevInfo* dev = vspCurDevInfo;
    vsp_dv_clear_args(dev, VSP_KW_PLACER);
    static const char* placer[] = {"placer"};
    static const char* window[] = {"-w"};
    static const char* noFit[] = {"-a"};
    const char* rotation[] = {"-r", vspRotationStr};
    const char* fit[] = {"-x", vspFitRectStr};
    const char* corner[] = {"-c", vspTranslationStr};
    const char* tile[] = {"-t", vspTileStr};
    bool ok = vsp_dv_set_args(placer, 1, dev, VSP_KW_PLACER);
    if (vspDoingWindowPlot) ok = ok && vsp_dv_set_args(window, 1, dev, VSP_KW_PLACER);
    if (!vspDoBestFit) ok = ok && vsp_dv_set_args(noFit, 1, dev, VSP_KW_PLACER);
    ok = ok && vsp_dv_set_args(rotation, 2, dev, VSP_KW_PLACER);
    ok = ok && vsp_dv_set_args(fit, 2, dev, VSP_KW_PLACER);
    if (vspDoTranslation) ok = ok && vsp_dv_set_args(corner, 2, dev, VSP_KW_PLACER);
    if (vspDoTile) ok = ok && vsp_dv_set_args(tile, 2, dev, VSP_KW_PLACER);
    return ok;
}

/*
 * vsp_sp_set_trns --
 *     The transer text: the output file and the task.
 */
int vsp_sp_set_trns() {
    vspDevInfo* dev = vspCurDevInfo;
    vsp_dv_clear_args(dev, VSP_KW_TRANSER);
    const char* words[] = {"transer", "-o", vspFileName, "-t", vspTask};
    return vsp_dv_set_args(words, vspTask[0] != '\0' ? 5 : 3, dev, VSP_KW_TRANSER);
}

/*
 * numbers --
 *     Reads n whole words from words[at..] as numbers.
 */
static bool numbers(char** words, int count, int at, int n, double* v) {
    if (at + n > count) return false;
    for (int i = 0; i < n; i++) {
        char* end = nullptr;
        v[i] = strtod(words[at + i], &end);
        if (end == words[at + i] || *end != '\0' || !std::isfinite(v[i])) return false;
    }
    return true;
}

/*
 * placerOption --
 *     Applies one placer option whose value words follow at words[at].
 * Results:
 *     The words it takes after the option (0 when it applies none).
 */
static int placerOption(int letter, char** words, int count, int at) {
    double v[2];
    switch (letter) {
    case 'a':
        vspDoBestFit = 0;
        qxStrncpyNullTerm(vspBestFitPrompt, vsp_wrd_fndword(vspWords, vspWordsSz, 8), VSP_SET_TEXT);
        return 0;
    case 'w':
        qxStrncpyNullTerm(vspWinSheetPrompt, "W", VSP_SET_SHORT);
        vspDoingWindowPlot = 1;
        vspWinSheetState = 'W';
        return 0;
    case 'c':
        if (!numbers(words, count, at, 2, v)) return 0;
        snprintf(vspTranslationStr, VSP_SET_SHORT, "%.5f %.5f", v[0], v[1]);
        vspDoTranslation = 1;
        return 2;
    case 'r':
        if (!numbers(words, count, at, 1, v)) return 0;
        qxStrncpyNullTerm(vspRotationStr, words[at], VSP_SET_TEXT);
        vspRotationVal = v[0];
        return 1;
    case 's':
        if (!numbers(words, count, at, 1, v)) return 0;
        qxStrncpyNullTerm(vspScaleStr, words[at], VSP_SET_TEXT);
        vspDoScale = 1;
        vspDoFitRect = 0;
        return 1;
    case 't':
        if (!numbers(words, count, at, 2, v) || std::fabs(v[0]) > 1e9 || std::fabs(v[1]) > 1e9) {
            return 0;
        }
        snprintf(vspTileStr, VSP_SET_SHORT, "%d %d", int(v[0]), int(v[1]));
        vspDoTile = 1;
        return 2;
    case 'x':
        if (!numbers(words, count, at, 2, v)) return 0;
        snprintf(vspFitRectStr, VSP_SET_TEXT, "%.5f %.5f", v[0], v[1]);
        snprintf(vspScaleStr, VSP_SET_TEXT, "%.5f", v[0] < v[1] ? v[0] : v[1]);
        vspDoFitRect = 1;
        vspDoScale = 0;
        return 2;
    default:
        return 0;
    }
}

static int transerOption(int letter, char** words, int count, int at) {
    if (at >= count) return 0;
    if (letter == 'o') {
        qxStrncpyNullTerm(vspFileName, words[at], VSP_SET_TEXT);
        return 1;
    }
    if (letter == 't') {
        qxStrncpyNullTerm(vspTask, words[at], VSP_SET_TEXT);
        return 1;
    }
    return 0;
}

/*
 * readArgs --
 *     Applies the options of one argument text, the program name skipped.
 */
static void readArgs(int slot, int (*option)(int, char**, int, int)) {
    char* words[MAX_ARGS];
    int count = 0;
    if (!vsp_dv_get_args(&count, words, MAX_ARGS, vspCurDevInfo, slot)) return;
    for (int i = 1; i < count; i++) {
        const char* w = words[i];
        if ((w[0] == '-' || w[0] == '/') && w[1] != '\0') {
            i += option(tolower(static_cast<unsigned char>(w[1])), words, count, i + 1);
        }
    }
}

/*
 * vsp_sp_in_from_args --
 *     Takes the placement settings back from the placer and transer texts
 *     of the current description.
 */
void vsp_sp_in_from_args() {
    if (vspCurDevInfo == nullptr || vspFileName == nullptr) return;
    readArgs(VSP_KW_PLACER, placerOption);
    readArgs(VSP_KW_TRANSER, transerOption);
}
