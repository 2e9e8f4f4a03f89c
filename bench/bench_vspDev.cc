// bench_vspDev.cc -- device descriptions: reading a generated 100,000-line
// description with vsp_dv_read_info against a plain fgets/strtok/strtod
// loop parsing the same lines into a struct; writing the pen plotter's
// description 10,000 times with vsp_dv_print_info against fprintf of the
// same fields (checked once to write the same text).
//
// Why the peers are these: a C programmer parses such key-value lines with
// fgets, strtok and strtod into a struct and writes them back with fprintf:
// the C library's own tools, with no checking beyond what the format needs.

#include "qxBench.h"

#include "vsSearch.h"
#include "vspDevFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

// Lines in the generated description; it is also the item count that each read iteration reports.
const int kLines = 100000;

// Runs its body only once. ReadOurs and checkSameText call it before any vsp_dv_ call, while the
// peer's reader needs none of it.
void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    qxBenchStart("bench_vspDev");
    vsSetexedir((qxBenchExeDir() + "/bench_vspDev").c_str());
    vsp_wrd_open();
}

// Numbers, rects, maps, handshake, capability and text lines in turn.
const std::string& description() {
    static std::string text;
    if (!text.empty()) return text;
    // The fixed seed makes the text identical on every run. It is built on first use and kept in
    // the static string.
    std::mt19937 rng(74);
    std::uniform_real_distribution<double> num(-5000, 5000);
    char line[256];
    for (int i = 0; i < kLines; i++) {
        // Each line kind takes one of eight slots in turn, so each appears 12,500 times. For
        // example, i = 7 gives DOTSPERMMX 1 + 7 / 3.0 = 3.3333, since i % 40 is an int divided by
        // a double.
        switch (i % 8) {
        case 0: snprintf(line, sizeof line, "PENWIDTH %.6f\n", num(rng) / 1000); break;
        case 1: snprintf(line, sizeof line, "NUMBER1 %d\n", int(num(rng))); break;
        case 2:
            snprintf(line, sizeof line, "TILEPAPER %.3f %.3f %.3f %.3f\n", num(rng), num(rng),
                     num(rng), num(rng));
            break;
        // Its last range, 12-31 => 5, is what both readers' final checks expect in map2[12].
        case 3: snprintf(line, sizeof line, "MAP2 0-7 => %d,8 => 2,12-31 => 5\n", i % 97); break;
        case 4: snprintf(line, sizeof line, "HANDSHAKE XONXOFF ENQACK RTSCTS\n"); break;
        case 5: snprintf(line, sizeof line, "CAPABILITY ARC NOARC\n"); break;
        case 6: snprintf(line, sizeof line, "STRING1 a device text of line %d\n", i); break;
        default: snprintf(line, sizeof line, "DOTSPERMMX %.4f\n", 1 + i % 40 / 3.0); break;
        }
        text += line;
    }
    return text;
}

void ReadOurs(benchmark::State& state) {
    setUp();
    const std::string& text = description();
    // One record is reused across iterations and freed only after the final check.
    vspDevInfo* dev = static_cast<vspDevInfo*>(malloc(sizeof(vspDevInfo)));
    for (auto _ : state) {
        // fmemopen reads straight from the cached string, so no disk is involved. The cast is
        // needed only because fmemopen takes a char pointer, and "r" mode never writes through it.
        FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
        vsp_dv_read_info(dev, f);
        fclose(f);
        benchmark::DoNotOptimize(dev->devInt1);
    }
    // Checks only the record left by the last iteration, and aborts rather than reporting a wrong
    // result.
    if (dev->map2[12] != 5 || dev->handshakes != 7) abort();
    free(dev);
    state.SetItemsProcessed(state.iterations() * kLines);
}

// The peer's record of the same fields.
struct PeerDev {
    // Holds only the fields that the generated description sets, sized like their counterparts so
    // both readers can be checked the same way.
    double penWidth, dotsPerMmX;
    int32_t devInt1;
    double tile[4];
    int32_t map2[32];
    uint32_t handshakes;
    int32_t handshake;
    int32_t caps[12][2];
    char devStr1[50];
};

const char* const peerKeys[] = {"PENWIDTH", "NUMBER1", "TILEPAPER", "MAP2",
                                "HANDSHAKE", "CAPABILITY", "STRING1", "DOTSPERMMX"};
const char* const peerHandshakes[] = {"XONXOFF", "ENQACK", "RTSCTS", "DTRDSR", "POLLED"};
const char* const peerCaps[] = {"ARC", "NOARC"};

