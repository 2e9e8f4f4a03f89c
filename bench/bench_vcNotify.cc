// bench_vcNotify.cc -- a pass of a notification list: 100 native callees
// against a loop over std::vector<std::function>, and 100 script callees
// against the same calls from C into Lua 5.4.
//
// Why the peers are these: a C++ programmer keeps a list of callbacks as a
// std::vector of std::function and calls each in a loop; a C program
// calling 100 Lua functions keeps them in a table and calls each with
// lua_rawgeti and lua_call through the documented C API, as an embedding
// program does.

#include "qxBench.h"
#include "vscmBench.h"

#include "vcNotify.h"

#include "vscmGc.h"
#include "vscmInit.h"
#include "vscmParse.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include "qxType.h"

#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>
#include <lua5.4/lualib.h>

#include <functional>
#include <vector>

namespace {

const int kCallees = 100;

qxWord total;

void addUp(qxWord data, qxWord v1, qxWord, qxWord) {
    total += data + v1;
}

/*
 * Native callees: each adds its data word and the argument to a total.
 */
void nativeOurs(benchmark::State& state) {
    vcNotify* list = vcNotifyCreate();
    for (int i = 0; i < kCallees; i++) vcNotifyAdd(list, addUp, i);
    qxWord arg = 3;
    for (auto _ : state) {
        vcNotifyCall1(list, qxIntVT, &arg);
        benchmark::DoNotOptimize(total);
    }
    vcNotifyDestroy(list);
}

void nativePeer(benchmark::State& state) {
    std::vector<std::function<void(qxWord)>> list;
    for (int i = 0; i < kCallees; i++) list.emplace_back([i](qxWord v) { total += i + v; });
    qxWord arg = 3;
    for (auto _ : state) {
        for (auto& fn : list) fn(arg);
        benchmark::DoNotOptimize(total);
    }
}

QX_BENCH_PAIR("notify_native", nativeOurs, nativePeer);

/*
 * Script callees: each is a procedure of one parameter that returns it;
 * the list passes an integer.
 */
void scriptOurs(benchmark::State& state) {
    vscmBenchStart();
    vcNotify* list = vcNotifyCreate();
    vscmParseLine("function callee(x) x;", nullptr);
    vscmSexp proc = vscmSymbolValue(vscmStringToSymbol("callee"));
    for (int i = 0; i < kCallees; i++) vcNotifyAddKestrel(list, proc);
    qxWord arg = 3;
    for (auto _ : state) {
        vcNotifyCall1(list, qxIntVT, &arg);
    }
    vcNotifyDestroy(list);
}

void scriptPeer(benchmark::State& state) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_newtable(L);
    for (int i = 1; i <= kCallees; i++) {
        luaL_dostring(L, "return function (x) return x end");
        lua_rawseti(L, -2, i);
    }
    int table = lua_gettop(L);
    for (auto _ : state) {
        for (int i = 1; i <= kCallees; i++) {
            lua_rawgeti(L, table, i);
            lua_pushinteger(L, 3);
            lua_call(L, 1, 0);
        }
    }
    lua_close(L);
}

QX_BENCH_PAIR("notify_script", scriptOurs, scriptPeer);

}  // namespace
