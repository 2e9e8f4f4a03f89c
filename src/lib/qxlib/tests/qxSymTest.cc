// Hash symbol tables: the string hash, primes and growth, storing and
// looking up, walks, dumps and the key function families.

#include "qxSym.h"

#include "qxMem.h"
#include "qxStr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

const void* K(qxWord v) {
    return reinterpret_cast<const void*>(v);
}

qxSymTable* stringTable(uint32_t slots) {
    return qxSymCreate(slots, qxSymStHash, qxSymAdapt<qxStrEqu>, qxSymStCpy, qxSymStFree);
}

qxSymTable* pointerTable(uint32_t slots) {
    return qxSymCreate(slots, qxSymPtrHash, qxSymPtrCmp, qxSymReturn, qxSymDummy);
}

// Keys of a string table in walk order.
std::vector<std::string> walk(qxSymTable* t) {
    static std::vector<std::string> keys;
    keys.clear();
    qxSymLoop(t, [](qxWord, const void* key, qxWord, qxWord) {
        keys.push_back(static_cast<const char*>(key));
        return 1;
    }, 0, 0);
    return keys;
}

// Counting key functions: copies are heap strings, each copy and free counted.
int copies, frees;
const void* countCopy(const void* key) {
    copies++;
    return qxStrOldCopy(static_cast<const char*>(key));
}
void countFree(const void* key) {
    frees++;
    qxMemFree(const_cast<void*>(key));
}
std::vector<qxWord> freedValues;
void recordValue(qxWord v) {
    freedValues.push_back(v);
}

}  // namespace

TEST(qxSym, StringHash) {
    static const struct {
        const char* key;
        uint32_t hash;
    } cases[] = {
        {"abc", 689},                   // 97 + 2 x 98 + 4 x 99
        {"", 0},
        {nullptr, 0},
        {"a", 97},
        {"aaaaaaaa", 97 * 255},         // shifts 0 to 7
        {"aaaaaaaaa", 97 * 256},        // the ninth byte is shifted by 0 again
        {"\x80", 0xFFFFFF80u},          // bytes of 128 and above subtract
        {"a\xff", 97 - 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qxSymStHash(c.key), c.hash) << (c.key ? c.key : "(null)");
    }
}

TEST(qxSym, PrimesOfTheCheapTest) {
    static const struct {
        uint32_t n, next;
    } cases[] = {
        {1000, 1009}, {1368, 1369},     // 37 x 37 has no factor up to 31
        {0, 1},       {1, 1},           {2, 3},    {14, 17},  {30, 31},
        {1023, 1031}, {4294967294u, 4294967293u},  // stops at the top, never wraps
    };
    for (const auto& c : cases) EXPECT_EQ(qxSym_NextPrime(c.n), c.next) << c.n;
    EXPECT_TRUE(qxSym_IsPrime(0));
    EXPECT_TRUE(qxSym_IsPrime(1));
    EXPECT_TRUE(qxSym_IsPrime(1369));
    EXPECT_FALSE(qxSym_IsPrime(961));   // 31 x 31 below 1024 is found
    EXPECT_FALSE(qxSym_IsPrime(1024));
}

TEST(qxSym, DynamicTableGrowsAtTheLoadFactor) {
    qxSymTable* t = pointerTable(7);
    qxSymDynamic(t, 2.0, 2.0);
    std::vector<std::pair<uint32_t, uint32_t>> growth;  // (entries, slots)
    uint32_t slots = t->slotCount;
    for (qxWord k = 1; k <= 1100; k++) {
        qxSymStore(t, K(k), k);
        if (t->slotCount != slots) growth.push_back({t->count, t->slotCount});
        slots = t->slotCount;
    }
    std::vector<std::pair<uint32_t, uint32_t>> expect = {
        {15, 31}, {63, 127}, {255, 521}, {1043, 2087}};
    EXPECT_EQ(growth, expect);
    for (qxWord k = 1; k <= 1100; k++) ASSERT_EQ(qxSymFetch(t, K(k)), k);

    // The rule applies at once when set on a full table.
    qxSymTable* u = pointerTable(1);
    for (qxWord k = 1; k <= 10; k++) qxSymStore(u, K(k), k);
    EXPECT_EQ(u->slotCount, 1u);
    qxSymDynamic(u, 1.0, 2.0);
    EXPECT_EQ(u->slotCount, 23u);
    qxSymDestroy(u, qxSymDummy);
    qxSymDestroy(t, qxSymDummy);
}

