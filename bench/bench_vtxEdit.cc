// bench_vtxEdit.cc -- 100,000 random edits (insert a character, delete
// one, split a line, join two) at random places of a 10,000-line file,
// then every edit undone and the text written back.
//
// Against vim, both sides are a whole program run on a generated script
// of the same commands, timed from start to exit, the written file
// compared with the original:
//   ours: zbtest -nostate on a Kestrelang script that opens the file in an
//     editor window (the editor reports to its window's status line; the
//     edits run as the script loads, before the window is first drawn,
//     as vim -es draws no screen), moves to each place and edits with the
//     editor's script methods, undoes every command, writes the file with
//     vtx.Writeto and closes the window, which ends the program.  Our
//     editor counts each move as a command of its own, so taking
//     everything back is twice as many undos as edits.
//   vim: vim -es -u NONE -i NONE -n on an Ex script: cursor() and
//     "normal!" per edit, "join!" for a join, "normal! 100000u", "w!".
//     Ex mode without a vimrc, viminfo or swap file is how vim is run
//     for a batch edit.
// Both scripts are straight lists of commands, the shape a program that
// drives an editor writes; neither side shows a window.  The benchmark
// runs on an X server of its own, as our program opens the display at
// start.
//
// Against a std::vector<std::string> baseline that keeps each changed
// line's old text, the editor runs in this process through its public
// operations (the engine alone, no script layer): it reaches each place
// with vtxMove, which its undo takes back too, and undoes until its ring
// is empty.
//
// The edit list is made once against the baseline's model, so every place
// is valid for every side.

#include "qxBench.h"
#include "vcBenchProc.h"
#include "vgBenchX.h"

#include "vtxBuf.h"
#include "vtxCmd.h"
#include "vtxLine.h"
#include "vtxPub.h"
#include "vtxUndo.h"

#include "qxErrReport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const int kLines = 10000;
const int kEdits = 100000;

enum Kind { Insert, Delete, Split, Join };
struct Edit {
    Kind kind;
    int line;   // 1-based
    int col;    // 0-based
    int len;    // the line's length before the edit
};

std::string root, inPath, original;
std::vector<Edit> edits;

// The file and the edit list, made once.
void prepare() {
    if (!root.empty()) return;
    const char* tmp = getenv("TMPDIR");
    std::string tmpl = std::string(tmp != nullptr ? tmp : "/tmp") + "/benchvtxeditXXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) abort();
    root = tmpl;
    atexit([] {
        std::error_code ec;
        fs::remove_all(root, ec);
    });
    std::vector<std::string> lines;
    unsigned seed = 49;
    auto rnd = [&](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int i = 0; i < kLines; i++) {
        std::string l;
        int n = static_cast<int>(rnd(60));
        for (int c = 0; c < n; c++) l += static_cast<char>('a' + rnd(26));
        lines.push_back(l);
    }
    for (size_t i = 0; i < lines.size(); i++) original += lines[i] + (i + 1 < lines.size() ? "\n" : "");
    inPath = root + "/in.txt";
    std::ofstream(inPath, std::ios::binary) << original;
    for (int i = 0; i < kEdits; i++) {
        int line = static_cast<int>(rnd(static_cast<unsigned>(lines.size())));
        std::string& l = lines[static_cast<size_t>(line)];
        int len = static_cast<int>(l.size());
        Kind kind = static_cast<Kind>(rnd(4));
        if (kind == Delete && len == 0) kind = Insert;
        if (kind == Join && static_cast<size_t>(line) + 1 >= lines.size()) kind = Insert;
        int col = kind == Delete ? static_cast<int>(rnd(static_cast<unsigned>(len)))
                  : kind == Join ? len
                                 : static_cast<int>(rnd(static_cast<unsigned>(len) + 1));
        edits.push_back({kind, line + 1, col, len});
        switch (kind) {
        case Insert: l.insert(static_cast<size_t>(col), "x"); break;
        case Delete: l.erase(static_cast<size_t>(col), 1); break;
        case Split: {
            std::string rest = l.substr(static_cast<size_t>(col));
            l.resize(static_cast<size_t>(col));
            lines.insert(lines.begin() + line + 1, rest);
            break;
        }
        case Join:
            l += lines[static_cast<size_t>(line) + 1];
            lines.erase(lines.begin() + line + 1);
            break;
        }
    }
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (size_t i = 0; i < lines.size(); i++) s += lines[i] + (i + 1 < lines.size() ? "\n" : "");
    return s;
}

