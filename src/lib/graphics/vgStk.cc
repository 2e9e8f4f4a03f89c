// vgStk.cc -- stroke fonts: the font library, the font file reader, and
// the "K1:" text form of multi-byte strings with their glyph codes.

#include "vgStk.h"

#include "qxErr.h"
#include "qxEx.h"
#include "qxExit.h"
#include "qxMem.h"
#include "qxPref.h"
#include "vsPath.h"
#include "vsSearch.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

[[noreturn]] static void stkThrow(const std::string& text);
static void stkExit();

/*
 * ----------------------------------------------------------------------
 * The enumeration and the library
 * ----------------------------------------------------------------------
 */

static const char* const stkEnumNames[11] = {
    "Fixed", "Roman", "RomanItalic", "RomanBold", "RomanBoldItalic", "SansSerif",
    "Script", "SansSerifBold", "ScriptBold", "Gothic", "OldEnglish"};
static const qxTypeEnumParams stkEnumParams = {11, stkEnumNames};
constinit qxTypespec vgStkTS = {"vgStkVT", &qxEnumTB, &stkEnumParams, 1};

// The font names, which are also the names of their options.
static const char* const stkFontNames[vgStkFontCount] = {
    "fixed", "roman", "romani", "romanb", "romanbi", "sf", "script",
    "sfb", "scriptb", "gothic", "oldeng", "kanji", "plot"};

static vgStkFontRec* stkFontsV[vgStkFontCount];   // loaded fonts, null until used
static qxPrefDB* stkPrefV;                        // the database "stroke"

/*
 * stkSetUp --
 *     Makes the preference database "stroke" with a text option per font
 *     whose default is "NAME.stk", and registers the exit handler that
 *     undoes it.  Does nothing once done.
 */
static void stkSetUp() {
    if (stkPrefV != nullptr) return;
    qxPrefDB* db = qxPrefCreate("stroke");
    for (const char* name : stkFontNames) {
        std::string file = std::string(name) + ".stk";
        qxWord def = reinterpret_cast<qxWord>(file.c_str());
        qxPrefAdd(db, name, qxStringVT, nullptr, &def);
    }
    stkPrefV = db;
    qxOnExitAdd2(stkExit);
}

/*
 * stkExit --
 *     Exit handler: frees every loaded font, drops the database and clears
 *     the set-up mark.
 */
static void stkExit() {
    for (vgStkFontRec*& font : stkFontsV) {
        if (font != nullptr) vgStkDestroyFont(font);
        font = nullptr;
    }
    if (stkPrefV != nullptr) qxPrefDestroy(stkPrefV);
    stkPrefV = nullptr;
}

/*
 * stkLoad --
 *     Reads font index from the file its option names, found along the
 *     search path.
 * Results:
 *     The new font.
 * Side effects:
 *     A file that cannot be found ends the program: clean-up, the message
 *     "Cannot find font file: NAME" on standard error, exit status 3.
 */
static vgStkFontRec* stkLoad(int index) {   // font index, 0..12
    const char* file = reinterpret_cast<const char*>(qxPrefVal(stkPrefV, stkFontNames[index]));
    char path[VS_PATH_SIZE];
    if (file == nullptr || vsGetini(file, path) != 0) {
        std::string name = file != nullptr ? file : "";
        qxCleanup(0);
        fprintf(stderr, "Cannot find font file: %s\n", name.c_str());
        fflush(stderr);
        qxExit(3);
    }
    return vgStkReadFile(path);
}

/*
 * vgStkPrefs --
 *     Makes the font options of the preference database "stroke" known
 *     now, so that a program's command line and ini files, read at its
 *     start, can name other font files.
 */
void vgStkPrefs() {
    stkSetUp();
}

/*
 * vgStkLib --
 *     The font of an index, read on its first use.
 * Results:
 *     The font; null for an index outside 0..12.
 * Side effects:
 *     The first call sets up the preferences "stroke".
 */
vgStkFontRec* vgStkLib(int index) {   // font index
    stkSetUp();
    if (index < 0 || index >= vgStkFontCount) return nullptr;
    if (stkFontsV[index] == nullptr) stkFontsV[index] = stkLoad(index);
    return stkFontsV[index];
}

/*
 * vgStkReloadLib --
 *     Frees the loaded font of an index and reads its file again, by the
 *     option's current value.
 * Results:
 *     The new font; null for an index outside 0..12.
 */
vgStkFontRec* vgStkReloadLib(int index) {   // font index
    stkSetUp();
    if (index < 0 || index >= vgStkFontCount) return nullptr;
    if (stkFontsV[index] != nullptr) {
        vgStkDestroyFont(stkFontsV[index]);
        stkFontsV[index] = nullptr;
    }
    stkFontsV[index] = stkLoad(index);
    return stkFontsV[index];
}

