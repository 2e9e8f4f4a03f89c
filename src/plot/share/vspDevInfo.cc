// vspDevInfo.cc -- the output-device description record, its word tables
// and the operations the settings code uses on it.

#include "vspDevInfo.h"

#include "qxMem.h"
#include "qxStr.h"

#include <cmath>
#include <cstring>
#include <string>

/*
 * ----------------------------------------------------------------------
 * Word tables
 * ----------------------------------------------------------------------
 */

vspWord* vspKeyWords;
int vspKeyWordsSz;
vspWord* vspHandshakeWords;
int vspHandshakeWordsSz;
vspWord* vspDevWords;
int vspDevWordsSz;
vspWord* vspTypeWords;
int vspTypeWordsSz;
vspWord* vspPlatformWords;
int vspPlatformWordsSz;
vspWord* vspBoolWords;
int vspBoolWordsSz;
vspWord* vspYesNoWords;
int vspYesNoWordsSz;
vspWord* vspOnOffWords;
int vspOnOffWordsSz;
vspWord* vspCapWords;
int vspCapWordsSz;
vspWord* vspPortWords;
int vspPortWordsSz;
vspWord* meta_words;
int meta_wordsSz;
vspWord* pcnt_words;
int pcnt_wordsSz;
vspWord* vspWords;
int vspWordsSz;

vspDevInfo* vspCurDevInfo;
vspDevInfo* vspOrigDevInfo;
int32_t vspLastFontIndex;
int32_t vspDefFontIndex;
int32_t vspDefPaperIndex;
double vsp_overscore_dist = 0.1;
double vspDvScale = 1.0;
qxMsgFileHandle* vsp_mfile;

// A run of messages: first, first + 1, ... give constant, constant + 1, ...
typedef struct WordRun {
    int message;
    int constant;
    int count;
} WordRun;

// One table: where it lives and its runs in table order.
typedef struct TableSpec {
    vspWord** table;
    int* count;
    int nRuns;
    WordRun runs[13];
} TableSpec;

static const TableSpec tableSpecs[] = {
    {&vspKeyWords, &vspKeyWordsSz, 13,
     {{4308, 0, 3}, {4311, 23, 1}, {4312, 3, 12}, {4324, 16, 1}, {4325, 15, 1}, {4326, 17, 6},
      {4332, 24, 19}, {5587, 43, 1}, {5589, 44, 1}, {4307, 45, 1}, {4306, 46, 1}, {4305, 47, 1},
      {4303, 48, 1}}},
    {&vspHandshakeWords, &vspHandshakeWordsSz, 5,
     {{4351, 1, 1}, {4352, 2, 1}, {4353, 4, 1}, {4354, 8, 1}, {4355, 16, 1}}},
    {&vspDevWords, &vspDevWordsSz, 10,
     {{4356, 0, 16}, {4372, 17, 1}, {4373, 20, 27}, {4400, 49, 1}, {5401, 50, 1}, {5402, 47, 1},
      {5403, 48, 1}, {5404, 51, 10}, {5591, 61, 1}, {4304, 62, 1}}},
    {&vspTypeWords, &vspTypeWordsSz, 1, {{5414, 0, 4}}},
    {&vspPlatformWords, &vspPlatformWordsSz, 4,
     {{5418, 1, 1}, {5419, 2, 1}, {5420, 4, 1}, {5421, 7, 1}}},
    {&vspBoolWords, &vspBoolWordsSz, 2, {{5422, 1, 1}, {5423, 0, 1}}},
    {&vspYesNoWords, &vspYesNoWordsSz, 2, {{5424, 1, 1}, {5425, 0, 1}}},
    {&vspOnOffWords, &vspOnOffWordsSz, 2, {{5426, 1, 1}, {5427, 0, 1}}},
    {&vspCapWords, &vspCapWordsSz, 4, {{5428, 1, 20}, {5592, 21, 1}, {5593, 22, 1}, {5599, 23, 1}}},
    {&vspPortWords, &vspPortWordsSz, 4, {{5455, 8, 1}, {5456, 9, 1}, {5457, 10, 1}, {5459, 7, 1}}},
    {&meta_words, &meta_wordsSz, 1, {{5460, 0, 21}}},
    {&pcnt_words, &pcnt_wordsSz, 1, {{5481, 0, 5}}},
    {&vspWords, &vspWordsSz, 5, {{5486, 1, 35}, {5594, 38, 1}, {5582, 36, 1}, {5583, 37, 1},
                                 {6485, 39, 1}}},
};

