// bench_vscmData.cc -- list churn and string building with the list and
// string builtins, run by the recursive evaluator on trees of cells shaped
// as the parser builds them, against the same programs in Lua 5.4 (the
// peer, in this process) and TinyScheme (a child process).
//
//     list:   l := nil; for 100,000 i: l = cons(i, l); length(reverse(l))
//     string: 50 times: a 1,000-byte piece by 100 string_append calls,
//             1,000 pieces gathered in a list and joined once by
//             apply(string_append), its length added to a total
//
// Our side and Lua run in this process, each program parsed or compiled
// once and run on a warm heap; TinyScheme's start-up (about a millisecond)
// counts against it.  "NAME/ours-untuned" is our side with
// the collector's free-list tuning held off (a latitude no heap reaches):
// the difference is the price of freeing and re-allocating blocks
// between evaluations.  All sides are timed in real time.
//
// Why the peers are these: a program embedding Lua compiles a chunk once
// with luaL_loadstring and runs it with lua_call, and a Lua programmer
// conses with two-element tables and joins strings with table.concat of
// collected pieces, the idioms of its manual; TinyScheme is run as its
// users run it, a script file given to the interpreter.

#include "qxBench.h"
#include "qxBenchTrees.h"

#include "vscmCell.h"
#include "vscmEval.h"
#include "vscmGc.h"
#include "vscmHeap.h"
#include "vscmList.h"
#include "vscmMath.h"
#include "vscmPrim.h"
#include "vscmStr.h"
#include "vscmSym.h"
#include "vscmVector.h"

#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>
#include <lua5.4/lualib.h>

#include "qxStrBuf.h"
#include "qxType.h"

#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// (while (lt i n) body (= i (add i 1))) after (:= i 0), i the variable named.
vscmSexp countTo(const char* var, double n, vscmSexp body) {
    vscmSexp i = S(var);
    return V({K(vscmPrimSequence), V({K(vscmPrimDefine), i, N(0)}),
              V({K(vscmPrimWhile), V({K(vscmPrimLt), i, N(n)}), body,
                 V({K(vscmPrimAssign), i, V({K(vscmPrimAdd), i, N(1)})})})});
}

vscmSexp listProgram() {
    return V({K(vscmPrimSequence), V({K(vscmPrimDefine), S("l"), nullptr}),
              countTo("i", 100000, V({K(vscmPrimAssign), S("l"), V({S("cons"), S("i"), S("l")})})),
              V({S("length"), V({S("reverse"), S("l")})})});
}

vscmSexp stringProgram() {
    vscmSexp empty = vscm_TypespecMake(qxStringConstVT, reinterpret_cast<qxWord>(qxStrCpy("")));
    vscmSexp ten = vscm_TypespecMake(qxStringConstVT, reinterpret_cast<qxWord>(qxStrCpy("0123456789")));
    vscmSexp round =
        V({K(vscmPrimSequence), V({K(vscmPrimDefine), S("piece"), empty}),
           countTo("i", 100, V({K(vscmPrimAssign), S("piece"), V({S("string_append"), S("piece"), ten})})),
           V({K(vscmPrimDefine), S("pieces"), nullptr}),
           countTo("i", 1000, V({K(vscmPrimAssign), S("pieces"), V({S("cons"), S("piece"), S("pieces")})})),
           V({K(vscmPrimAssign), S("total"),
              V({K(vscmPrimAdd), S("total"),
                 V({S("string_length"), V({K(vscmPrimApply), S("string_append"), S("pieces")})})})})});
    return V({K(vscmPrimSequence), V({K(vscmPrimDefine), S("total"), N(0)}), countTo("r", 50, round), S("total")});
}

void start(bool tuned) {
    vscmCoreInit();
    vscmGcInit();
    vscmEvalInit();
    vscmSymInit();
    vscmMathInit();
    vscmStrInit();
    vscmListInit();
    vscmVectorInit();
    vscmMemEndStatic();
    vscmGcAlwaysV = 0;
    if (!tuned) vscmLattitudeMinV = 1 << 30;
}

// The tuning as it was before the first run: an untuned run puts it back,
// so that the runs after it (in any order) are tuned again.
const int kLatitudeMin = vscmLattitudeMinV;

void runOurs(benchmark::State& state, vscmSexp (*program)(), double expected, bool tuned) {
    start(tuned);
    vscmSexp tree = program();
    vscmGcGuard guard(&tree);
    double result = 0;
    for (auto _ : state) {
        vscmSexp v = vscmEval(tree, nullptr);
        result = v->a.num;
    }
    if (result != expected) state.SkipWithError("wrong result");
    vscmTerminate();
    vscmLattitudeMinV = kLatitudeMin;
}

