// The copying collector: roots, moves, relocation hooks, purify, lazy
// finalisation, tuning and shut-down.

#include "vscmTestUtil.h"

#include "vscmEnv.h"
#include "vscmMsg.h"

#include "qxMem.h"
#include "qxStrBuf.h"
#include "qxSym.h"
#include "qxTestProbe.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Cells of the current heap that hold each given value, counted by walking it.
long liveCells() {
    return vscmMemUsed();
}

// Makes n cells of garbage.
void garbage(int n) {
    for (int i = 0; i < n; i++) vscmCons(nullptr, nullptr);
}

// A native datum holding two cells, relocated by a hook.
struct Holder {
    vscmSexp first;
    qxWord second;      // a datum of vscmVT: a cell
};

int holderFrees;

void holderFree(qxWord value, const void*) {
    holderFrees++;
    qxMemFree(reinterpret_cast<void*>(value));
}

void holderFormat(const qxWord*, const void*, qxTypeEmitProc emit, void* context) {
    emit(context, "holder");
}

const qxTypeBase holderTB = {qxTypeKindOwned, qxNullTypedataProc, holderFormat, holderFree,
                             qxTypeReturnArg, qxTypeFreeTsNothing};
qxTypespec holderTS = {"holderVT", &holderTB, nullptr, 1};

void holderHook(qxWord datum, qxTypespec* ts, vscmGcRelocateProc relocate) {
    EXPECT_EQ(ts, &holderTS);
    Holder* h = reinterpret_cast<Holder*>(datum);
    relocate(&h->first);
    vscmMemRelocateTs(vscmVT, &h->second);
}

std::string output;

void captureOutput(const char* text) {
    output += text;
}

}  // namespace

TEST_F(vscm, CollectionKeepsWhatIsReachableAndMovesIt) {
    // Reachable from the static heap: a global value.
    vscmSexp global = vscmStringToSymbol("g");
    global->b.sexp = vscmTestList({2, 3, 4});
    // From the root table.
    vscmSexp root = vscmVectorCons(2, vscmTestList({5, 6}), 1);
    vscmGcSave(&root);
    // From the protected list.
    vscmSexp queued = vscmCons(vscmFlocons(7), nullptr);
    vscmPurifyObject(&queued);
    // Shared structure and a cycle.
    vscmSexp shared = vscmFlocons(8);
    vscmSexp cycle = vscmCons(shared, nullptr);
    cycle->b.sexp = cycle;
    vscmSexp twice = vscmCons(shared, cycle);
    vscmGcSave(&twice);
    garbage(100);

    vscmSexp oldList = global->b.sexp, oldRoot = root, oldTwice = twice;
    vscmHeap* from = vscmCurrentHeapV;
    vscmGc(0);

    EXPECT_NE(vscmCurrentHeapV, from);
    EXPECT_EQ(from->blocks, 0);
    // Everything reachable moved, and the old cells point at the copies.
    EXPECT_NE(global->b.sexp, oldList);
    EXPECT_EQ(oldList->gc, vscmGcForwarded);
    EXPECT_EQ(oldList->a.sexp, global->b.sexp);
    EXPECT_NE(root, oldRoot);
    EXPECT_NE(twice, oldTwice);
    EXPECT_EQ(vscmTestValues(global->b.sexp), (std::vector<double>{2, 3, 4}));
    ASSERT_EQ(vscmVectorLength(root), 2);
    EXPECT_EQ(vscmVectorElems(root)[0]->a.num, 5);
    EXPECT_EQ(vscmVectorElems(root)[1]->a.num, 6);
    EXPECT_EQ(queued->a.sexp->a.num, 7);
    // Identity inside the live set is kept.
    vscmSexp c = twice->b.sexp;
    EXPECT_EQ(c->b.sexp, c);
    EXPECT_EQ(c->a.sexp, twice->a.sexp);
    EXPECT_EQ(twice->a.sexp->a.num, 8);
    // Exactly the live cells remain: list 3+3, vector 1+2, queued 2, twice, cycle, shared.
    EXPECT_EQ(liveCells(), 6 + 3 + 2 + 3);
    for (vscmSexp x : {global->b.sexp, root, queued, twice}) {
        EXPECT_TRUE(vscmSexpInHeap(vscmCurrentHeapV, x));
        EXPECT_EQ(x->gc, vscmGcCollected);
    }
    // A second collection moves them back and keeps them all.
    vscmGc(0);
    EXPECT_EQ(vscmCurrentHeapV, from);
    EXPECT_EQ(liveCells(), 14);
    EXPECT_EQ(vscmTestValues(global->b.sexp), (std::vector<double>{2, 3, 4}));
    vscmGcUnsave(&root);
    vscmGcUnsave(&twice);
    vscmUnPurifyObject(&queued);
    vscmGc(0);
    EXPECT_EQ(liveCells(), 6);   // only the global list
}

