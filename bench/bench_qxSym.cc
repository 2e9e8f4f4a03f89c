// bench_qxSym.cc -- hash symbol tables against
// std::unordered_map<std::string, void*>.
//
// Why the peer is this: std::unordered_map with std::string keys is the
// container a C++ programmer reaches for to map names to pointers; it is
// filled with emplace and searched with find, with no custom hash.

#include "qxBench.h"
#include "qxStr.h"
#include "qxSym.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

const size_t kKeys = 100000;

/*
 * identifierKeys --
 *     Distinct names as the program's tables hold them: routine names
 *     ("vcRegionCreate"), script variables and preferences
 *     ("action_warning", "w_main"), some with a number.
 */
std::vector<std::string> identifierKeys() {
    static const char* prefixes[] = {"vc", "vg", "qx", "vs", "vscm", "vt", "zb", "", ""};
    static const char* words[] = {
        "Region", "Create", "Destroy", "Window", "Event",  "Command", "Facility", "Get",
        "Set",    "Pref",   "List",    "Table",  "Menu",   "Button",  "Draw",     "Font",
        "Color",  "Text",   "Init",    "Free",   "Add",    "Remove",  "Sym",      "Str",
        "Buf",    "Err",    "Type",    "Value",  "Shell",  "Plot",    "Scroll",   "Label"};
    static const char* lower[] = {
        "action", "warning", "error", "main",  "button", "label", "text",  "menu",
        "list",   "item",    "value", "count", "size",   "width", "height", "name",
        "file",   "path",    "dir",   "tmp",   "buf",    "idx",   "ptr",   "w",
        "x",      "y",       "cb",    "old",   "new",    "font",  "color", "help"};
    // A fixed seed gives the same 100000 keys on every run, so results from run to run compare
    // like with like.
    std::mt19937 rng(12345);
    // Taking the table by reference keeps its array type, so the sizeof quotient is its entry
    // count (9 prefixes, 32 words) and not a pointer size.
    auto pick = [&](auto& table) {
        return std::string(table[rng() % (sizeof table / sizeof table[0])]);
    };
    std::unordered_set<std::string> seen;
    std::vector<std::string> keys;
    // Duplicates are dropped through seen and the loop simply draws again, so the vector ends with
    // exactly kKeys distinct names.
    while (keys.size() < kKeys) {
        std::string k;
        // One half are camel case, a prefix and one to three words ("vc" + "Region" + "Create"
        // gives "vcRegionCreate"). Two of the nine prefixes are empty, giving names that start
        // with a capital. The other half are one to three lower-case words joined by "_", such as
        // "action_warning".
        if (rng() % 2) {
            k = pick(prefixes);
            for (unsigned n = 1 + rng() % 3; n > 0; n--) k += pick(words);
        } else {
            k = pick(lower);
            for (unsigned n = rng() % 3; n > 0; n--) k += "_" + pick(lower);
        }
        // About three keys in ten get a number from 0 to 99, as in "w_main7".
        if (rng() % 10 < 3) k += std::to_string(rng() % 100);
        if (seen.insert(k).second) keys.push_back(k);
    }
    return keys;
}

std::vector<std::string> sequentialKeys() {
    std::vector<std::string> keys;
    char name[32];
    for (size_t i = 0; i < kKeys; i++) {
        // Zero-padded to six digits, so i = 123 gives "key000123". All 100000 keys are nine
        // characters long and share the "key" prefix.
        snprintf(name, sizeof name, "key%06zu", i);
        keys.push_back(name);
    }
    return keys;
}

// A key set and, for lookups, the same keys in another order.
struct KeySet {
    std::vector<std::string> keys;
    std::vector<std::string> queries;
    std::vector<const char*> queryText;

    // Members start in declaration order, so keys is filled before queries copies it. queryText
    // holds c_str pointers into queries and stays valid only while queries is left unchanged after
    // the shuffle.
    explicit KeySet(std::vector<std::string> k) : keys(std::move(k)), queries(keys) {
        std::shuffle(queries.begin(), queries.end(), std::mt19937(99));
        for (const auto& q : queries) queryText.push_back(q.c_str());
    }
};