/*
 * vgStkGetFont --
 *     The index whose slot holds a font record, or -1.
 */
int vgStkGetFont(const vgStkFontRec* font) {   // a font record
    if (font == nullptr) return -1;
    for (int i = 0; i < vgStkFontCount; i++) {
        if (stkFontsV[i] == font) return i;
    }
    return -1;
}

/*
 * vgStkFontName --
 *     The name of font index ("fixed" ... "plot"), or null.
 */
const char* vgStkFontName(int index) {   // font index
    return index >= 0 && index < vgStkFontCount ? stkFontNames[index] : nullptr;
}

/*
 * ----------------------------------------------------------------------
 * Reading a font file
 * ----------------------------------------------------------------------
 */

// Throws an ordinary failure of "vcore" with the text.
[[noreturn]] static void stkThrow(const std::string& text) {
    qxExThrow2(qxExFailed, "vcore", qxErrSevError, text.c_str());
}

static bool stkIsSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/*
 * stkReadInt --
 *     Reads an integer as "%d" does: white space, a sign, digits.  A value
 *     beyond 32 bits saturates.
 * Results:
 *     False when no digit stands there.
 */
static bool stkReadInt(FILE* in,    // stream
                       int* out)    // out: the value
{
    int c = getc_unlocked(in);
    while (stkIsSpace(c)) c = getc_unlocked(in);
    bool negative = false;
    if (c == '-' || c == '+') {
        negative = c == '-';
        c = getc_unlocked(in);
    }
    if (c < '0' || c > '9') {
        if (c != EOF) ungetc(c, in);
        return false;
    }
    long long value = 0;
    do {
        if (value <= INT_MAX) value = value * 10 + (c - '0');
        c = getc_unlocked(in);
    } while (c >= '0' && c <= '9');
    if (c != EOF) ungetc(c, in);
    if (negative) value = -value;
    *out = int(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
    return true;
}

// Frees what a font record holds so far, and the record.
void vgStkDestroyFont(vgStkFontRec* font) {   // font, or null
    if (font == nullptr) return;
    qxMemFree(font->chars);
    qxMemFree(font->points);
    qxMemFlFree(font, sizeof *font);
}

/*
 * stkReadChar --
 *     Reads the record of character index: point count, width (version
 *     500), points.
 * Side effects:
 *     Fills the character, its points, the bounding box and the width
 *     range; advances *used by the point count.  Throws the character's
 *     own failure.
 */
static void stkReadChar(FILE* in,              // stream at the record
                        vgStkFontRec* font,    // font being built
                        int index,             // the character's code
                        uint32_t total,        // the header's number of points
                        uint32_t* used)        // running point counter
{
    int count, width = 0;
    if (!stkReadInt(in, &count) || count < 0 || count > 255)
        stkThrow("Error parsing stroke font character num_points");
    if (font->hasWidths) {
        if (!stkReadInt(in, &width) || width < 0 || width > 127)
            stkThrow("Error parsing stroke font character width");
        if (*used == 0) {
            font->minWidth = font->maxWidth = width;
        } else {
            if (width < font->minWidth) font->minWidth = width;
            if (width > font->maxWidth) font->maxWidth = width;
        }
    }
    vgStkChar* ch = &font->chars[index];
    ch->first = *used;
    ch->count = uint8_t(count);
    ch->width = uint8_t(width);
    if (uint64_t(*used) + uint64_t(count) > total)
        stkThrow("Insufficient max_points specified in stroke file");
    for (int i = 0; i < count; i++) {
        int c = getc_unlocked(in);
        while (c == ' ') c = getc_unlocked(in);
        if (c == EOF) stkThrow("Error parsing stroke font character point");
        if (c != 'm' && c != 'd') {
            std::string text = "Invalid draw flag, expected m or d, got `";
            text += char(c);
            stkThrow(text + "'");
        }
        int x, y;
        if (!stkReadInt(in, &x) || !stkReadInt(in, &y))
            stkThrow("Error parsing stroke font character point");
        x = x < 0 ? 0 : x > 127 ? 127 : x;
        y = y < 0 ? 0 : y > 255 ? 255 : y;
        if (*used + uint32_t(i) == 0) {
            vgSetRect(&font->box, x, y, x, y);
        } else {
            if (x < font->box.x1) font->box.x1 = x;
            if (x > font->box.x2) font->box.x2 = x;
            if (y < font->box.y1) font->box.y1 = y;
            if (y > font->box.y2) font->box.y2 = y;
        }
        font->points[*used + uint32_t(i)] = uint16_t((y << 8) | (x << 1) | (c == 'd'));
    }
    *used += uint32_t(count);
}

/*
 * vgStk_ReadStream --
 *     Reads a font from an open stream; path names it in failures.
 * Results:
 *     A new font record (vgStkDestroyFont frees it).
 * Side effects:
 *     Throws an ordinary failure for a bad header or character, after
 *     freeing the partly built font.  The stream is not closed.
 */
vgStkFontRec* vgStk_ReadStream(FILE* in,           // stream at the header
                               const char* path)   // the file's name
{
    auto* font = static_cast<vgStkFontRec*>(qxMemFlAlloc(sizeof(vgStkFontRec), "Stroke Font"));
    *font = vgStkFontRec{};
    int version, unused1, unused2, total, count;
    if (!stkReadInt(in, &version) || !stkReadInt(in, &unused1) || !stkReadInt(in, &unused2) ||
        !stkReadInt(in, &total) || !stkReadInt(in, &count)) {
        vgStkDestroyFont(font);
        stkThrow(std::string(path) + ": Could not parse stroke font file header");
    }
    if (version != 300 && version != 500) {
        vgStkDestroyFont(font);
        char text[64];
        snprintf(text, sizeof text, ": Stroke font version mismatch, %d != %d or %d\n", version,
                 300, 500);
        stkThrow(path + std::string(text));
    }
    if (count < 0 || count > VG_STK_MAX_CHARS || total < 0 || total > VG_STK_MAX_POINTS) {
        vgStkDestroyFont(font);
        stkThrow(std::string(path) + ": Could not parse stroke font file header");
    }
    font->hasWidths = version == 500;
    font->count = count;
    font->chars = static_cast<vgStkChar*>(
        qxMemCalloc(size_t(count) + 1, sizeof(vgStkChar), "Font characters"));
    font->points =
        static_cast<uint16_t*>(qxMemMalloc((size_t(total) + 1) * sizeof(uint16_t), "Font points"));
    uint32_t used = 0;
    for (int i = 0; i < count; i++) {
        qxExTry(qxExFailed, [&] { stkReadChar(in, font, i, uint32_t(total), &used); }, [&] {
            vgStkDestroyFont(font);
            std::string text = std::string(path) + ": Character #" + std::to_string(i) + ", `";
            text += char(i);
            text += "'";
            qxErr* outer = qxErrCreate2("vcore", qxErrSevError, text.c_str());
            qxErr* inner = qxExErrV;
            qxExErrV = nullptr;
            qxExThrow(qxExFailed, qxErrAppend(outer, inner));
        });
    }
    return font;
}

/*
 * vgStkReadFile --
 *     Reads a font file into a new font record.
 * Results:
 *     The font (vgStkDestroyFont frees it).
 * Side effects:
 *     Throws "Unable to open stroke font file `PATH'" or the reader's
 *     failures.
 */
vgStkFontRec* vgStkReadFile(const char* path) {   // the font file
    FILE* in = fopen(path, "r");
    if (in == nullptr) stkThrow("Unable to open stroke font file `" + std::string(path) + "'");
    vgStkFontRec* font = nullptr;
    qxExTry(qxExAll, [&] { font = vgStk_ReadStream(in, path); }, [&] {
        fclose(in);
        qxExThrow(qxExTagV, qxExErrV);
    });
    fclose(in);
    return font;
}

/*
 * ----------------------------------------------------------------------
 * The text form of multi-byte strings
 * ----------------------------------------------------------------------
 */

// A shared result buffer (tag "qxStaticBuffer"), freed at exit.
typedef struct stkBuffer {
    void* data;
    size_t size;
} stkBuffer;

static stkBuffer stkEncodeV, stkDecodeV, stkCodesV;

static void stkFreeBuffers() {
    for (stkBuffer* b : {&stkEncodeV, &stkDecodeV, &stkCodesV}) {
        qxMemFree(b->data);
        b->data = nullptr;
        b->size = 0;
    }
}

// Makes b hold at least size bytes.
static void* stkGrow(stkBuffer* b, size_t size) {
    if (b->data == nullptr) qxOnExitAdd2(stkFreeBuffers);
    if (b->size < size) {
        size_t grown = b->size < 64 ? 64 : b->size;
        while (grown < size) grown *= 2;
        b->data = qxMemRealloc(b->data, grown, "qxStaticBuffer");
        b->size = grown;
    }
    return b->data;
}

/*
 * qxStrEncode --
 *     The printable form of a string: "K1:" and four characters 33 to 96
 *     per three bytes of the string with its terminating zero, padded with
 *     zero bytes.
 * Results:
 *     A shared buffer; "" for an empty string.
 */
const char* qxStrEncode(const char* text) {   // the bytes to carry
    size_t n = text != nullptr ? strlen(text) : 0;
    if (n == 0) return static_cast<char*>(memset(stkGrow(&stkEncodeV, 1), 0, 1));
    size_t groups = (n + 1 + 2) / 3;
    char* out = static_cast<char*>(stkGrow(&stkEncodeV, 3 + groups * 4 + 1));
    memcpy(out, "K1:", 3);
    char* o = out + 3;
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    for (size_t g = 0; g < groups; g++) {
        uint32_t bits = 0;
        for (size_t k = 0; k < 3; k++) {
            size_t at = g * 3 + k;
            bits = (bits << 8) | (at < n ? in[at] : 0);
        }
        for (int shift = 18; shift >= 0; shift -= 6) *o++ = char(33 + ((bits >> shift) & 63));
    }
    *o = '\0';
    return out;
}

/*
 * qxStrDecode --
 *     The bytes of a text in the "K1:" form: three per complete group of
 *     four characters after the prefix.  A character outside 33..96
 *     contributes its value minus 33 modulo 64.
 * Results:
 *     A shared, zero-terminated buffer; "" for an empty text.
 * Side effects:
 *     Throws "Invalid string encoding prefix: TEXT" for a text without the
 *     prefix.
 */
const char* qxStrDecode(const char* text) {   // the printable form
    size_t n = text != nullptr ? strlen(text) : 0;
    if (n == 0) return static_cast<char*>(memset(stkGrow(&stkDecodeV, 1), 0, 1));
    if (strncmp(text, "K1:", 3) != 0) stkThrow("Invalid string encoding prefix: " + std::string(text));
    size_t groups = (n - 3) / 4;
    char* out = static_cast<char*>(stkGrow(&stkDecodeV, groups * 3 + 1));
    const auto* in = reinterpret_cast<const unsigned char*>(text + 3);
    for (size_t g = 0; g < groups; g++) {
        uint32_t bits = 0;
        for (int k = 0; k < 4; k++) bits = (bits << 6) | ((in[g * 4 + k] - 33u) & 63);
        out[g * 3] = char(bits >> 16);
        out[g * 3 + 1] = char(bits >> 8);
        out[g * 3 + 2] = char(bits);
    }
    out[groups * 3] = '\0';
    return out;
}

/*
 * vgStk_GlyphCodes --
 *     Decodes a "K1:" text and reads its bytes as Shift-JIS: single bytes
 *     below 128 and from 161 to 223 are their own codes; a pair becomes
 *     256 + (row - 33) * 94 + (cell - 33) of JIS X 0208; the bytes 128,
 *     160 and 240 to 255 become 85.
 * Results:
 *     The zero-terminated codes in a shared buffer; their number in *count.
 * Side effects:
 *     Throws the decoding's failure, or "Shift-Jis Low out of range" for a
 *     second byte outside 64..126 and 128..252.
 */
const uint16_t* vgStk_GlyphCodes(const char* text,   // the encoded text
                                 int* count)         // out: number of codes
{
    const auto* s = reinterpret_cast<const unsigned char*>(qxStrDecode(text));
    size_t n = strlen(reinterpret_cast<const char*>(s));
    auto* codes = static_cast<uint16_t*>(stkGrow(&stkCodesV, (n + 1) * sizeof(uint16_t)));
    int k = 0;
    for (size_t i = 0; i < n; i++) {
        unsigned lead = s[i];
        if (lead < 128 || (lead >= 161 && lead <= 223)) {
            codes[k++] = uint16_t(lead);
        } else if ((lead >= 129 && lead <= 159) || (lead >= 224 && lead <= 239)) {
            unsigned low = s[i + 1];   // the terminating zero at worst
            if (!((low >= 64 && low <= 126) || (low >= 128 && low <= 252)))
                stkThrow("Shift-Jis Low out of range");
            unsigned base = lead <= 159 ? 112 : 176;
            unsigned row, cell;
            if (low >= 159) {
                row = (lead - base) * 2;
                cell = low - 126;
            } else {
                row = (lead - base) * 2 - 1;
                cell = low - (low >= 128 ? 32 : 31);
            }
            codes[k++] = uint16_t(256 + (row - 33) * 94 + (cell - 33));
            i++;
        } else {
            codes[k++] = 85;
        }
    }
    codes[k] = 0;
    *count = k;
    return codes;
}