void peerRead(PeerDev* d, FILE* f) {
    // Zeroes the record on every call, then marks all 32 map places as -1 (unset), so one
    // iteration starts from the same state as the previous one.
    memset(d, 0, sizeof *d);
    for (int32_t& m : d->map2) m = -1;
    char line[256];
    while (fgets(line, sizeof line, f) != nullptr) {
        char* key = strtok(line, " \n\t");
        if (key == nullptr) continue;
        int k = 0;
        while (k < 8 && strcmp(key, peerKeys[k]) != 0) k++;
        char* w;
        switch (k) {
        case 0: d->penWidth = strtod(strtok(nullptr, " \n\t"), nullptr); break;
        case 1: d->devInt1 = int32_t(strtod(strtok(nullptr, " \n\t"), nullptr)); break;
        case 2:
            for (double& v : d->tile) v = strtod(strtok(nullptr, " \n\t"), nullptr);
            break;
        case 3:
            // The remaining text is split at commas, and each piece is "a => v" or "a-b => v";
            // strtol skips the leading space. For " 12-31 => 5\n", a = 12, end stops at '-', b =
            // 31, v = 5, so places 12 to 31 become 5. The bound of 32 keeps writes inside map2.
            while ((w = strtok(nullptr, ",")) != nullptr) {
                char* end;
                long a = strtol(w, &end, 10), b = a;
                if (*end == '-') b = strtol(end + 1, &end, 10);
                long v = strtol(strstr(end, "=>") + 2, nullptr, 10);
                for (long i = a; i <= b && i < 32; i++) d->map2[i] = int32_t(v);
            }
            break;
        case 4:
            // Every listed handshake sets its bit in handshakes, and the first word alone sets
            // handshake. XONXOFF ENQACK RTSCTS gives 1|2|4 = 7, with handshake = 1.
            d->handshakes = 0;
            for (int t = 0; (w = strtok(nullptr, " \n\t")) != nullptr; t++) {
                for (int h = 0; h < 5; h++) {
                    if (strcmp(w, peerHandshakes[h]) == 0) {
                        d->handshakes |= 1u << h;
                        if (t == 0) d->handshake = 1 << h;
                    }
                }
            }
            break;
        case 5:
            // Up to two words are stored in row 0 as their index plus one (ARC is 1, NOARC is 2).
            // Each such line overwrites the previous one.
            for (int t = 0; (w = strtok(nullptr, " \n\t")) != nullptr && t < 2; t++) {
                for (int c = 0; c < 2; c++) {
                    if (strcmp(w, peerCaps[c]) == 0) d->caps[0][t] = c + 1;
                }
            }
            break;
        case 6:
            // Takes the rest of the line, spaces included; snprintf truncates it to 49 characters
            // plus the terminator.
            w = strtok(nullptr, "\n");
            if (w != nullptr) snprintf(d->devStr1, sizeof d->devStr1, "%s", w);
            break;
        case 7: d->dotsPerMmX = strtod(strtok(nullptr, " \n\t"), nullptr); break;
        default: break;
        }
    }
}

void ReadPeer(benchmark::State& state) {
    const std::string& text = description();
    PeerDev dev;
    for (auto _ : state) {
        FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
        peerRead(&dev, f);
        fclose(f);
        benchmark::DoNotOptimize(dev.devInt1);
    }
    if (dev.map2[12] != 5 || dev.handshakes != 7) abort();
    state.SetItemsProcessed(state.iterations() * kLines);
}

/*
 * Writing the pen plotter.
 */
const int kPrints = 10000;

// Reads the description from devdes beside the executable on the first call, aborts if the file is
// absent, and returns the same static record afterwards.
vspDevInfo* penplot() {
    static vspDevInfo dev;
    static bool read = false;
    if (!read) {
        read = true;
        FILE* f = fopen((qxBenchExeDir() + "/devdes/penplot.des").c_str(), "r");
        if (f == nullptr) abort();
        vsp_dv_read_info(&dev, f);
        fclose(f);
    }
    return &dev;
}