static_assert(sizeof tableSpecs / sizeof tableSpecs[0] == 13, "thirteen word tables");

/*
 * wordOfMessage --
 *     The word of a message: its text without the severity bracket.
 * Results:
 *     A new managed string.
 */
static char* wordOfMessage(int number) {
    char* text = qxMsgAlloc(vsp_mfile, number);
    if (text != nullptr && text[0] == '[') {
        const char* close = strchr(text, ']');
        if (close != nullptr) {
            memmove(text, close + 1, strlen(close + 1) + 1);
        }
    }
    return text;
}

/*
 * vsp_wrd_init --
 *     Builds the thirteen word tables from the messages of vsp_mfile.
 * Side effects:
 *     Frees tables built before.
 */
void vsp_wrd_init() {
    vsp_wrd_free();
    for (const TableSpec& spec : tableSpecs) {
        int n = 0;
        for (int r = 0; r < spec.nRuns; r++) n += spec.runs[r].count;
        vspWord* table = static_cast<vspWord*>(qxMemCalloc(size_t(n), sizeof(vspWord), "vspWord"));
        int k = 0;
        for (int r = 0; r < spec.nRuns; r++) {
            for (int i = 0; i < spec.runs[r].count; i++, k++) {
                table[k].word = wordOfMessage(spec.runs[r].message + i);
                table[k].constant = spec.runs[r].constant + i;
            }
        }
        *spec.table = table;
        *spec.count = n;
    }
}

/*
 * vsp_wrd_open --
 *     The message file and the tables, for programs that use descriptions
 *     without plot start-up.
 */
void vsp_wrd_open() {
    if (vsp_mfile == nullptr) vsp_mfile = qxMsgFileOpen("vspmsg", nullptr, nullptr, nullptr, nullptr);
    vsp_wrd_init();
}

/*
 * vsp_wrd_free --
 *     Frees every word and every table; the counts become 0.
 */
void vsp_wrd_free() {
    for (const TableSpec& spec : tableSpecs) {
        vspWord* table = *spec.table;
        if (table == nullptr) continue;
        for (int i = 0; i < *spec.count; i++) qxStrFree(table[i].word);
        qxMemFree(table);
        *spec.table = nullptr;
        *spec.count = 0;
    }
}

/*
 * vsp_wrd_fndconst --
 *     Exact, case-sensitive lookup of a word.
 * Results:
 *     The constant of the first entry holding word; -1 when none.
 */
int32_t vsp_wrd_fndconst(const vspWord* table,  // the table
                         int count,             // its entries
                         const char* word)      // the word looked for
{
    if (table == nullptr || word == nullptr) return -1;
    for (int i = 0; i < count; i++) {
        const char* w = table[i].word;
        if (w != nullptr && w[0] == word[0] && strcmp(w, word) == 0) return table[i].constant;
    }
    return -1;
}

/*
 * vsp_wrd_fndword --
 *     The word of a constant.
 * Results:
 *     The word of the first entry with that constant (borrowed), or null.
 */
const char* vsp_wrd_fndword(const vspWord* table, int count, int32_t constant) {
    if (table == nullptr) return nullptr;
    for (int i = 0; i < count; i++) {
        if (table[i].constant == constant) return table[i].word;
    }
    return nullptr;
}

/*
 * vsp_wrd_prtfndconst --
 *     Lookup by exact word or by an unambiguous beginning.
 * Results:
 *     The constant; -2 when two or more words begin so; -1 when none does.
 */