// Collections inside an evaluation move the young cells only: a survivor
// is tenured and stays put, a young cell that only an old one holds is
// found through it, and a full collection takes the tenured cells back
// into the semispace, as if there had been no young collection.
TEST_F(vscm, YoungCollectionsTenureSurvivorsUntilAFullOne) {
    vscmGcVar old(vscmCons(vscmFlocons(11), nullptr));
    vscmGcVar text(vscm_TypespecMake(qxStringVT, reinterpret_cast<qxWord>(qxStrCpy("kept"))));
    int always = vscmGcAlwaysV;
    vscmGcAlwaysV = 1;   // the evaluator's safe point collects now
    vscm_GcInEval(0);
    ASSERT_EQ(old->gc, vscmGcTenured);
    EXPECT_EQ(text->gc, vscmGcTenured);
    vscmSexp tenured = old;
    vscm_GcWrite(old);                                  // an old cell takes a new one
    old->b.sexp = vscmCons(vscmFlocons(12), nullptr);
    garbage(50);
    vscm_GcInEval(0);
    vscmGcAlwaysV = always;
    EXPECT_EQ(old.v, tenured);                          // not moved again
    ASSERT_EQ(old->b.sexp->gc, vscmGcTenured);          // found through the old cell
    EXPECT_EQ(old->b.sexp->a.sexp->a.num, 12);
    EXPECT_EQ(vscmMemUsed(), vscmHeapUsed(vscmCurrentHeapV) + vscmHeapUsed(vscm_TenuredHeapV));

    vscmGc(0);
    EXPECT_NE(old.v, tenured);
    EXPECT_EQ(vscmHeapUsed(vscm_TenuredHeapV), 0);
    for (vscmSexp x : {old.v, old->a.sexp, old->b.sexp, old->b.sexp->a.sexp, text.v}) {
        EXPECT_EQ(x->gc, vscmGcCollected);
        EXPECT_TRUE(vscmSexpInHeap(vscmCurrentHeapV, x));
    }
    EXPECT_EQ(old->a.sexp->a.num, 11);
    EXPECT_STREQ(reinterpret_cast<const char*>(text->b.word), "kept");
    EXPECT_EQ(liveCells(), 5);
}

// A structure being built: young collections that find (nearly) all young
// cells alive tenure the young blocks whole, in place; some still copy
// under the "collect always" switch.  Either way the cells
// stay sound through later collections, and a full one drops those of the
// promoted cells that died.
TEST_F(vscm, YoungBlocksThatLiveOnAreTenuredWhole) {
    vscmGcVar spine(vscmTestList({11, 12, 13}));
    vscmGc(0);
    vscmGc(0);   // everything alive: young collections may tenure whole blocks
    int always = vscmGcAlwaysV;
    vscmGcAlwaysV = 1;
    int inPlace = 0, moved = 0;
    for (int round = 0; round < 4; round++) {
        vscmSexp dead = vscmCons(nullptr, nullptr);
        for (int i = 0; i < 100; i++) spine = vscmCons(vscmFlocons(1000 + 100 * round + i), spine);
        vscmSexp head = spine;
        vscm_GcInEval(0);
        ASSERT_EQ(spine->gc, vscmGcTenured);
        ASSERT_TRUE(vscmSexpInHeap(vscm_TenuredHeapV, spine));
        if (spine.v == head) {
            inPlace++;
            EXPECT_TRUE(vscmSexpInHeap(vscm_TenuredHeapV, dead));   // kept until a full collection
        } else {
            moved++;
        }
        EXPECT_EQ(vscmHeapUsed(vscmCurrentHeapV), 0);
    }
    vscmGcAlwaysV = always;
    EXPECT_GT(inPlace, 0);
    EXPECT_GT(moved, 0);
    // Every free block reused: none of the tenured ones may be among them.
    garbage(vscmBlockSizeV * (vscmFreeBlocks() + 2));
    auto check = [&] {
        double want = 1399;
        int n = 0;
        for (vscmSexp x = spine; n < 400; x = x->b.sexp, n++, want--) ASSERT_EQ(x->a.sexp->a.num, want);
    };
    check();
    vscmGc(0);
    check();
    EXPECT_EQ(vscmHeapUsed(vscm_TenuredHeapV), 0);
    EXPECT_EQ(liveCells(), 3 * 2 + 400 * 2);
    EXPECT_EQ(spine->gc, vscmGcCollected);
}