const char* const luaList =
    "local l = nil\n"
    "for i = 0, 99999 do l = {i, l} end\n"
    "local r = nil\n"
    "while l do r = {l[1], r}; l = l[2] end\n"
    "local n = 0\n"
    "while r do n = n + 1; r = r[2] end\n"
    "return n\n";

const char* const luaString =
    "local total = 0\n"
    "for r = 1, 50 do\n"
    "  local piece = ''\n"
    "  for i = 1, 100 do piece = piece .. '0123456789' end\n"
    "  local pieces = {}\n"
    "  for i = 1, 1000 do pieces[#pieces + 1] = piece end\n"
    "  total = total + #table.concat(pieces)\n"
    "end\n"
    "return total\n";

const char* const schemeList =
    "(define (build i l) (if (< i 100000) (build (+ i 1) (cons i l)) l))\n"
    "(display (length (reverse (build 0 '()))))\n";

const char* const schemeString =
    "(define (repeat n s piece) (if (> n 0) (repeat (- n 1) (string-append s piece) piece) s))\n"
    "(define (gather n piece l) (if (> n 0) (gather (- n 1) piece (cons piece l)) l))\n"
    "(define (rounds r total)\n"
    "  (if (> r 0)\n"
    "      (rounds (- r 1) (+ total (string-length (apply string-append\n"
    "                                 (gather 1000 (repeat 100 \"\" \"0123456789\") '())))))\n"
    "      total))\n"
    "(display (rounds 50 0))\n";

// Runs a program as a child, its output discarded; false when it fails.
bool child(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The Lua peer as a program embedding Lua runs a script again and again:
// one state, the chunk compiled once, a lua_call per run, as ours
// evaluates a tree parsed once in a heap that stays up.
void runLua(benchmark::State& state, const char* program, lua_Integer expected) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_loadstring(L, program) != LUA_OK) {
        state.SkipWithError("the Lua program does not compile");
        lua_close(L);
        return;
    }
    lua_Integer result = 0;
    for (auto _ : state) {
        lua_pushvalue(L, -1);
        lua_call(L, 0, 1);
        result = lua_tointeger(L, -1);
        lua_pop(L, 1);
    }
    if (result != expected) state.SkipWithError("wrong result");
    lua_close(L);
}

void runScheme(benchmark::State& state, const char* program) {
    char path[] = "/tmp/bench_vscmDataXXXXXX";
    int fd = mkstemp(path);
    if (fd < 0 || write(fd, program, strlen(program)) < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    close(fd);
    for (auto _ : state) {
        if (!child({"tinyscheme", path})) {
            state.SkipWithError("tinyscheme failed or is missing");
            break;
        }
    }
    unlink(path);
}

void BM_listOurs(benchmark::State& state) {
    runOurs(state, listProgram, 100000, true);
}
void BM_listUntuned(benchmark::State& state) {
    runOurs(state, listProgram, 100000, false);
}
void BM_listLua(benchmark::State& state) {
    runLua(state, luaList, 100000);
}
void BM_listScheme(benchmark::State& state) {
    runScheme(state, schemeList);
}
void BM_stringOurs(benchmark::State& state) {
    runOurs(state, stringProgram, 50000000, true);
}
void BM_stringUntuned(benchmark::State& state) {
    runOurs(state, stringProgram, 50000000, false);
}
void BM_stringLua(benchmark::State& state) {
    runLua(state, luaString, 50000000);
}
void BM_stringScheme(benchmark::State& state) {
    runScheme(state, schemeString);
}

}  // namespace

BENCHMARK(BM_listOurs)->Name("ListChurn/ours")->UseRealTime();
BENCHMARK(BM_listLua)->Name("ListChurn/peer")->UseRealTime();
BENCHMARK(BM_listUntuned)->Name("ListChurn/ours-untuned")->UseRealTime();
BENCHMARK(BM_listScheme)->Name("ListChurn/tinyscheme")->UseRealTime();
BENCHMARK(BM_stringOurs)->Name("StringBuild/ours")->UseRealTime();
BENCHMARK(BM_stringLua)->Name("StringBuild/peer")->UseRealTime();
BENCHMARK(BM_stringUntuned)->Name("StringBuild/ours-untuned")->UseRealTime();
BENCHMARK(BM_stringScheme)->Name("StringBuild/tinyscheme")->UseRealTime();
