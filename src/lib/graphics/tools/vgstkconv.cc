// vgstkconv.cc -- makes the stroke font files of the library from glyph
// data in the "jhf" form, and checks font files by reading them back.
//
//   vgstkconv --all JHFDIR OUTDIR     writes the thirteen NAME.stk files
//   vgstkconv --ack COPYRIGHT FILE    writes the glyph data's acknowledgement
//   vgstkconv --check FILE...         reads fonts, prints version and count
//
// A jhf record is a five-column number, a three-column count of
// coordinate pairs, then the pairs as characters offset from 'R': first
// the left and right bearings, then the points, " R" lifting the pen.  A
// record may continue on the following lines.  Records stand in code
// order from 32.
//
// The conversion turns each pen lift into a move to the next point, flips
// y to grow upwards and shifts the font so that its box starts at 0.  A
// proportional font (version 500) gets each glyph's width from its
// bearings, with the glyph's left bearing at x 0 before the shift; a
// fixed-pitch font (version 300) has every glyph centred in a cell as wide
// as the widest glyph.  Codes 0 to 31 are empty characters.  The font
// "kanji" has the Latin glyphs at 32 to 126 and a hollow box at every
// position of the JIS X 0208 table (codes 256 to 9091).

#include "vgStk.h"

#include "qxEx.h"
#include "qxUsage.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Point {
    int x, y;
    bool draw;
};

struct Glyph {
    int left = 0, right = 0;    // bearings
    std::vector<Point> points;
};

// One font to make: its file, its source and its kind.
struct Recipe {
    const char* name;
    const char* source;
    bool proportional;
    bool kanji;
};

const Recipe recipes[] = {
    {"fixed", "rowmans", false, false},   {"roman", "timesr", true, false},
    {"romani", "timesi", true, false},    {"romanb", "timesrb", true, false},
    {"romanbi", "timesib", true, false},  {"sf", "futural", true, false},
    {"script", "scripts", true, false},   {"sfb", "futuram", true, false},
    {"scriptb", "scriptc", true, false},  {"gothic", "gothicger", true, false},
    {"oldeng", "gothiceng", true, false}, {"kanji", "rowmans", false, true},
    {"plot", "futural", false, false},
};

// The last code of the JIS X 0208 table: 256 + 93 * 94 + 93.
const int kanjiCount = 256 + 94 * 94;

/*
 * readJhf --
 *     Reads the glyphs of a jhf file, joining continuation lines.
 * Results:
 *     False (with a message) when the file cannot be read or a record is
 *     malformed.
 */
bool readJhf(const std::string& path, std::vector<Glyph>* glyphs) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fprintf(stderr, "vgstkconv: cannot open %s\n", path.c_str());
        return false;
    }
    std::string line, record;
    int lineNo = 0;
    while (std::getline(in, line)) {
        lineNo++;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (record.empty() && line.find_first_not_of(' ') == std::string::npos) continue;
        record += line;
        if (record.size() < 8) continue;
        int pairs = atoi(record.substr(5, 3).c_str());
        if (pairs < 1) {
            fprintf(stderr, "vgstkconv: %s:%d: bad pair count\n", path.c_str(), lineNo);
            return false;
        }
        if (record.size() < size_t(8 + 2 * pairs)) continue;
        Glyph g;
        g.left = record[8] - 'R';
        g.right = record[9] - 'R';
        bool penUp = true;
        for (int i = 1; i < pairs; i++) {
            char cx = record[8 + 2 * i], cy = record[9 + 2 * i];
            if (cx == ' ' && cy == 'R') {
                penUp = true;
                continue;
            }
            g.points.push_back({cx - 'R', -(cy - 'R'), !penUp});
            penUp = false;
        }
        glyphs->push_back(g);
        record.clear();
    }
    if (!record.empty()) {
        fprintf(stderr, "vgstkconv: %s: record cut short at the end\n", path.c_str());
        return false;
    }
    return true;
}

// A character of the font being written.
struct OutChar {
    int width = 0;
    std::vector<Point> points;
};

/*
 * makeFont --
 *     Builds the characters of a recipe from its glyphs: bearings and
 *     cells applied, then the whole font shifted to start at 0.
 */