int32_t vsp_wrd_prtfndconst(const vspWord* table, int count, const char* word) {
    int32_t exact = vsp_wrd_fndconst(table, count, word);
    if (exact != -1 || table == nullptr || word == nullptr) return exact;
    size_t n = strlen(word);
    int found = 0;
    int32_t constant = -1;
    for (int i = 0; i < count; i++) {
        if (table[i].word != nullptr && strncmp(table[i].word, word, n) == 0) {
            found++;
            constant = table[i].constant;
        }
    }
    if (found > 1) return -2;
    return found == 1 ? constant : -1;
}

/*
 * ----------------------------------------------------------------------
 * Resetting, copying and sorting
 * ----------------------------------------------------------------------
 */

static void setRect(vspRect* r, double x0, double y0, double x1, double y1) {
    r->x0 = x0;
    r->y0 = y0;
    r->x1 = x1;
    r->y1 = y1;
}

/*
 * vsp_init_dev_info --
 *     Resets every field of a description to its default.
 * Side effects:
 *     vspLastFontIndex becomes 0.
 */
void vsp_init_dev_info(vspDevInfo* dev) {
    memset(dev, 0, sizeof *dev);
    dev->platforms = 7;
    dev->factorX = dev->factorY = 1.0;
    dev->dotsPerInchX = dev->dotsPerInchY = 1.0;
    dev->dotsPerMmX = dev->dotsPerMmY = 1.0;
    dev->devFlag1 = dev->devFlag2 = 1;
    vsp_init_sheets(dev->papers);
    dev->devInt1 = dev->devInt2 = 1;
    dev->penWidth = 0.3 / 25.4;
    dev->devDouble2 = 0.1;
    vsp_init_caps(dev);
    dev->devInt3 = 15;
    vsp_init_arr(dev->map1, VSP_MAP1, -1);
    vsp_init_arr(dev->map2, VSP_MAP2, -1);
    dev->lineWidth = -1.0;
    dev->devInt4 = 8;
    strcpy(dev->port, "FILE");
    dev->devInt5 = 9999;
    setRect(&dev->tilePaper, 0.0, 0.0, 8.5, 11.0);
    vspLastFontIndex = 0;
}

/*
 * vsp_init_sheets --
 *     Empties the 20 paper places.
 */
void vsp_init_sheets(vspDevPaper* papers) {
    for (int i = 0; i < VSP_PAPERS; i++) {
        papers[i].name[0] = '\0';
        setRect(&papers[i].area, 0, 0, 0, 0);
        setRect(&papers[i].sheet, 0, 0, 0, 0);
    }
}

/*
 * vsp_init_caps --
 *     Empties every capability group.
 */
void vsp_init_caps(vspDevInfo* dev) {
    for (auto& group : dev->caps) group[0] = group[1] = 0;
}

/*
 * vsp_init_arr --
 *     Sets count elements of array to value.
 */
void vsp_init_arr(int32_t* array, int count, int32_t value) {
    for (int i = 0; i < count; i++) array[i] = value;
}

/*
 * vspCopySheet --
 *     Copies a paper entry: 9 characters of its name and both rects.
 */
void vspCopySheet(vspDevPaper* dst, const vspDevPaper* src) {
    if (dst == src) return;
    qxStrncpyNullTerm(dst->name, src->name, VSP_PAPER_NAME + 1);
    dst->area = src->area;
    dst->sheet = src->sheet;
}

/*
 * paperCount --
 *     The papers up to the first empty name.
 */
static int paperCount(const vspDevInfo* dev) {
    int n = 0;
    while (n < VSP_PAPERS && dev->papers[n].name[0] != '\0') n++;
    return n;
}

/*
 * vsp_sort_paper_names --
 *     Sorts the papers by name, ignoring case; the paper that came first
 *     stays the chosen one.
 * Side effects:
 *     vspDefPaperIndex becomes its sorted place (0 for no paper).
 */