// The editor: the edits through the public operations, then undo until
// the ring is empty.
bool editorSide() {
    static bool quiet = [] {
        qxErrLogEnable(0);
        qxErrFileV = fopen("/dev/null", "w");
        return true;
    }();
    (void)quiet;
    vtx_UndoV = 40 * kEdits;
    vtx* e = vtx_BufCreate(inPath.c_str());
    for (const Edit& x : edits) {
        vtxMove(e, x.line, x.col);
        switch (x.kind) {
        case Insert: vtxInsertChar(e, 'x'); break;
        case Delete: vtxDeleteNextChar(e); break;
        case Split: vtxInsertChar(e, '\n'); break;
        case Join: vtxDeleteNextChar(e); break;
        }
    }
    while (vtx_UndoCount(e) > 0) vtx_CmdUndo(e);
    std::string text;
    for (vtxLine* l = e->first_line; l != nullptr; l = l->next) text += std::string(l->text) + (l->next ? "\n" : "");
    vtxDestroy(e);
    return text == original;
}

// The baseline: lines in a vector, each edit's old text kept for its undo.
bool baselineSide() {
    std::vector<std::string> lines;
    std::istringstream in(original);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    struct Undo {
        Kind kind;
        int line;
        std::string old;
    };
    std::vector<Undo> undo;
    undo.reserve(edits.size());
    for (const Edit& x : edits) {
        size_t i = static_cast<size_t>(x.line - 1);
        std::string& l = lines[i];
        undo.push_back({x.kind, x.line, l});
        switch (x.kind) {
        case Insert: l.insert(static_cast<size_t>(x.col), "x"); break;
        case Delete: l.erase(static_cast<size_t>(x.col), 1); break;
        case Split: {
            std::string rest = l.substr(static_cast<size_t>(x.col));
            l.resize(static_cast<size_t>(x.col));
            lines.insert(lines.begin() + static_cast<long>(i) + 1, rest);
            break;
        }
        case Join:
            undo.back().old += '\n' + lines[i + 1];
            l += lines[i + 1];
            lines.erase(lines.begin() + static_cast<long>(i) + 1);
            break;
        }
    }
    for (auto u = undo.rbegin(); u != undo.rend(); ++u) {
        size_t i = static_cast<size_t>(u->line - 1);
        if (u->kind == Split) {
            lines.erase(lines.begin() + static_cast<long>(i) + 1);
            lines[i] = u->old;
        } else if (u->kind == Join) {
            size_t nl = u->old.find('\n');
            lines[i] = u->old.substr(0, nl);
            lines.insert(lines.begin() + static_cast<long>(i) + 1, u->old.substr(nl + 1));
        } else {
            lines[i] = u->old;
        }
    }
    return joined(lines) == original;
}