TEST_F(vscm, CopiesKeepSourcePositionAndKind) {
    vscmFilenameV = vscmMemStoreFilename("pos.ks");
    vscmLineNumberV = 33;
    vscmGcVar env(vscmCons(nullptr, nullptr));
    vscmGcVar cells(vscmCons(vscmClosure(env, nullptr), vscmCons(vscmEvalMakeAddress(env),
                    vscmCons(vscmSymTableCons(), nullptr))));
    vscmFilenameV = 0;
    vscmLineNumberV = 7;
    qxSymTable* table = vscmTableOf(cells->b.sexp->b.sexp->a.sexp);
    vscmGc(0);
    EXPECT_EQ(vscmLineNumberV, 7);   // restored after the collection
    vscmSexp closure = cells->a.sexp, address = cells->b.sexp->a.sexp;
    vscmSexp tableCell = cells->b.sexp->b.sexp->a.sexp;
    EXPECT_EQ(vscmTypeOf(closure), vscmTypeClosure);
    EXPECT_EQ(closure->a.sexp, env.v);
    EXPECT_EQ(vscmTypeOf(address), vscmTypeAddress);
    EXPECT_EQ(address->a.sexp, env.v);
    EXPECT_EQ(vscmTableOf(tableCell), table);   // the copy shares the hash table
    for (vscmSexp x : {cells.v, closure, address, tableCell}) {
        EXPECT_EQ(x->line, 33);
        EXPECT_STREQ(vscmSexpFilename(x), "pos.ks");
    }
}

TEST_F(vscm, TableValuesAreRelocated) {
    vscmGcVar table(vscmSymTableCons());
    vscmSexp key = vscmStringToSymbol("k");
    qxSymStore(vscmTableOf(table), key, reinterpret_cast<qxWord>(vscmCons(vscmFlocons(9), nullptr)));
    garbage(50);
    vscmGc(0);
    vscmSexp pair = reinterpret_cast<vscmSexp>(qxSymFetch(vscmTableOf(table), key));
    ASSERT_TRUE(vscmSexpInHeap(vscmCurrentHeapV, pair));
    EXPECT_EQ(pair->a.sexp->a.num, 9);
    // The from-space's forwarded table cell is never finalised: reusing all
    // its blocks leaves the shared hash table alive.
    garbage(vscmBlockSizeV * (vscmFreeBlocks() + 2));
    pair = reinterpret_cast<vscmSexp>(qxSymFetch(vscmTableOf(table), key));
    EXPECT_EQ(pair->a.sexp->a.num, 9);
}

TEST_F(vscm, RelocationHooksAndScriptValueData) {
    vscmMemGcHook(&holderTS, holderHook);
    Holder* h = static_cast<Holder*>(qxMemMalloc(sizeof(Holder), "Holder"));
    h->first = vscmTestList({11, 12});
    h->second = reinterpret_cast<qxWord>(vscmFlocons(13));
    vscmGcVar wrapped(vscm_TypespecMake(&holderTS, reinterpret_cast<qxWord>(h)));
    vscmGcVar value(vscm_TypespecMake(vscmVT, reinterpret_cast<qxWord>(vscmFlocons(14))));
    vscmSexp oldFirst = h->first;
    garbage(60);
    vscmGc(0);
    vscmGc(0);
    EXPECT_NE(h->first, oldFirst);
    EXPECT_TRUE(vscmSexpInHeap(vscmCurrentHeapV, h->first));
    EXPECT_EQ(vscmTestValues(h->first), (std::vector<double>{11, 12}));
    EXPECT_EQ(reinterpret_cast<vscmSexp>(h->second)->a.num, 13);
    EXPECT_EQ(reinterpret_cast<vscmSexp>(value->b.word)->a.num, 14);
    EXPECT_EQ(liveCells(), 1 + 4 + 1 + 1 + 1);   // wrapper, list, its second, value and datum
    // Without the hook the datum's cells are not reached.
    vscmMemGcUnhook(&holderTS);
    vscmGc(0);
    EXPECT_EQ(liveCells(), 1 + 2);
    h->first = nullptr;
    h->second = 0;
    holderFrees = 0;
    wrapped = nullptr;
    vscmGc(0);
    garbage(vscmBlockSizeV * (vscmFreeBlocks() + 2));   // reuses every free block
    EXPECT_EQ(holderFrees, 1);
}