void vsp_sort_paper_names(vspDevInfo* dev) {
    int n = paperCount(dev);
    int chosen = 0;
    // An exchange sort that moves the first paper's place along with it;
    // equal names keep their order.
    for (int i = 0; i < n; i++) {
        for (int j = 0; j + 1 < n - i; j++) {
            if (qxStrIcmp(dev->papers[j].name, dev->papers[j + 1].name) > 0) {
                vspDevPaper t = dev->papers[j];
                dev->papers[j] = dev->papers[j + 1];
                dev->papers[j + 1] = t;
                if (chosen == j) {
                    chosen = j + 1;
                } else if (chosen == j + 1) {
                    chosen = j;
                }
            }
        }
    }
    vspDefPaperIndex = chosen;
}

/*
 * vsp_sort_font_names --
 *     Sorts the vspLastFontIndex font names, ignoring case; the font that
 *     came first stays the chosen one (vspDefFontIndex).
 */
void vsp_sort_font_names(vspDevInfo* dev) {
    int n = vspLastFontIndex;
    if (n > VSP_FONTS) n = VSP_FONTS;
    int chosen = 0;
    char t[VSP_FONT_SIZE];
    for (int i = 0; i < n; i++) {
        for (int j = 0; j + 1 < n - i; j++) {
            if (qxStrIcmp(dev->fonts[j], dev->fonts[j + 1]) > 0) {
                memcpy(t, dev->fonts[j], sizeof t);
                memcpy(dev->fonts[j], dev->fonts[j + 1], sizeof t);
                memcpy(dev->fonts[j + 1], t, sizeof t);
                if (chosen == j) {
                    chosen = j + 1;
                } else if (chosen == j + 1) {
                    chosen = j;
                }
            }
        }
    }
    vspDefFontIndex = chosen;
}

/*
 * readWhole --
 *     Reads a whole word as a number.
 * Results:
 *     True with *v when the word is a finite number and nothing else.
 */
static bool readWhole(const char* word, double* v) {
    char* end = nullptr;
    double d = strtod(word, &end);
    if (end == word || *end != '\0' || !std::isfinite(d)) return false;
    *v = d;
    return true;
}

/*
 * vsp_strip_off_scale --
 *     Sets vspDvScale from the options of a placer text: "-x X Y" gives the
 *     smaller of X and Y, "-s S" gives S.  Words that are no numbers are
 *     passed over.
 */
void vsp_strip_off_scale(const char* text) {
    char word[VSP_ARGS_SIZE];
    const char* p = text;
    while (p != nullptr && (p = qxStrTok(p, word, sizeof word, " ")) != nullptr) {
        if (strcmp(word, "-x") == 0) {
            char a[VSP_ARGS_SIZE], b[VSP_ARGS_SIZE];
            const char* q = qxStrTok(p, a, sizeof a, " ");
            const char* r = q != nullptr ? qxStrTok(q, b, sizeof b, " ") : nullptr;
            double x, y;
            if (r != nullptr && readWhole(a, &x) && readWhole(b, &y)) {
                vspDvScale = x < y ? x : y;
                p = r;
            }
        } else if (strcmp(word, "-s") == 0) {
            char a[VSP_ARGS_SIZE];
            const char* q = qxStrTok(p, a, sizeof a, " ");
            double s;
            if (q != nullptr && readWhole(a, &s)) {
                vspDvScale = s;
                p = q;
            }
        }
    }
}

/*
 * ----------------------------------------------------------------------
 * Papers
 * ----------------------------------------------------------------------
 */

// The custom slot of the dialog, the custom size W x H and the size last
// checked, all in device units.
static int customSlot = -1;
static double customW, customH;
static double lastW, lastH;

/*
 * dotsPer --
 *     The device units per millimetre (metric) or per inch.
 */
static void dotsPer(const vspDevInfo* dev, int metric, double* dx, double* dy) {
    if (metric || dev->metric) {
        *dx = dev->dotsPerMmX;
        *dy = dev->dotsPerMmY;
    } else {
        *dx = dev->dotsPerInchX;
        *dy = dev->dotsPerInchY;
    }
}