// Runs a program to its end in the scratch folder and reads the file it
// wrote.  Results: whether it exited with 0 and wrote the original text;
// *seconds its whole run.
bool runWhole(const std::vector<std::string>& args, const std::string& out, double* seconds) {
    fs::remove(out);
    *seconds = vcBenchRunOnce(args, root);
    std::ifstream in(out, std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    std::string text = got.str();
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return *seconds >= 0 && text == original;
}

// vim: the same edits from an Ex script, then 100,000 undos and the write.
bool vimSide(double* seconds) {
    std::string script = root + "/edits.vim", out = root + "/vim.out";
    static bool written = false;
    if (!written) {
        std::ofstream s(script);
        s << "set undolevels=" << kEdits * 2 << " noautoindent nofixendofline\n";
        for (const Edit& x : edits) {
            bool append = x.col == x.len && x.len > 0;
            int c = append ? x.len : x.col + 1;
            switch (x.kind) {
            case Insert:
                s << "call cursor(" << x.line << "," << c << ")|exe \"normal! " << (append ? 'a' : 'i')
                  << "x\"\n";
                break;
            case Delete: s << "call cursor(" << x.line << "," << c << ")|normal! x\n"; break;
            case Split:
                s << "call cursor(" << x.line << "," << c << ")|exe \"normal! " << (append ? 'a' : 'i')
                  << "\\r\"\n";
                break;
            case Join: s << x.line << "join!\n"; break;
            }
        }
        s << "normal! " << kEdits << "u\n";
        s << "w! " << out << "\nq!\n";
        written = true;
    }
    return runWhole({"vim", "-es", "-u", "NONE", "-i", "NONE", "-n", inPath, "-S", script}, out, seconds);
}

// Ours: the same edits from a Kestrelang script run by the framework's
// program, every command undone, the text written.
bool scriptSide(double* seconds) {
    std::string script = root + "/edits.ks", out = root + "/ours.out";
    static bool written = false;
    if (!written) {
        std::ofstream s(script);
        // The ring must hold every edit's undo records; its size (in
        // units of 250 slots) is read as an editor is made and applies to
        // the editors made after it: a first, empty editor reads it.
        s << "qxPref.Setval (vtx.prefs, \"undo_size\", " << 40 * kEdits / 250 << ");\n"
          << "vtx.Create (\"\", FALSE);\n"
          << "ed := vtx.CreateWindow (\"" << inPath << "\", TRUE);\n";
        for (const Edit& x : edits) {
            s << "vtx.Move (ed, " << x.line << ", " << x.col << "); ";
            switch (x.kind) {
            case Insert: s << "vtx.InsertChar (ed, 120);\n"; break;
            case Delete: s << "vtx.DeleteNextChar (ed);\n"; break;
            case Split: s << "vtx.InsertChar (ed, 10);\n"; break;
            case Join: s << "vtx.DeleteNextChar (ed);\n"; break;
            }
        }
        s << "for (i := 0; i < " << 2 * kEdits << "; i += 1) vtx.Undo (ed);\n";
        s << "vtx.Writeto (ed, \"" << out << "\");\n";
        // The last window gone, the program ends.
        s << "vcWin.Destroy (vcRegion.Window (vtx.Region (ed)));\n";
        written = true;
    }
    return runWhole({vgBenchSelfDir() + "zbtest", "-nostate", script}, out, seconds);
}

template <class Fn>
void timed(benchmark::State& state, Fn fn, const char* name) {
    prepare();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        bool ok = fn();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!ok) state.SkipWithError((std::string(name) + ": the text differs after the undos").c_str());
    }
}

// A whole program per iteration: its run is the iteration's time.
void wholeRun(benchmark::State& state, bool (*side)(double*), const char* name) {
    prepare();
    for (auto _ : state) {
        double seconds = 0;
        if (!side(&seconds)) {
            state.SkipWithError((std::string(name) + ": failed, or the text differs after the undos").c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_vim_ours(benchmark::State& s) { wholeRun(s, scriptSide, "the script"); }
void BM_vim_peer(benchmark::State& s) { wholeRun(s, vimSide, "vim"); }
void BM_base_ours(benchmark::State& s) { timed(s, editorSide, "editor"); }
void BM_base_peer(benchmark::State& s) { timed(s, baselineSide, "baseline"); }

// The script side runs the framework's program, which opens the display:
// the benchmark runs on a server of its own.
struct OwnServer {
    OwnServer() { vgBenchOnOwnServer("bench_vtxEdit", vgBenchArgs()); }
} ownServer;

}  // namespace

#define VTX_BENCH(name, fn) \
    BENCHMARK(fn)->Name(name)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)

VTX_BENCH("vtxEdit100k-vim/ours", BM_vim_ours);
VTX_BENCH("vtxEdit100k-vim/peer", BM_vim_peer);
VTX_BENCH("vtxEdit100k-baseline/ours", BM_base_ours);
VTX_BENCH("vtxEdit100k-baseline/peer", BM_base_peer);