TEST(qxSym, GrowthRuleIsKeptSane) {
    qxSymTable* t = pointerTable(0);    // at least one slot
    EXPECT_EQ(t->slotCount, 1u);
    for (qxWord k = 0; k < 5; k++) qxSymStore(t, K(k), k + 1);
    EXPECT_EQ(qxSymFetch(t, K(4)), 5);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (auto [load, growth] : {std::pair{nan, 2.0}, {2.0, inf}, {0.0, 2.0}, {2.0, -1.0}}) {
        qxSymDynamic(t, load, growth);
        EXPECT_EQ(t->growth, nullptr);
        EXPECT_EQ(t->slotCount, 1u);
    }
    // A factor below 1 never shrinks the table or rehashes on every store.
    qxSymResize(t, 11);
    qxSymDynamic(t, 0.1, 0.5);
    EXPECT_EQ(t->slotCount, 11u);

    // A vast factor or resize stops at the most slots a table is given.
    qxSymDynamic(t, 0.1, 1e300);
    EXPECT_EQ(t->slotCount, qxSym_NextPrime(QX_SYM_MAX_SLOTS));
    for (qxWord k = 0; k < 5; k++) EXPECT_EQ(qxSymFetch(t, K(k)), k + 1);
    qxSymDestroy(t, qxSymDummy);
}

TEST(qxSym, StoreFetchRemove) {
    copies = frees = 0;
    qxSymTable* t = qxSymCreate(13, qxSymStHash, qxSymAdapt<qxStrEqu>, countCopy, countFree);
    qxSymNotFoundValue(t, -1);
    EXPECT_EQ(qxSymFetch(t, "x"), -1);
    EXPECT_EQ(qxSymFetchAddr(t, "x"), nullptr);
    EXPECT_EQ(qxSymRemove(t, "x"), -1);
    EXPECT_EQ(qxSymStore(t, "x", 1), -1);
    EXPECT_EQ(qxSymStore(t, "y", 2), -1);
    EXPECT_EQ(copies, 2);

    // A present key: the old value comes back, the count stays, and the
    // stored key is a fresh copy (the old one is freed).
    const void* before = t->slots[qxSymStHash("x") % 13]->key;
    char x[] = "x";
    EXPECT_EQ(qxSymStore(t, x, 10), 1);
    EXPECT_EQ(qxSymSize(t), 2u);
    EXPECT_EQ(copies, 3);
    EXPECT_EQ(frees, 1);
    const void* after = t->slots[qxSymStHash("x") % 13]->key;
    EXPECT_NE(after, before);
    EXPECT_NE(after, static_cast<const void*>(x));
    EXPECT_STREQ(static_cast<const char*>(after), "x");

    // Storing under the stored key itself is safe: it is copied first.
    EXPECT_EQ(qxSymStore(t, after, 11), 10);
    EXPECT_EQ(qxSymFetch(t, "x"), 11);

    *qxSymFetchAddr(t, "y") = 20;
    EXPECT_EQ(qxSymFetch(t, "y"), 20);
    EXPECT_EQ(qxSymRemove(t, "y"), 20);
    EXPECT_EQ(qxSymFetch(t, "y"), -1);
    EXPECT_EQ(qxSymSize(t), 1u);
    EXPECT_EQ(frees, 3);

    qxSymResize(t, 0);                  // rebuilds the chains in place
    EXPECT_EQ(t->slotCount, 13u);
    EXPECT_EQ(qxSymFetch(t, "x"), 11);
    qxSymResize(t, 2);
    EXPECT_EQ(qxSymFetch(t, "x"), 11);
    qxSymDestroy(t, qxSymDummy);
    EXPECT_EQ(frees, copies);
}

TEST(qxSym, IntegerKeysHashToThemselves) {
    qxSymTable* t = pointerTable(7);
    EXPECT_EQ(qxSymPtrHash(K(12)), 12u);
    EXPECT_EQ(qxSymPtrHash(K(-1)), 0xFFFFFFFFu);
    qxSymStore(t, K(12), 1);
    qxSymStore(t, K(5), 2);
    qxSymStore(t, K(-1), 3);
    EXPECT_EQ(t->slots[5]->key, K(5));      // newest at the head of slot 5
    EXPECT_EQ(t->slots[5]->next->key, K(12));
    EXPECT_EQ(qxSymFetch(t, K(-1)), 3);
    EXPECT_EQ(qxSymFetch(t, K(19)), 0);     // not-found value null
    qxSymDestroy(t, qxSymDummy);
}