/*
 * findPaper --
 *     The place of the paper named name (ignoring case) among the papers
 *     of the list; -1 when none.
 */
static int findPaper(const vspDevInfo* dev, const char* name) {
    if (name == nullptr) return -1;
    char cut[VSP_PAPER_NAME + 1];
    qxStrncpyNullTerm(cut, name, sizeof cut);
    int n = paperCount(dev);
    for (int i = 0; i < n; i++) {
        if (qxStrIcmp(dev->papers[i].name, cut) == 0) return i;
    }
    return -1;
}

/*
 * vsp_dv_valid_paper --
 *     Whether a paper of that name exists (ignoring case).
 * Results:
 *     True with its place in *index; false with the first free place (or
 *     20) in *index.
 */
int vsp_dv_valid_paper(const vspDevInfo* dev, const char* name, int* index) {
    int i = findPaper(dev, name);
    if (index != nullptr) *index = i >= 0 ? i : paperCount(dev);
    return i >= 0;
}

/*
 * vsp_dv_set_paper --
 *     Chooses the paper of that name.
 * Results:
 *     True when it exists; false (the choice unchanged) otherwise.
 */
int vsp_dv_set_paper(vspDevInfo* dev, const char* name) {
    int i = findPaper(dev, name);
    if (i < 0) return 0;
    vspDefPaperIndex = i;
    return 1;
}

/*
 * vsp_dv_set_zsize --
 *     Puts the two rects on the paper of that name, adding the name in the
 *     first free place when missing, and chooses it.
 * Results:
 *     False, writing nothing, when the name is new and all 20 places hold
 *     other papers.
 */
int vsp_dv_set_zsize(vspDevInfo* dev, const char* name, const vspRect* area, const vspRect* sheet) {
    int i;
    if (!vsp_dv_valid_paper(dev, name, &i)) {
        if (i >= VSP_PAPERS) return 0;
        qxStrncpyNullTerm(dev->papers[i].name, name, VSP_PAPER_NAME + 1);
    }
    dev->papers[i].area = *area;
    dev->papers[i].sheet = *sheet;
    vspDefPaperIndex = i;
    return 1;
}

/*
 * vsp_dv_paper_def --
 *     All paper names, each followed by one blank, into out (201 bytes).
 * Results:
 *     True when there is at least one paper.
 */
int vsp_dv_paper_def(const vspDevInfo* dev, char* out) {
    int n = paperCount(dev);
    out[0] = '\0';
    for (int i = 0; i < n; i++) {
        strcat(out, dev->papers[i].name);
        strcat(out, " ");
    }
    return n > 0;
}

/*
 * customName --
 *     The name of a custom paper (settings word 11) in buf.
 */
static const char* customName(char* buf, size_t size) {
    qxStrncpyNullTerm(buf, vsp_wrd_fndword(vspWords, vspWordsSz, VSP_SET_CUSTOM), int(size));
    return buf;
}

/*
 * vsp_dv_ok_znme --
 *     Whether a custom paper may take that name: the custom name always;
 *     another name when no paper has it yet.
 */
int vsp_dv_ok_znme(const vspDevInfo* dev, const char* name) {
    char custom[64];
    if (qxStrIcmp(name, customName(custom, sizeof custom)) == 0) return 1;
    return findPaper(dev, name) < 0;
}

/*
 * vsp_dv_st_znme --
 *     Stores the name on its paper, or in the first free place, and makes
 *     that place the custom slot.
 * Results:
 *     False, writing nothing, when all 20 places hold other names.
 */
int vsp_dv_st_znme(vspDevInfo* dev, const char* name) {
    int i;
    if (!vsp_dv_valid_paper(dev, name, &i) && i >= VSP_PAPERS) return 0;
    qxStrncpyNullTerm(dev->papers[i].name, name, VSP_PAPER_NAME + 1);
    customSlot = i;
    return 1;
}