const KeySet& identifiers() {
    // Built once on first use and kept, so each benchmark of a key set reads the same keys and
    // queries, and generation is never timed.
    static const KeySet set(identifierKeys());
    return set;
}

const KeySet& sequential() {
    static const KeySet set(sequentialKeys());
    return set;
}

// A string table as the program makes them: copied keys, dynamic growth.
qxSymTable* ourTable(const KeySet& set) {
    // Values run from 1 to kKeys. A fetch pass over all 100000 keys therefore sums to 5000050000.
    qxSymTable* t = qxSymCreate(101, qxSymStHash, qxSymAdapt<qxStrEqu>, qxSymStCpy, qxSymStFree);
    qxSymDynamic(t, 2.0, 2.0);
    for (size_t i = 0; i < set.keys.size(); i++) {
        qxSymStore(t, set.keys[i].c_str(), qxWord(i + 1));
    }
    return t;
}

std::unordered_map<std::string, void*> peerTable(const KeySet& set) {
    std::unordered_map<std::string, void*> m;
    for (size_t i = 0; i < set.keys.size(); i++) {
        m.emplace(set.keys[i], reinterpret_cast<void*>(i + 1));
    }
    return m;
}

// Each iteration builds and destroys a whole table. The peer's map is likewise destroyed at the
// end of each iteration, so both times include teardown.
void storeOurs(benchmark::State& state, const KeySet& set) {
    for (auto _ : state) {
        qxSymTable* t = ourTable(set);
        benchmark::DoNotOptimize(t->count);
        qxSymDestroy(t, qxSymDummy);
    }
}

void storePeer(benchmark::State& state, const KeySet& set) {
    for (auto _ : state) {
        auto m = peerTable(set);
        benchmark::DoNotOptimize(m.size());
    }
}

void fetchOurs(benchmark::State& state, const KeySet& set) {
    // The table is filled once before the loop, so only the lookups are timed.
    qxSymTable* t = ourTable(set);
    for (auto _ : state) {
        qxWord sum = 0;
        for (const char* q : set.queryText) sum += qxSymFetch(t, q);
        benchmark::DoNotOptimize(sum);
    }
    qxSymDestroy(t, qxSymDummy);
}

void fetchPeer(benchmark::State& state, const KeySet& set) {
    auto m = peerTable(set);
    for (auto _ : state) {
        uintptr_t sum = 0;
        // Every query is one of the stored keys, so find never returns end() here.
        for (const auto& q : set.queries) sum += reinterpret_cast<uintptr_t>(m.find(q)->second);
        benchmark::DoNotOptimize(sum);
    }
}

// Each wrapper fixes one key set, leaving a function of the state alone to register.
void storeIdOurs(benchmark::State& s) { storeOurs(s, identifiers()); }
void storeIdPeer(benchmark::State& s) { storePeer(s, identifiers()); }
void fetchIdOurs(benchmark::State& s) { fetchOurs(s, identifiers()); }
void fetchIdPeer(benchmark::State& s) { fetchPeer(s, identifiers()); }
void storeSeqOurs(benchmark::State& s) { storeOurs(s, sequential()); }
void storeSeqPeer(benchmark::State& s) { storePeer(s, sequential()); }
void fetchSeqOurs(benchmark::State& s) { fetchOurs(s, sequential()); }
void fetchSeqPeer(benchmark::State& s) { fetchPeer(s, sequential()); }

}  // namespace

QX_BENCH_PAIR("qxSym store 100k identifiers", storeIdOurs, storeIdPeer);
QX_BENCH_PAIR("qxSym fetch 100k identifiers", fetchIdOurs, fetchIdPeer);
QX_BENCH_PAIR("qxSym store 100k key000123", storeSeqOurs, storeSeqPeer);
QX_BENCH_PAIR("qxSym fetch 100k key000123", fetchSeqOurs, fetchSeqPeer);