std::vector<OutChar> makeFont(const Recipe& r, const std::vector<Glyph>& glyphs) {
    int lastLatin = r.kanji ? 126 : 31 + int(glyphs.size());
    std::vector<OutChar> chars(r.kanji ? kanjiCount : lastLatin + 1);
    int cell = 0;
    for (const Glyph& g : glyphs) cell = std::max(cell, g.right - g.left);
    for (int code = 32; code <= lastLatin && code - 32 < int(glyphs.size()); code++) {
        const Glyph& g = glyphs[size_t(code - 32)];
        OutChar& c = chars[size_t(code)];
        int w = g.right - g.left;
        int shift = r.proportional ? -g.left : -g.left + (cell - w) / 2;
        c.width = r.proportional ? w : 0;
        for (const Point& p : g.points) c.points.push_back({p.x + shift, p.y, p.draw});
    }
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (const OutChar& c : chars) {
        for (const Point& p : c.points) {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
    }
    if (minX == INT_MAX) return chars;
    for (OutChar& c : chars) {
        for (Point& p : c.points) {
            p.x -= minX;
            p.y -= minY;
        }
    }
    if (r.kanji) {
        int x1 = 2, y1 = 2, x2 = std::max(x1, maxX - minX - 2), y2 = std::max(y1, maxY - minY - 2);
        for (int code = 256; code < kanjiCount; code++) {
            chars[size_t(code)].points = {
                {x1, y1, false}, {x2, y1, true}, {x2, y2, true}, {x1, y2, true}, {x1, y1, true}};
        }
    }
    return chars;
}

/*
 * writeFont --
 *     Writes the characters as a font file: version 500 with widths for a
 *     proportional font, else 300.
 */
bool writeFont(const std::string& path, const Recipe& r, const std::vector<OutChar>& chars) {
    size_t total = 0;
    int maxX = 0, maxY = 0;
    for (const OutChar& c : chars) {
        total += c.points.size();
        if (c.points.size() > 255) {
            fprintf(stderr, "vgstkconv: %s: a glyph of %zu points\n", r.name, c.points.size());
            return false;
        }
        for (const Point& p : c.points) {
            if (p.x > 127 || p.y > 255 || p.x < 0 || p.y < 0) {
                fprintf(stderr, "vgstkconv: %s: a point beyond the format\n", r.name);
                return false;
            }
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
        if (c.width > 127) {
            fprintf(stderr, "vgstkconv: %s: a width of %d\n", r.name, c.width);
            return false;
        }
    }
    std::ostringstream out;
    // The two integers after the version are not read; they give the cell.
    out << (r.proportional ? 500 : 300) << ' ' << maxX + 1 << ' ' << maxY + 1 << ' ' << total
        << ' ' << chars.size() << '\n';
    for (const OutChar& c : chars) {
        out << c.points.size();
        if (r.proportional) out << ' ' << c.width;
        for (const Point& p : c.points) out << ' ' << (p.draw ? 'd' : 'm') << ' ' << p.x << ' ' << p.y;
        out << '\n';
    }
    std::string tmp = path + ".tmp";
    FILE* f = fopen(tmp.c_str(), "w");
    if (f == nullptr) {
        fprintf(stderr, "vgstkconv: cannot write %s\n", tmp.c_str());
        return false;
    }
    std::string text = out.str();
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = fclose(f) == 0 && ok;
    if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
        fprintf(stderr, "vgstkconv: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

int makeAll(const std::string& jhfDir, const std::string& outDir) {
    for (const Recipe& r : recipes) {
        std::vector<Glyph> glyphs;
        if (!readJhf(jhfDir + "/" + r.source + ".jhf", &glyphs)) return 1;
        if (!writeFont(outDir + "/" + r.name + ".stk", r, makeFont(r, glyphs))) return 1;
    }
    return 0;
}

/*
 * writeAck --
 *     Copies the acknowledgement of the glyph data from the package's
 *     copyright file: the paragraph of its licence for the jhf files.
 */
int writeAck(const std::string& copyright, const std::string& outPath) {
    std::ifstream in(copyright);
    if (!in) {
        fprintf(stderr, "vgstkconv: cannot open %s\n", copyright.c_str());
        return 1;
    }
    std::string line, text;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind("Files:", 0) == 0) inside = line.find(".jhf") != std::string::npos;
        else if (inside && line.empty()) inside = false;
        if (inside) text += line + "\n";
    }
    if (text.find("Hershey") == std::string::npos) {
        fprintf(stderr, "vgstkconv: no acknowledgement in %s\n", copyright.c_str());
        return 1;
    }
    std::ofstream out(outPath);
    out << "The stroke fonts (*.stk) beside this file were converted from the Hershey\n"
           "fonts of the Debian package hershey-fonts-data, whose licence says:\n\n"
        << text;
    return out.good() ? 0 : 1;
}

int check(int argc, char** argv) {
    int status = 0;
    for (int i = 2; i < argc; i++) {
        qxExTry(qxExAll, [&] {
            vgStkFontRec* font = vgStkReadFile(argv[i]);
            printf("%s: version %d, %d characters\n", argv[i], font->hasWidths ? 500 : 300,
                   font->count);
            vgStkDestroyFont(font);
        }, [&] {
            for (qxErr* e = qxExErrV; e != nullptr; e = e->next)
                fprintf(stderr, "vgstkconv: %s\n", e->text);
            qxExDispose();
            status = 1;
        });
    }
    return status;
}

const qxUsageOption vgstkconvOptions[] = {
    {"--all JHFDIR OUTDIR", "writes the thirteen font files"},
    {"--ack COPYRIGHT FILE", "writes the glyph data's acknowledgement"},
    {"--check", "reads the fonts named after it, prints version and count"},
    {nullptr, nullptr},
};
const qxUsage vgstkconvUsage = {"vgstkconv",
                                "--all JHFDIR OUTDIR\n--ack COPYRIGHT FILE\n--check FILE...",
                                vgstkconvOptions, nullptr};

}  // namespace

int main(int argc, char** argv) {
    qxUsageCheck(&vgstkconvUsage, argc, argv, qxUsageClosed, 2);
    if (argc == 4 && strcmp(argv[1], "--all") == 0) return makeAll(argv[2], argv[3]);
    if (argc == 4 && strcmp(argv[1], "--ack") == 0) return writeAck(argv[2], argv[3]);
    if (argc >= 3 && strcmp(argv[1], "--check") == 0) return check(argc, argv);
    qxUsageRefuse(&vgstkconvUsage, nullptr, 2);
}