TEST(qxSym, WalkOrderAndDumps) {
    // 5 slots: "a" 97 and "f" 102 and "k" 107 share slot 2, "b" is in 3,
    // "abc" (689) in 4; newer entries come first in their chain.
    qxSymTable* t = stringTable(5);
    for (const char* k : {"a", "b", "f", "abc", "k"}) qxSymStore(t, k, qxWord(strlen(k)));
    EXPECT_EQ(walk(t), (std::vector<std::string>{"k", "f", "a", "b", "abc"}));

    testing::internal::CaptureStdout();
    qxSymDump(t);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n2:\t***\n3:\t*\n4:\t*\n");
    testing::internal::CaptureStdout();
    qxSymStrDump(t);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n2:\tk f a \n3:\tb \n4:\tabc \n");

    qxSymTable* p = pointerTable(3);
    qxSymStore(p, K(1), 1);
    testing::internal::CaptureStdout();
    qxSymStrDump(p);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Only tables which use qxSymStHash are accepted.\n");
    qxSymTable* empty = stringTable(3);
    testing::internal::CaptureStdout();
    qxSymDump(empty);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n");
    qxSymDestroy(empty, qxSymDummy);

    // LoopResume visits what comes after the given key.
    static std::vector<std::string> seen;
    auto record = [](qxWord, const void* key, qxWord, qxWord) {
        seen.push_back(static_cast<const char*>(key));
        return 1;
    };
    static const struct {
        const char* after;
        std::vector<std::string> seen;
    } cases[] = {
        {"f", {"a", "b", "abc"}},
        {"abc", {}},        // the last entry: nothing, result 1
        {"zz", {}},         // absent: nothing
    };
    for (const auto& c : cases) {
        seen.clear();
        EXPECT_EQ(qxSymLoopResume(t, record, c.after, 0, 0), 1);
        EXPECT_EQ(seen, c.seen) << c.after;
    }
    EXPECT_EQ(qxSymLoopResume(t, [](qxWord v, const void*, qxWord, qxWord) { return int(v != 1); },
                              "k", 0, 0), 0);

    // The loops stop on 0 and pass both arguments; the address forms reach
    // the stored value and key.
    EXPECT_EQ(qxSymLoop(t, [](qxWord v, const void*, qxWord a1, qxWord a2) {
        return int(v + a1 != a2);
    }, 1, 4), 0);
    qxSymLoopAddr(t, [](qxWord* v, const void*, qxWord a1, qxWord) {
        *v += a1;
        return 1;
    }, 100, 0);
    EXPECT_EQ(qxSymFetch(t, "abc"), 103);
    EXPECT_EQ(qxSymLoopAddr2(t, [](qxWord*, const void** key, qxWord, qxWord) {
        return int(strcmp(static_cast<const char*>(*key), "b") != 0);
    }, 0, 0), 0);
    qxSymDestroy(p, qxSymDummy);
    qxSymDestroy(t, qxSymDummy);
}

TEST(qxSym, ClearDestroyAndMoveAllFreeWhatTheyDrop) {
    copies = frees = 0;
    freedValues.clear();
    qxSymTable* src = qxSymCreate(5, qxSymStHash, qxSymAdapt<qxStrEqu>, countCopy, countFree);
    qxSymTable* dst = qxSymCreate(2, qxSymStHash, qxSymAdapt<qxStrEqu>, countCopy, countFree);
    qxSymDynamic(dst, 1.0, 2.0);
    qxSymStore(src, "a", 1);
    qxSymStore(src, "b", 2);
    qxSymStore(src, "c", 3);
    qxSymStore(dst, "b", 20);
    qxSymMoveAll(dst, src, recordValue);
    EXPECT_EQ(qxSymSize(src), 0u);
    EXPECT_EQ(qxSymSize(dst), 3u);
    EXPECT_EQ(dst->slotCount, 7u);      // grew while moving
    EXPECT_EQ(freedValues, std::vector<qxWord>{20});
    EXPECT_EQ(qxSymFetch(dst, "b"), 2);
    EXPECT_EQ(qxSymFetch(src, "a"), 0);
    EXPECT_EQ(src->slotCount, 5u);
    qxSymMoveAll(dst, dst, recordValue);
    EXPECT_EQ(qxSymSize(dst), 3u);

    freedValues.clear();
    qxSymClear(dst, recordValue);
    EXPECT_EQ(qxSymSize(dst), 0u);
    EXPECT_EQ(freedValues.size(), 3u);
    EXPECT_EQ(frees, copies);
    qxSymStore(dst, "d", 4);
    qxSymDestroy(dst, recordValue);
    qxSymDestroy(src, recordValue);
    EXPECT_EQ(freedValues.back(), 4);
    EXPECT_EQ(frees, copies);
}