TEST_F(vscm, RootRegistrationsCount) {
    vscmSexp x = vscmFlocons(21);
    vscmGcSave(&x);
    vscmGcSave(&x);
    vscmGcUnsave(&x);
    vscmGc(0);
    EXPECT_TRUE(vscmSexpInHeap(vscmCurrentHeapV, x));   // still a root
    EXPECT_EQ(x->a.num, 21);
    vscmGcUnsave(&x);
    vscmSexp old = x;
    vscmGc(0);
    EXPECT_EQ(x, old);                                     // no longer relocated
    EXPECT_EQ(vscmTestErr([&] { vscmGcUnsave(&x); }), 4413);

    // A variable both saved and queued is relocated once.
    vscmSexp y = vscmCons(vscmFlocons(22), nullptr);
    vscmGcSave(&y);
    vscmPurifyObject(&y);
    vscmGc(0);
    EXPECT_EQ(liveCells(), 2);
    EXPECT_EQ(y->a.sexp->a.num, 22);
    vscmUnPurifyObject(&y);
    vscmGcUnsave(&y);
}

TEST_F(vscm, GuardsReleaseTheirRoots) {
    vscmSexp x = vscmFlocons(31);
    {
        vscmGcGuard guard(&x);
        vscmGc(0);
        EXPECT_EQ(x->a.num, 31);
        // An exception leaves the scope too.
        EXPECT_EQ(vscmTestErr([&] {
                      vscmGcVar inner(vscmFlocons(32));
                      vscmErr(inner, 4401);
                  }),
                  4401);
    }
    EXPECT_EQ(vscmTestErr([&] { vscmGcUnsave(&x); }), 4413);   // nothing left registered
    vscmGc(0);
    EXPECT_EQ(liveCells(), 0);
}

TEST_F(vscm, NoCollectionWhileNotSafe) {
    vscmGcVar x(vscmFlocons(41));
    vscmSexp old = x;
    vscmSafeToGcV = 0;
    EXPECT_EQ(vscmGc(5), 5);
    EXPECT_EQ(vscmMaybeGc(7), 7);
    vscmPurifyObject(&x.v);
    vscmPurify();                      // waits for a permitted point
    EXPECT_EQ(x.v, old);
    EXPECT_EQ(x->gc, vscmGcCollected);
    vscmSafeToGcV = 1;
    EXPECT_EQ(vscmMaybeGc(7), 1);      // serves the purify
    EXPECT_EQ(x->gc, vscmGcStatic);
    EXPECT_EQ(x->a.num, 41);
}

TEST_F(vscm, MaybeGcCollectsWhenTheFreeListRunsLow) {
    vscmGcVar x(vscmFlocons(51));
    vscmSexp old = x;
    ASSERT_EQ(vscmGcUsedBlocksV, 0);   // no collection yet
    vscmHeapResizeFreeList(4);
    EXPECT_EQ(vscmMaybeGc(0), 1);
    EXPECT_EQ(x.v != old, vscmGcAlwaysV != 0);   // free blocks left: no collection
    // Use up the free list: now it collects.
    while (vscmFreeBlocks() > 0) garbage(vscmBlockSizeV);
    old = x;
    EXPECT_EQ(vscmMaybeGc(0), 1);
    EXPECT_NE(x.v, old);
    EXPECT_EQ(x->a.num, 51);
    EXPECT_EQ(vscmGcUsedBlocksV, 1);
}

