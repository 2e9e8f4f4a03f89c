// Exit handlers and the program's end, each case in a fresh process: the
// checking run is decided once, from the environment.

#include "qxExit.h"

#include "qxDlist.h"
#include "qxMem.h"
#include "qxStrBuf.h"
#include "qxTestProbe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstring>

namespace {

void say(qxWord n) {
    printf("[%ld]", long(n));
}

void sayNothing() {
    printf("[-]");
}

void sayAgain(qxWord n) {
    printf("<%ld>", long(n));
}

void sayFirst() {
    printf("[first]");
}

int runs;
void count(qxWord) {
    runs++;
}
void reportCount() {
    printf("runs=%d", runs);
}

const qxTestProbeOpts checking = {{"QX_MEMDBG=1"}};

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

char* shown[2];
void showStrings() {
    printf("(%s %s)", shown[0], shown[1]);
}

}  // namespace

// Orders 90, none and 85: they run as 0, 85, 90.
QX_PROBE(exitOrders) {
    qxOnExitSetOrder(say, 90);
    qxOnExitAdd(say, 90);
    qxOnExitAdd2(sayNothing);
    qxOnExitAdd(sayAgain, 85);
    qxOnExitSetOrder(sayAgain, 85);
    qxExit(7);
}

TEST(qxExit, HandlersRunByOrderOnlyInACheckingRun) {
    static const struct {
        const char* env;
        const char* out;
    } cases[] = {
        {"QX_MEMDBG=1", "[-]<85>[90]"},
        {"QX_PURIFY=1", "[-]<85>[90]"},
        {"QX_MEMDBG=", "[-]<85>[90]"},      // any value counts
        {"QX_STRDISABLE=1", ""},            // not a checking run: nothing runs
    };
    for (const auto& c : cases) {
        qxTestProbeResult r = qxRunProbe("exitOrders", {{c.env}});
        EXPECT_EQ(r.status, 7) << c.env << r.err;
        EXPECT_TRUE(startsWith(r.out, c.out)) << c.env << ": " << r.out;
        if (!*c.out) {
            EXPECT_EQ(r.out, "") << c.env;
        }
    }
}

// Keys are (function, argument); the flag of the later registration wins.
QX_PROBE(exitKeys) {
    qxOnExitAdd(say, 1);
    qxOnExitAdd(say, 2);
    qxOnExitRemove(say, 1);
    qxOnExitRemove(say, 3);                             // unknown: nothing
    qxOnExitAdd2(reinterpret_cast<qxExitProc0>(sayAgain));
    qxOnExitAdd(sayAgain, 0);                           // same key, now with argument
    qxOnExitAdd(reinterpret_cast<qxExitProc>(sayFirst), 0);
    qxOnExitAdd2(sayFirst);                             // same key, now without
    qxOnExitAdd2(sayNothing);
    qxOnExitRemove2(sayNothing);
    qxOnExitSetOrder(sayFirst, -1);
    qxOnExitSetOrder(sayAgain, 1);
    qxOnExitSetOrder(say, 2);
    qxGoodbye();
}

TEST(qxExit, SameFunctionAndArgumentIsOneHandler) {
    qxTestProbeResult r = qxRunProbe("exitKeys", checking);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(startsWith(r.out, "[first]<0>[2]Max")) << r.out;
}

// qxOnExitCall runs the handlers now; qxExit then runs none of them again,
// but those registered afterwards.  The table grows to hold many.
QX_PROBE(exitCallThenExit) {
    for (qxWord i = 0; i < 3000; i++) qxOnExitAdd(count, i);
    qxOnExitAdd2(reportCount);
    qxOnExitSetOrder(reportCount, 1);
    qxOnExitCall();
    printf("|");
    qxOnExitAdd(say, 5);
    qxExit(3);
}

TEST(qxExit, CallRunsEachHandlerOnce) {
    qxTestProbeResult r = qxRunProbe("exitCallThenExit", checking);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(startsWith(r.out, "runs=3000|[5]")) << r.out;
}

// Managed strings and buffers freed at exit, after a handler of order 85
// that still uses them; the end reports what is left.
QX_PROBE(exitStrings) {
    char* kept = qxStrCpy("kept");
    char* leaky = qxStrCpy("leaky");
    qxStrBuf* buf = qxStrBufCreate(4);
    qxStrBufAppend(buf, "buffer");
    qxOnExitAdd(qxExitAdapt<qxStrFree>, reinterpret_cast<qxWord>(kept));
    qxOnExitAdd(qxExitAdapt<qxStrBufDestroy>, reinterpret_cast<qxWord>(buf));
    shown[0] = kept;
    shown[1] = buf->text;
    qxOnExitAdd2(showStrings);
    qxOnExitSetOrder(showStrings, 85);
    (void)leaky;
    qxExit(0);
}

TEST(qxExit, StringsAreFreedAfterLowerOrders) {
    qxTestProbeResult r = qxRunProbe("exitStrings", {{"QX_MEMDBG=1", "QX_STRDISABLE=1"}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(startsWith(r.out, "(kept buffer)")) << r.out;
    const std::string unfreed = "\n\nUnfreed strings:\nleaky \n";
    EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), unfreed.size())), unfreed)
        << r.out;
}

// The end purges the list pools, even when a late handler refills them,
// prints the usage report and checks the guards of what is left.
QX_PROBE(exitLists) {
    qxDlistList* l = qxDlistCreate();
    qxDlistAddTail(l, nullptr);
    qxOnExitAdd(+[](qxWord list) { qxDlistFreeList(reinterpret_cast<qxDlistList*>(list)); },
                reinterpret_cast<qxWord>(l));
    void* block = qxMemMalloc(8, "probe leak");
    void* freed = qxMemMalloc(8, "probe freed");
    qxOnExitAdd(qxExitAdapt<qxMemFree>, reinterpret_cast<qxWord>(freed));
    if (getenv("PROBE_DAMAGE")) static_cast<char*>(block)[8] = 'x';
    qxExit(0);
}

TEST(qxExit, EndPurgesListsAndReportsMemory) {
    qxTestProbeResult r = qxRunProbe("exitLists", checking);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Maximum memory usage="), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("probe leak:"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("probe freed"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("qxDlist"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("qxExitHandler"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("qxOnExitSetOrder"), std::string::npos) << r.out;
    // The list freed at exit made the first purge routine: its own exit
    // handler ran in a further round.
    EXPECT_EQ(r.out.find("Purge Routine"), std::string::npos) << r.out;

    r = qxRunProbe("exitLists", {{"QX_MEMDBG=1", "PROBE_DAMAGE=1"}});
    EXPECT_NE(r.err.find("memory violation for type probe leak"), std::string::npos) << r.err;
    EXPECT_NE(r.status, 0);
}