/*
 * vsp_dv_gt_znme --
 *     The custom name into out when the device allows custom sizes.
 */
int vsp_dv_gt_znme(const vspDevInfo* dev, char* out) {
    const vspRect& m = dev->customMax;
    if (m.x0 == 0 && m.y0 == 0 && m.x1 == 0 && m.y1 == 0) return 0;
    customName(out, 256);
    return 1;
}

/*
 * vsp_dv_gt_zsize --
 *     The size of the named paper as "%.2f %.2f" in inches or millimetres.
 */
int vsp_dv_gt_zsize(const vspDevInfo* dev, const char* name, char* out, int metric) {
    int i = findPaper(dev, name);
    if (i < 0) return 0;
    double dx, dy;
    dotsPer(dev, metric, &dx, &dy);
    const vspRect& s = dev->papers[i].sheet;
    snprintf(out, 256, "%.2f %.2f", (s.x1 - s.x0) / dx, (s.y1 - s.y0) / dy);
    return 1;
}

/*
 * marginText --
 *     The margins of a paper as "%.2f %.2f %.2f %.2f": left, right, bottom,
 *     top.
 */
static void marginText(const vspDevInfo* dev, const vspDevPaper* p, int metric, char* out) {
    double dx, dy;
    dotsPer(dev, metric, &dx, &dy);
    snprintf(out, 256, "%.2f %.2f %.2f %.2f", (p->area.x0 - p->sheet.x0) / dx,
             (p->sheet.x1 - p->area.x1) / dx, (p->area.y0 - p->sheet.y0) / dy,
             (p->sheet.y1 - p->area.y1) / dy);
}

/*
 * vsp_dv_gt_zmrg --
 *     The margins of the named paper (marginText).
 */
int vsp_dv_gt_zmrg(const vspDevInfo* dev, const char* name, char* out, int metric) {
    int i = findPaper(dev, name);
    if (i < 0) return 0;
    marginText(dev, &dev->papers[i], metric, out);
    return 1;
}

/*
 * vsp_dv_getmarg --
 *     The margins of the chosen paper (marginText).
 * Results:
 *     False, out empty, when no paper is chosen.
 */
int vsp_dv_getmarg(int metric, const vspDevInfo* dev, char* out) {
    out[0] = '\0';
    if (vspDefPaperIndex < 0 || vspDefPaperIndex >= paperCount(dev)) return 0;
    marginText(dev, &dev->papers[vspDefPaperIndex], metric, out);
    return 1;
}

/*
 * vsp_dv_ok_zsize --
 *     Checks a custom size against the device's limits and keeps it, in
 *     device units, as the size last checked.
 */
int vsp_dv_ok_zsize(const vspDevInfo* dev, double width, double height, int metric) {
    const vspRect& mn = dev->customMin;
    const vspRect& mx = dev->customMax;
    if (mx.x0 == 0 && mx.y0 == 0 && mx.x1 == 0 && mx.y1 == 0) return 0;
    double dx, dy;
    dotsPer(dev, metric, &dx, &dy);
    lastW = width * dx;
    lastH = height * dy;
    bool okW = mx.x1 == -1.0 || mx.x0 == -1.0 || (mn.x1 - mn.x0 <= lastW && lastW <= mx.x1 - mx.x0);
    bool okH = mx.y1 == -1.0 || mx.y0 == -1.0 || (mn.y1 - mn.y0 <= lastH && lastH <= mx.y1 - mx.y0);
    return okW && okH;
}

/*
 * vsp_dv_ok_zmrg --
 *     Checks custom margins against the size last checked.
 */
int vsp_dv_ok_zmrg(const vspDevInfo* dev, double left, double right, double bottom, double top,
                   int metric) {
    if (left < 0 || right < 0 || bottom < 0 || top < 0) return 0;
    double dx, dy;
    dotsPer(dev, metric, &dx, &dy);
    if (!((left + right) * dx < lastW)) return 0;
    return (bottom + top) * dy < lastH || (dev->customMax.y0 == -1.0 && dev->customMax.y1 == -1.0);
}