TEST(qxSym, KeyFunctionFamilies) {
    // Strings copied into the table, through the library's own routines.
    qxSymTable* t = qxSymCreate(11, qxSymStHash, qxSymAdapt<qxStrEqu>, qxSymAdapt<qxStrCpy>,
                                qxSymAdapt<qxStrFree>);
    char key[] = "name";
    void* block = qxMemMalloc(8, "test value");
    qxSymStore(t, key, reinterpret_cast<qxWord>(block));
    key[0] = 'g';                       // the table holds its own copy
    EXPECT_EQ(qxSymFetch(t, "name"), reinterpret_cast<qxWord>(block));
    EXPECT_EQ(qxSymFetch(t, "game"), 0);
    qxSymDestroy(t, qxSymAdapt<qxMemFree>);

    // Strings owned by the caller: the stored key is the caller's pointer.
    const char* owned = "owned";
    qxSymTable* b = qxSymCreate(11, qxSymStHash, qxSymAdapt<qxStrEqu>, qxSymReturn, qxSymDummy);
    qxSymStore(b, owned, 1);
    EXPECT_EQ(b->slots[qxSymStHash(owned) % 11]->key, owned);
    EXPECT_EQ(qxSymFetch(b, std::string("owned").c_str()), 1);
    qxSymDestroy(b, qxSymDummy);

    EXPECT_EQ(qxSymStCpy(nullptr), nullptr);
    qxSymStFree(nullptr);
    const void* copy = qxSymStCpy("text");
    EXPECT_STREQ(static_cast<const char*>(copy), "text");
    qxSymStFree(copy);
    EXPECT_EQ(qxSymReturn(K(42)), K(42));
    EXPECT_EQ(qxSymPtrCmp(K(3), K(3)), 1);
    EXPECT_EQ(qxSymPtrCmp(K(3), K(4)), 0);
}

