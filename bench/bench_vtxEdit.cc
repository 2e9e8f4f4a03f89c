// bench_vtxEdit.cc -- 100,000 random edits (insert a character, delete
// one, split a line, join two) at random places of a 10,000-line file,
// then every edit undone, the text compared with the file: the editor's
// public operations (an editor without a window) against vim in Ex mode
// running the same edits from a generated script followed by
// "normal! 100000u", and a std::vector<std::string> baseline that keeps
// each changed line's old text.
//
// The edit list is made once against the baseline's model, so every place
// is valid for every side.  The editor reaches each place with vtxMove,
// which its undo takes back too: it undoes until its ring is empty.

#include "qxBench.h"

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
#include <sys/wait.h>
#include <unistd.h>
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

// vim: the same edits from a script, then 100,000 undos and the write.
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
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        execlp("vim", "vim", "-es", "-u", "NONE", "-i", "NONE", "-n", inPath.c_str(), "-S",
               script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::ifstream in(out, std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    std::string text = got.str();
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && text == original;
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

void BM_vim_ours(benchmark::State& s) { timed(s, editorSide, "editor"); }
void BM_base_ours(benchmark::State& s) { timed(s, editorSide, "editor"); }
void BM_base_peer(benchmark::State& s) { timed(s, baselineSide, "baseline"); }

void BM_vim_peer(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        double seconds = 0;
        if (!vimSide(&seconds)) state.SkipWithError("vim: the text differs after the undos");
        state.SetIterationTime(seconds);
    }
}

}  // namespace

#define VTX_BENCH(name, fn) \
    BENCHMARK(fn)->Name(name)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)

VTX_BENCH("vtxEdit100k-vim/ours", BM_vim_ours);
VTX_BENCH("vtxEdit100k-vim/peer", BM_vim_peer);
VTX_BENCH("vtxEdit100k-baseline/ours", BM_base_ours);
VTX_BENCH("vtxEdit100k-baseline/peer", BM_base_peer);