// The same lines from the record with fprintf and fixed keywords.
void peerPrint(const vspDevInfo* d, FILE* f, const char* const* dev, const char* const* bools,
               const char* const* caps) {
    // Writes the fields in the same order and format as vsp_dv_print_info, which checkSameText
    // verifies. dev, bools and caps are word arrays indexed by the record's constants.
    fprintf(f, "DEVICE %s\nTYPE %s\n", dev[d->device], "VECTOR");
    fputs("HANDSHAKE ", f);
    static const char* const hs[] = {"XONXOFF", "ENQACK", "RTSCTS", "DTRDSR", "POLLED"};
    // The handshake whose bit equals d->handshake is written first, then every other set bit. If
    // no bit matches, XONXOFF counts as primary.
    int primary = 0;
    for (int b = 0; b < 5; b++) {
        if (d->handshake == 1 << b) primary = b;
    }
    fprintf(f, "%s ", hs[primary]);
    for (int b = 0; b < 5; b++) {
        if ((d->handshakes & (1u << b)) && b != primary) fprintf(f, "%s ", hs[b]);
    }
    fputs("\nPLATFORMS ", f);
    static const char* const pl[] = {"BIGENDIAN", "WIDEWORD", "LITTLEENDIAN"};
    // Platform bits in printing order, so BIGENDIAN (1) is written before WIDEWORD (4) and
    // LITTLEENDIAN (2).
    static const unsigned bits[] = {1, 4, 2};
    for (int i = 0; i < 3; i++) {
        if (d->platforms & bits[i]) fprintf(f, "%s ", pl[i]);
    }
    fputc('\n', f);
    std::string list;
    // i = -1 writes the default font first, and the loop then skips its index. Before appending a
    // name, the pending list is flushed as a FONTS line once its length exceeds 72 minus the
    // name's length.
    for (int i = -1; i < vspLastFontIndex; i++) {
        if (i == vspDefFontIndex) continue;
        const char* name = d->fonts[i < 0 ? vspDefFontIndex : i];
        if (!list.empty() && long(list.size()) > 78 - long(5 + strlen(name) + 1)) {
            fprintf(f, "FONTS %s\n", list.c_str());
            list.clear();
        }
        if (i >= 0) list += " ";
        list += name;
    }
    fprintf(f, "FONTS %s\n", list.c_str());
    fprintf(f, "NUMBER3 %d\nNUMBER1 %d\nNUMBER2 %d\n", d->devInt3, d->devInt1, d->devInt2);
    fprintf(f, "PENWIDTH %f\nREAL2 %f\nFACTORX %f\nFACTORY %f\n", d->penWidth, d->devDouble2,
            d->factorX, d->factorY);
    fprintf(f, "DOTSPERINCHX %f\nDOTSPERINCHY %f\nDOTSPERMMX %f\nDOTSPERMMY %f\n", d->dotsPerInchX,
            d->dotsPerInchY, d->dotsPerMmX, d->dotsPerMmY);
    fprintf(f, "SWITCH1 %s\nSWITCH2 %s\nMETRIC %s\nFEEDSHEETS %s\nFEEDABLE %s\n", bools[d->devFlag1],
            bools[d->devFlag2], bools[d->metric], bools[d->feedSheets], bools[d->feedable]);
    // Papers are visited starting at the default index and wrap modulo VSP_PAPERS; slots with an
    // empty name are left out.
    for (int i = 0; i < VSP_PAPERS; i++) {
        int p = (vspDefPaperIndex + i) % VSP_PAPERS;
        const vspDevPaper& s = d->papers[p];
        if (s.name[0] == '\0') continue;
        fprintf(f, "PAPER %s\nAREA %f %f %f %f\nSHEET %f %f %f %f\n", s.name, s.area.x0, s.area.y0,
                s.area.x1, s.area.y1, s.sheet.x0, s.sheet.y0, s.sheet.x1, s.sheet.y1);
    }
    fprintf(f, "CUSTOMMIN %f %f %f %f\nCUSTOMMAX %f %f %f %f\n", d->customMin.x0, d->customMin.y0,
            d->customMin.x1, d->customMin.y1, d->customMax.x0, d->customMax.y0, d->customMax.x1,
            d->customMax.y1);
    // Rows whose first capability is zero are unused. Each written row ends with a space before
    // its newline.
    for (const auto& g : d->caps) {
        if (g[0] == 0) continue;
        fprintf(f, "CAPABILITY %s ", caps[g[0]]);
        if (g[1] != 0) fprintf(f, "%s ", caps[g[1]]);
        fputc('\n', f);
    }
    const struct {
        const char* key;
        const int32_t* map;
        int places;
    } maps[] = {{"MAP1", d->map1, VSP_MAP1}, {"MAP2", d->map2, VSP_MAP2}};
    for (const auto& m : maps) {
        std::string line = std::string(m.key) + " ";
        char entry[64];
        // Collapses runs of equal values into ranges and skips -1 places. The generated MAP2, for
        // example, becomes "0-7 => v,8 => 2,12-31 => 5,".
        for (int i = 0; i < m.places;) {
            if (m.map[i] == -1) {
                i++;
                continue;
            }
            int j = i;
            while (j + 1 < m.places && m.map[j + 1] == m.map[i]) j++;
            if (i == j) {
                snprintf(entry, sizeof entry, "%d => %d,", i, m.map[i]);
            } else {
                snprintf(entry, sizeof entry, "%d-%d => %d,", i, j, m.map[i]);
            }
            line += entry;
            i = j + 1;
        }
        // Printing one character less drops the trailing comma. For a map with no set places it
        // drops the space after the key instead.
        fprintf(f, "%.*s\n", int(line.size() - 1), line.c_str());
    }
    // The argument strings follow their keywords directly, with no separating space.
    fprintf(f, "PLACER%s\nTRANSER%s\n", d->placerArgs, d->transerArgs);
    fprintf(f, "STRING1 %s\nSTRING2 %s\nNUMBER4 %d\nLINEWIDTH %f\n", d->devStr1, d->devStr2,
            d->devInt4, d->lineWidth);
    fprintf(f, "INIT %s\nTERM %s\nPORT %s\nOUTDIR %s\n", d->initStr, d->termStr, d->port, d->outDir);
    fprintf(f, "PROJECTDIR %s\nSWITCH3 %s\nNUMBER5 %d\nSTRING3 %s\n", bools[d->useProjectDir],
            bools[d->devFlag3], d->devInt5, d->devStr3);
    fprintf(f, "TILEPAPER %f %f %f %f\nOVERSCORE %f\n", d->tilePaper.x0, d->tilePaper.y0,
            d->tilePaper.x1, d->tilePaper.y1, vsp_overscore_dist);
}