TEST(vscmGc, FreeListTuning) {
    vscmTestStart(512, 20);
    // wanted = 2 x U + 20; latitude = 3 + U / 5.
    struct {
        long cells;
        int used, freeBefore, freeAfter;
    } cases[] = {
        {2048, 4, 31, 31}, {2048, 4, 25, 25},      // |31 - 28| = 3: within the latitude
        {2048, 4, 32, 28}, {2048, 4, 24, 28},      // beyond it: cut or filled to 28
        {2049, 5, 0, 30},  {0, 0, 23, 23},  {0, 0, 24, 20},
        {5120, 10, 45, 45}, {5120, 10, 46, 40},    // latitude 3 + 10 / 5 = 5
    };
    for (auto& c : cases) {
        vscmHeapResizeFreeList(c.freeBefore);
        vscm_GcTune(c.cells);
        EXPECT_EQ(vscmGcUsedBlocksV, c.used) << c.cells;
        EXPECT_EQ(vscmFreeBlocks(), c.freeAfter) << c.cells << " cells, " << c.freeBefore << " free";
    }
    vscmTerminate();
}

TEST_F(vscm, PurifyMakesQueuedObjectsStatic) {
    vscmGcVar tree(vscmCons(vscmTestList({61, 62}), vscmVectorCons(2, vscmFlocons(63), 0)));
    vscmSexp keep = tree;
    vscmPurifyObject(&keep);
    vscmPurify();
    EXPECT_EQ(keep->gc, vscmGcStatic);
    EXPECT_EQ(tree.v, keep);
    EXPECT_TRUE(vscmSexpInHeap(vscmStaticHeapV, keep));
    vscmSexp list = keep->a.sexp, vec = keep->b.sexp;
    EXPECT_EQ(list->gc, vscmGcStatic);
    EXPECT_EQ(vscmVectorElems(vec)[1]->gc, vscmGcStatic);
    for (int i = 0; i < 3; i++) {
        garbage(100);
        vscmGc(0);
    }
    EXPECT_EQ(tree.v, keep);
    EXPECT_EQ(keep->a.sexp, list);
    EXPECT_EQ(vscmTestValues(list), (std::vector<double>{61, 62}));
    EXPECT_EQ(liveCells(), 0);   // nothing left in the semispace
    // The queue was emptied: a later purify does not requeue.
    vscmSexp later = vscmFlocons(64);
    vscmGcSave(&later);
    vscmPurify();
    EXPECT_EQ(later->gc, vscmGcCollected);
    vscmGcUnsave(&later);
}

TEST_F(vscm, PurifyTakesWhatStaticCellsReach) {
    vscmSexp global = vscmStringToSymbol("pg");
    global->b.sexp = vscmTestList({71});
    vscmPurify();
    EXPECT_EQ(global->b.sexp->gc, vscmGcStatic);
    EXPECT_EQ(global->b.sexp->a.sexp->gc, vscmGcStatic);
}

TEST_F(vscm, LazyFinalisationOfReusedCells) {
    // Dead cells of every kind that owns data, then a forwarded vector whose
    // copy stays live.
    vscmTestFreed = 0;
    for (int i = 0; i < 5; i++) vscmTestCounted();
    for (int i = 0; i < 5; i++) vscm_TypespecMake(qxStringVT, reinterpret_cast<qxWord>(qxStrCpy("dead")));
    for (int i = 0; i < 5; i++) vscmVectorCons(3, nullptr, 0);
    for (int i = 0; i < 5; i++) {
        vscmSexp t = vscmSymTableCons();
        qxSymStore(vscmTableOf(t), vscmStringToSymbol("k"), 0);
    }
    vscmSexp hooked = vscmAddVariableHook(nullptr, nullptr, nullptr, 0, "dead hook");
    (void)hooked;
    vscmGcVar live(vscmVectorCons(2, vscmFlocons(81), 0));
    vscmGcVar liveText(vscm_TypespecMake(qxStringVT, reinterpret_cast<qxWord>(qxStrCpy("kept"))));
    vscmGc(0);
    EXPECT_EQ(vscmTestFreed, 0);   // nothing released by the collection itself
    // Reuse every free block: each dead cell is finalised as its storage is
    // taken again; the forwarded vector is not.
    garbage(vscmBlockSizeV * (vscmFreeBlocks() + 2));
    EXPECT_EQ(vscmTestFreed, 5);
    EXPECT_STREQ(reinterpret_cast<const char*>(liveText->b.word), "kept");
    ASSERT_EQ(vscmVectorLength(live), 2);
    EXPECT_EQ(vscmVectorElems(live)[0]->a.num, 81);
    vscmGc(0);
    EXPECT_EQ(vscmVectorElems(live)[1]->a.num, 81);
}