TEST(qxSym, StrongHashReadsOnlyTheString) {
    // Exact-size copies, so that a read past the terminator is caught.
    std::vector<uint32_t> seen;
    std::string text = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH";
    for (size_t len = 0; len <= text.size(); len++) {
        char* exact = new char[len + 1];
        memcpy(exact, text.c_str(), len);
        exact[len] = '\0';
        uint32_t h = qxSym_StrongHash(exact);
        EXPECT_EQ(h, qxSym_StrongHash(text.substr(0, len).c_str()));
        seen.push_back(h);
        delete[] exact;
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_NE(qxSym_StrongHash(nullptr), qxSym_StrongHash(""));
}

namespace {

int plainEqu(const void* a, const void* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return strcmp(static_cast<const char*>(a), static_cast<const char*>(b)) == 0;
}

// Keys and values in walk order.
std::vector<std::pair<std::string, qxWord>> contents(qxSymTable* t) {
    static std::vector<std::pair<std::string, qxWord>> out;
    out.clear();
    qxSymLoop(t, [](qxWord v, const void* key, qxWord, qxWord) {
        out.emplace_back(key ? static_cast<const char*>(key) : "(null)", v);
        return 1;
    }, 0, 0);
    return out;
}

}  // namespace

// A large table of strings compared by qxStrEqu finds its keys through an
// index; whatever it does must match a table that walks its chains.
TEST(qxSym, IndexedTablesBehaveAsChainedOnes) {
    qxSymTable* t = stringTable(7);
    qxSymTable* r = qxSymCreate(7, qxSymStHash, plainEqu, qxSymStCpy, qxSymStFree);
    qxSymDynamic(t, 2.0, 2.0);
    qxSymDynamic(r, 2.0, 2.0);
    qxSymNotFoundValue(t, -1);
    qxSymNotFoundValue(r, -1);
    std::mt19937 rng(5);
    char key[32];
    for (int step = 0; step < 20000; step++) {
        snprintf(key, sizeof key, "%s%u", rng() % 2 ? "vcRegion" : "key", unsigned(rng() % 1500));
        unsigned op = rng() % 8;
        if (op < 5) {
            ASSERT_EQ(qxSymStore(t, key, step), qxSymStore(r, key, step)) << key;
        } else if (op < 7) {
            ASSERT_EQ(qxSymRemove(t, key), qxSymRemove(r, key)) << key;
        } else {
            ASSERT_EQ(qxSymFetch(t, key), qxSymFetch(r, key)) << key;
        }
        ASSERT_EQ(qxSymSize(t), qxSymSize(r));
        if (step % 2500 == 0) {
            ASSERT_EQ(contents(t), contents(r));
        }
    }
    EXPECT_NE(t->index, nullptr);
    EXPECT_EQ(r->index, nullptr);
    EXPECT_EQ(contents(t), contents(r));

    // A null key is a key like any other.
    EXPECT_EQ(qxSymStore(t, nullptr, 5), -1);
    EXPECT_EQ(qxSymFetch(t, nullptr), 5);
    EXPECT_EQ(qxSymRemove(t, nullptr), 5);
    EXPECT_EQ(qxSymFetch(t, nullptr), -1);

    // Keys replaced through qxSymLoopAddr2 are found afterwards.
    qxSymLoopAddr2(t, [](qxWord*, const void** k, qxWord, qxWord) {
        const void* fresh = qxSymStCpy(*k);
        qxSymStFree(*k);
        *k = fresh;
        return 1;
    }, 0, 0);
    EXPECT_EQ(contents(t), contents(r));
    for (const auto& [k, v] : contents(r)) ASSERT_EQ(qxSymFetch(t, k.c_str()), v);

    // Moving an indexed table into another one.
    qxSymTable* d = stringTable(3);
    qxSymMoveAll(d, t, qxSymDummy);
    EXPECT_EQ(qxSymSize(t), 0u);
    EXPECT_EQ(qxSymFetch(t, "key1"), -1);
    for (const auto& [k, v] : contents(r)) ASSERT_EQ(qxSymFetch(d, k.c_str()), v);
    qxSymStore(t, "again", 1);
    EXPECT_EQ(qxSymFetch(t, "again"), 1);

    qxSymClear(d, qxSymDummy);
    EXPECT_EQ(d->index, nullptr);
    EXPECT_EQ(qxSymFetch(d, "key1"), 0);
    qxSymDestroy(d, qxSymDummy);
    qxSymDestroy(t, qxSymDummy);
    qxSymDestroy(r, qxSymDummy);
}

TEST(qxSym, StringHashAgreesWithItsDefinition) {
    auto reference = [](const std::string& s) {
        uint32_t h = 0;
        for (size_t i = 0; i < s.size(); i++) h += uint32_t(int32_t(int8_t(s[i]))) << (i % 8);
        return h;
    };
    std::mt19937 rng(3);
    for (int n = 0; n < 2000; n++) {
        std::string s(rng() % 41, ' ');
        for (char& c : s) c = char(1 + rng() % 255);    // high bytes too
        char* exact = new char[s.size() + 1];           // reads stay inside
        memcpy(exact, s.c_str(), s.size() + 1);
        ASSERT_EQ(qxSymStHash(exact), reference(s)) << s.size();
        delete[] exact;
    }
}

TEST(qxSym, RepeatedLookupsOfOneBufferFollowItsText) {
    // A caller looks keys up again and again through one buffer whose text
    // changes; the entry it found last may be removed or re-keyed meanwhile.
    qxSymTable* t = stringTable(7);
    qxSymNotFoundValue(t, -1);
    char key[32];
    for (int i = 0; i < 2 * QX_SYM_INDEX_MIN; i++) {
        snprintf(key, sizeof key, "w%d", i);
        qxSymStore(t, key, i);
    }
    ASSERT_NE(t->index, nullptr);
    strcpy(key, "w1");
    EXPECT_EQ(qxSymFetch(t, key), 1);
    EXPECT_EQ(qxSymFetch(t, key), 1);
    strcpy(key, "w2");                          // same pointer, other text
    EXPECT_EQ(qxSymFetch(t, key), 2);
    strcpy(key, "nope");
    EXPECT_EQ(qxSymFetch(t, key), -1);
    EXPECT_EQ(qxSymFetchAddr(t, key), nullptr);
    strcpy(key, "w3");
    *qxSymFetchAddr(t, key) = 33;
    EXPECT_EQ(qxSymFetch(t, key), 33);
    EXPECT_EQ(qxSymRemove(t, "w3"), 33);        // the entry found last goes
    EXPECT_EQ(qxSymFetch(t, key), -1);
    EXPECT_EQ(qxSymFetchAddr(t, key), nullptr);
    qxSymStore(t, "w3", 4);                     // and comes back as a new one
    EXPECT_EQ(qxSymFetch(t, key), 4);
    qxSymStore(t, key, 5);                      // its stored key replaced
    EXPECT_EQ(qxSymFetch(t, key), 5);
    qxSymClear(t, qxSymDummy);
    EXPECT_EQ(qxSymFetch(t, key), -1);
    qxSymDestroy(t, qxSymDummy);
}