/*
 * vsp_dv_st_zsize --
 *     Keeps a custom size, in device units, for vsp_dv_st_zmrg.
 */
int vsp_dv_st_zsize(const vspDevInfo* dev, double width, double height, int metric) {
    double dx, dy;
    dotsPer(dev, metric, &dx, &dy);
    customW = width * dx;
    customH = height * dy;
    return 1;
}

/*
 * vsp_dv_st_zmrg --
 *     Lays out the paper of the custom slot with the custom size and these
 *     margins, as the device model places its origin.
 * Results:
 *     False when no custom slot was named.
 */
int vsp_dv_st_zmrg(vspDevInfo* dev, double left, double right, double bottom, double top,
                   int metric) {
    if (customSlot < 0 || customSlot >= VSP_PAPERS) return 0;
    double dx, dy;
    dotsPer(dev, metric, &dx, &dy);
    double l = left * dx, r = right * dx, b = bottom * dy, t = top * dy;
    double W = customW, H = customH;
    vspRect& a = dev->papers[customSlot].area;
    switch (dev->device) {
    case 1:
    case 2:
        setRect(&a, l, b, W - r, H - t);
        break;
    case 3:
    case 6:
    case 52:
    case 54:
        setRect(&a, -0.5 * (W - l - r), -0.5 * (H - b - t), 0.5 * (W - l - r), 0.5 * (H - b - t));
        break;
    case 57:
        a.x0 = l - 0.5 * dev->dotsPerInchX;
        a.y0 = 0;
        a.x1 = a.x0 + W - l - r;
        a.y1 = a.y0 + H - b - t;
        break;
    default:
        setRect(&a, 0, 0, W - l - r, H - b - t);
        break;
    }
    setRect(&dev->papers[customSlot].sheet, a.x0 - l, a.y0 - b, a.x1 + r, a.y1 + t);
    return 1;
}

/*
 * vsp_dv_setmarg --
 *     Sets the margins of the chosen paper: a paper whose area starts at 0
 *     keeps its area's origin and moves the sheet; any other keeps its
 *     sheet.
 */
void vsp_dv_setmarg(int metric, double left, double right, double bottom, double top,
                    vspDevInfo* dev) {
    if (vspDefPaperIndex < 0 || vspDefPaperIndex >= VSP_PAPERS) return;
    double dx, dy;
    dotsPer(dev, metric, &dx, &dy);
    double l = left * dx, r = right * dx, b = bottom * dy, t = top * dy;
    vspDevPaper& p = dev->papers[vspDefPaperIndex];
    if (p.area.x0 == 0) {
        double w = p.sheet.x1 - p.sheet.x0, h = p.sheet.y1 - p.sheet.y0;
        setRect(&p.sheet, -l, -b, -l + w, -b + h);
        p.area.x1 = p.sheet.x1 - r;
        p.area.y1 = p.sheet.y1 - t;
    } else {
        setRect(&p.area, p.sheet.x0 + l, p.sheet.y0 + b, p.sheet.x1 - r, p.sheet.y1 - t);
    }
}

/*
 * ----------------------------------------------------------------------
 * Handshake, capabilities, fonts
 * ----------------------------------------------------------------------
 */

static const uint32_t handshakeBits[] = {1, 2, 4, 8, 16};

/*
 * vsp_dv_get_hs --
 *     The primary handshake word, then the words of the other set bits,
 *     each followed by a blank.
 */
void vsp_dv_get_hs(const vspDevInfo* dev, char* out) {
    out[0] = '\0';
    const char* w = vsp_wrd_fndword(vspHandshakeWords, vspHandshakeWordsSz, dev->handshake);
    if (w != nullptr) {
        strcat(out, w);
        strcat(out, " ");
    }
    for (uint32_t bit : handshakeBits) {
        if ((dev->handshakes & bit) == 0 || int32_t(bit) == dev->handshake) continue;
        w = vsp_wrd_fndword(vspHandshakeWords, vspHandshakeWordsSz, int32_t(bit));
        if (w == nullptr) continue;
        strcat(out, w);
        strcat(out, " ");
    }
}