TEST_F(vscm, PurgeAndTerminateFinalise) {
    vscmTestFreed = 0;
    for (int i = 0; i < 3; i++) vscmTestCounted();
    vscmGcVar kept(vscmTestCounted());
    vscmGc(0);
    vscmPurgeMemory();
    EXPECT_EQ(vscmTestFreed, 3);
    vscmPurgeMemory();
    EXPECT_EQ(vscmTestFreed, 3);   // finalised cells have type 0
    // Shut-down releases the live ones, static and collected.
    vscmSexp global = vscmStringToSymbol("held");
    global->b.sexp = vscmTestCounted();
    vscmSexp staticOne = global->b.sexp;
    vscmPurifyObject(&staticOne);
    vscmPurify();
    vscmTerminate();
    EXPECT_EQ(vscmTestFreed, 5);
    vscmPurgeMemory();   // nothing left to purge
    vscmTestStart();     // and the interpreter starts again
    EXPECT_EQ(vscmTypeOf(vscmTrue()), vscmTypeBool);
}

TEST_F(vscm, GcStatusAndMemoryBuiltins) {
    output.clear();
    vscmOutputV = captureOutput;
    vscmSexp gcStatus = vscmSymbolValue(vscmStringToSymbol("gc_status"));
    ASSERT_EQ(vscmTypeOf(gcStatus), vscmTypeLsubr);
    EXPECT_EQ(vscmFnAs<vscmLsubr>(gcStatus)(nullptr), nullptr);
    int lines = 0;
    for (char ch : output) lines += ch == '\n';
    EXPECT_EQ(lines, 5);
    output.clear();
    vscmGcVar args(vscmCons(nullptr, nullptr));   // nil turns it on
    vscmFnAs<vscmLsubr>(gcStatus)(args);
    EXPECT_EQ(vscmGcStatusFlagV, 1);
    EXPECT_EQ(output, "");   // silent unless verbose
    args->a.sexp = vscmFalse();
    vscm_GcPrefSet("verbose", 1);
    vscmFnAs<vscmLsubr>(gcStatus)(args);
    EXPECT_EQ(vscmGcStatusFlagV, 0);
    EXPECT_FALSE(output.empty());
    output.clear();
    vscmGc(1);                   // verbose collection report
    EXPECT_FALSE(output.empty());
    vscm_GcPrefSet("verbose", 0);
    vscmOutputV = [](const char*) {};

    char path[] = "/tmp/vscmMemoryXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    setenv("QX_MEMFILE", path, 1);
    vscmSexp memory = vscmSymbolValue(vscmStringToSymbol("memory"));
    vscmFnAs<vscmSubr0>(memory)();
    vscmFnAs<vscmSubr0>(memory)();
    unsetenv("QX_MEMFILE");
    FILE* f = fopen(path, "r");
    ASSERT_NE(f, nullptr);
    int newlines = 0;
    for (int ch; (ch = fgetc(f)) != EOF;) newlines += ch == '\n';
    fclose(f);
    unlink(path);
    EXPECT_GE(newlines, 2);   // appended twice
}

// The debug allocator counts the bytes held per tag: vector arrays and
// hash tables of dead cells go back when their storage is reused.
QX_PROBE(vscmLazyFinalisationCounts) {
    vscmTestStart(8, 2);
    auto tagBytes = [](const char* tag) {
        static std::string lines;
        lines.clear();
        qxMemPrintUsage([](const char* line) {
            lines += line;
            lines += "\n";
        });
        std::string want = std::string(20 - strlen(tag), ' ') + tag + ":";
        size_t at = lines.find(want);
        return at == std::string::npos ? 0L : atol(lines.c_str() + at + want.size());
    };
    long vectors = tagBytes("Kestrelang vector"), tables = tagBytes("Hash Table");
    for (int i = 0; i < 10; i++) vscmVectorCons(4, nullptr, 0);
    for (int i = 0; i < 10; i++) vscmSymTableCons();
    vscmGc(0);
    if (tagBytes("Kestrelang vector") <= vectors || tagBytes("Hash Table") <= tables) return 1;
    garbage(8 * (vscmFreeBlocks() + 2));
    if (tagBytes("Kestrelang vector") != vectors) return 2;
    if (tagBytes("Hash Table") != tables) return 3;
    vscmTerminate();
    return 0;
}

TEST(vscmGc, LazyFinalisationReleasesVectorsAndTables) {
    qxTestProbeResult r = qxRunProbe("vscmLazyFinalisationCounts", {{"QX_MEMDBG=1"}});
    EXPECT_EQ(r.status, 0) << r.err;
}