// The peer's word arrays, by constant.
struct PeerWords {
    const char* dev[64] = {};
    const char* bools[2] = {};
    const char* caps[24] = {};
    // Indexing by each word's constant lets peerPrint look words up by subscript instead of
    // searching.
    PeerWords() {
        for (int i = 0; i < vspDevWordsSz; i++) dev[vspDevWords[i].constant] = vspDevWords[i].word;
        for (int i = 0; i < vspBoolWordsSz; i++) bools[vspBoolWords[i].constant] = vspBoolWords[i].word;
        for (int i = 0; i < vspCapWordsSz; i++) caps[vspCapWords[i].constant] = vspCapWords[i].word;
    }
};

std::string printedBy(void (*print)(const vspDevInfo*, FILE*)) {
    char* buf = nullptr;
    size_t len = 0;
    // open_memstream grows buf as text is written; buf and len are valid only after fclose, and
    // buf is then freed by the caller.
    FILE* f = open_memstream(&buf, &len);
    print(penplot(), f);
    fclose(f);
    std::string s(buf, len);
    free(buf);
    return s;
}

const PeerWords& peerWords() {
    // Built once, on the first call.
    static PeerWords w;
    return w;
}

void peerPrintOf(const vspDevInfo* d, FILE* f) {
    const PeerWords& w = peerWords();
    peerPrint(d, f, w.dev, w.bools, w.caps);
}

void ourPrintOf(const vspDevInfo* d, FILE* f) {
    vsp_dv_print_info(d, f);
}

// Both sides write the same text, or the comparison is void.
void checkSameText() {
    static bool checked = false;
    if (checked) return;
    // Only the first benchmark to run pays for the comparison. A mismatch aborts the whole run,
    // since timing two different outputs would be meaningless.
    checked = true;
    setUp();
    if (printedBy(ourPrintOf) != printedBy(peerPrintOf)) {
        fprintf(stderr, "bench_vspDev: the peer does not write the same text\n");
        abort();
    }
}

// The printer is a template argument, so each side's loop calls its printer directly.
template <void (*print)(const vspDevInfo*, FILE*)>
void printLoop(benchmark::State& state) {
    checkSameText();
    const vspDevInfo* dev = penplot();
    // Output goes to /dev/null so the time measures formatting and stdio, not storage. The
    // per-iteration fflush keeps each batch's writes inside its own timing.
    FILE* sink = fopen("/dev/null", "w");
    for (auto _ : state) {
        for (int i = 0; i < kPrints; i++) print(dev, sink);
        fflush(sink);
    }
    fclose(sink);
    state.SetItemsProcessed(state.iterations() * kPrints);
}

void PrintOurs(benchmark::State& state) {
    printLoop<ourPrintOf>(state);
}

void PrintPeer(benchmark::State& state) {
    printLoop<peerPrintOf>(state);
}

}  // namespace

QX_BENCH_PAIR("vsp_dv_read_info 100,000 lines", ReadOurs, ReadPeer);
QX_BENCH_PAIR("vsp_dv_print_info pen plotter 10,000 times", PrintOurs, PrintPeer);