/*
 * upperCopy --
 *     An upper-case copy of word, cut to the buffer.
 */
static const char* upperCopy(const char* word, char* buf, int size) {
    qxStrncpyNullTerm(buf, word, size);
    return qxStrUpc(buf);
}

/*
 * vsp_dv_set_hs --
 *     Makes a handshake word (any case) the primary handshake.
 */
void vsp_dv_set_hs(vspDevInfo* dev, const char* word) {
    char buf[256];
    int32_t c = vsp_wrd_fndconst(vspHandshakeWords, vspHandshakeWordsSz, upperCopy(word, buf, 256));
    if (c >= 0) dev->handshake = c;
}

/*
 * vsp_dv_get_gph --
 *     The words of one capability group, each followed by a blank, up to
 *     the first empty one.
 */
void vsp_dv_get_gph(const int32_t* group, int count, char* out) {
    out[0] = '\0';
    for (int i = 0; i < count && group[i] != 0; i++) {
        const char* w = vsp_wrd_fndword(vspCapWords, vspCapWordsSz, group[i]);
        if (w == nullptr) continue;
        strcat(out, w);
        strcat(out, " ");
    }
}

/*
 * vsp_dv_set_gph --
 *     Puts a capability word (any case) of the group in force by
 *     exchanging it with the first; anything else changes nothing.
 */
void vsp_dv_set_gph(int32_t* group, int count, const char* word) {
    char buf[256];
    int32_t c = vsp_wrd_fndconst(vspCapWords, vspCapWordsSz, upperCopy(word, buf, 256));
    if (c <= 0) return;
    for (int i = 1; i < count; i++) {
        if (group[i] == c) {
            group[i] = group[0];
            group[0] = c;
            return;
        }
    }
}

/*
 * vsp_dv_get_fnt --
 *     The chosen font's name into out (empty without fonts).
 */
void vsp_dv_get_fnt(const vspDevInfo* dev, char* out) {
    out[0] = '\0';
    if (vspDefFontIndex >= 0 && vspDefFontIndex < vspLastFontIndex && vspDefFontIndex < VSP_FONTS) {
        strcpy(out, dev->fonts[vspDefFontIndex]);
    }
}

/*
 * vsp_dv_set_fnt --
 *     Chooses the font of that name (ignoring case).
 */
int vsp_dv_set_fnt(vspDevInfo* dev, const char* name) {
    for (int i = 0; i < vspLastFontIndex && i < VSP_FONTS; i++) {
        if (qxStrIcmp(dev->fonts[i], name) == 0) {
            vspDefFontIndex = i;
            return 1;
        }
    }
    return 0;
}

/*
 * vsp_dv_switchinbuf --
 *     Looks for word among the blank-separated words of text (up to an
 *     empty word or one beginning with "|"); with move, a word found at a
 *     later place is brought to the front.
 * Results:
 *     True when the word is present.
 * Side effects:
 *     With move, text becomes the word, a blank and the other words.
 */
int vsp_dv_switchinbuf(char* text, const char* word, int move) {
    char w[80];
    const char* p = text;
    int place = 0;
    bool found = false;
    while ((p = qxStrTok(p, w, sizeof w, " ")) != nullptr && w[0] != '|') {
        if (strcmp(w, word) == 0) {
            found = true;
            break;
        }
        place++;
    }
    if (!found) return 0;
    if (place == 0 || !move) return 1;
    // The word, a blank, then the text as it was without the word and the
    // blank before it, so the text grows by nothing.
    size_t end = size_t(p - text);
    size_t start = end - strlen(w);
    std::string rest = std::string(text, start - 1) + std::string(text + end);
    std::string moved = std::string(w) + " " + std::string(qxStrTrim(rest.data()));
    strcpy(text, moved.c_str());
    return 1;
}
