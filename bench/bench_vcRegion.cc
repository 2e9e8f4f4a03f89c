// bench_vcRegion.cc -- a region's size asked through the operation
// "_Size" found by name: bound to a native callback against a direct C++
// call of that callback, and bound to a script procedure against Lua 5.4
// calling a Lua function by name from C.

#include "qxBench.h"

#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcZb.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmInit.h"
#include "vscmParse.h"
#include "vscmPkg.h"
#include "vscmPrim.h"

#include "vgSize.h"

#include "qxType.h"

#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>
#include <lua5.4/lualib.h>

namespace {

void startInterpreter() {
    static bool started;
    if (started) return;
    started = true;
    vscm_InitModules();
    vscmMemEndStatic();
    vscmGcAlwaysV = 0;
    vcFacInit();
    vgSizeInit();
    vcEventInit();
    vcRegionInit();
}

// The native size operation: (data, size, region, shell).
void nativeSize(qxWord* args) {
    vgSize* s = reinterpret_cast<vgSize*>(args[1]);
    vgSizeSet(s, 10, 10, 1, 1, 100, 100);
}

const vscmCallbackRec sizeRow = {nativeSize, "_Size", qxVoidVT, 4,
                                 {qxIntVT, vgSizeT, vcRegionVT, vcBrastileVT}};

vcRegion* regionOf(const char* facName) {
    vcFacility* fac = vcFacFind(facName);
    qxWord v = 0;
    return vcRegionCopy(vcRegionAlloc(facName, fac, &v, 0));
}

// Asks a region of the facility for its size, the facility made first
// with its "_Size" by bind.
template <class Bind>
void askSize(benchmark::State& state, const char* facName, Bind&& bind) {
    startInterpreter();
    if (vcFacFind(facName) == nullptr) bind(vcFacCreate(facName, qxIntVT));
    vcRegion* r = regionOf(facName);
    vgSize size{};
    for (auto _ : state) {
        vcRegionSize(r, &size);
        benchmark::DoNotOptimize(size.idealWidth);
    }
    vcRegionDestroy(r);
    vcRegionFree(r);
}

void nativeOurs(benchmark::State& state) {
    askSize(state, "benchNative",
            [](vcFacility* fac) { vscmRegisterCallback(vcFacEnv(fac), &sizeRow); });
}

void nativePeer(benchmark::State& state) {
    vgSize* size = vgSizeAlloc();
    qxWord args[4] = {0, reinterpret_cast<qxWord>(size), 0, 0};
    for (auto _ : state) {
        nativeSize(args);
        benchmark::DoNotOptimize(size->idealWidth);
    }
    vgSizeFree(size);
}

QX_BENCH_PAIR("region_size_native", nativeOurs, nativePeer);

void scriptOurs(benchmark::State& state) {
    askSize(state, "benchScript", [](vcFacility* fac) {
        vscmParseLine("function _Size(d, s, r, z) vgSize.Set (s, 10, 10, 1, 1, 100, 100);",
                      vcFacEnv(fac));
    });
}

void scriptPeer(benchmark::State& state) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_dostring(L, "fac = {} function fac._Size(d, s, r, z)"
                     " s.iw = 10 s.ih = 10 s.nw = 1 s.nh = 1 s.xw = 100 s.xh = 100 end");
    lua_getglobal(L, "fac");
    int fac = lua_gettop(L);
    lua_newtable(L);
    int size = lua_gettop(L);
    for (auto _ : state) {
        lua_getfield(L, fac, "_Size");
        lua_pushinteger(L, 0);
        lua_pushvalue(L, size);
        lua_pushnil(L);
        lua_pushnil(L);
        lua_call(L, 4, 0);
    }
    lua_close(L);
}

QX_BENCH_PAIR("region_size_script", scriptOurs, scriptPeer);

}  // namespace
