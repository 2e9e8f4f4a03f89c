// Directory listings and wildcard loops: order, kinds, patterns, stopping,
// and a cache that sees every change.

#include "vsDir.h"

#include "qxTestProbe.h"
#include "vsFile.h"
#include "vsTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sys/stat.h>
#include <vector>

// Returning 1 keeps the loop going; stopAtSecond shows that 0 ends it.
static int collect(const char* path, qxWord arg) {
    reinterpret_cast<std::vector<std::string>*>(arg)->push_back(path);
    return 1;
}

// rc is optional and receives vsLoop2's status.
static std::vector<std::string> loop(const std::string& spec, int kind, int* rc = nullptr) {
    std::vector<std::string> got;
    int status = vsLoop2(spec.c_str(), kind, collect, qxWord(&got));
    if (rc != nullptr) *rc = status;
    return got;
}

// A directory with files a.c, b.c, c.h, a sub-directory d.c and an empty
// file "e".
struct SmallDir : vsTestDir {
    // The files are written out of name order, so the sorted results below come from the listing
    // and not from creation order. "d.c" is a directory, so "*.c" separates by kind.
    SmallDir() {
        for (const char* f : {"b.c", "a.c", "c.h", "e"}) vsTestWrite(*this / f, "x");
        mkdir((*this / "d.c").c_str(), 0777);
    }
    std::vector<std::string> paths(std::initializer_list<const char*> names) const {
        std::vector<std::string> v;
        for (const char* n : names) v.push_back(*this / n);
        return v;
    }
};

// An empty pattern with vsKindAny yields only the sub-directory d.c, while with vsKindFile it is
// vsBadPath. A pattern that matches nothing, or a missing directory, gives vsNotFound with no
// callbacks.
TEST(vsDir, LoopPatternsAndKinds) {
    SmallDir dir;
    struct Case {
        const char* pattern;
        int kind;
        std::vector<std::string> want;
        int rc;
    } cases[] = {
        {"*.c", vsKindFile, dir.paths({"a.c", "b.c"}), vsOk},
        {"*.c", vsKindDir, dir.paths({"d.c"}), vsOk},
        {"*.c", vsKindAny, dir.paths({"a.c", "b.c", "d.c"}), vsOk},
        {"*", vsKindAny, dir.paths({"a.c", "b.c", "c.h", "d.c", "e"}), vsOk},
        {"?.h", vsKindFile, dir.paths({"c.h"}), vsOk},
        {"", vsKindAny, dir.paths({"d.c"}), vsOk},   // empty pattern: sub-directories
        {"*.z", vsKindAny, {}, vsNotFound},
        {"", vsKindFile, {}, vsBadPath},
    };
    for (const Case& c : cases) {
        // The status is preset to -1 so a call that never sets it shows up as a mismatch.
        int rc = -1;
        EXPECT_EQ(loop(dir / c.pattern, c.kind, &rc), c.want) << c.pattern << " " << c.kind;
        EXPECT_EQ(rc, c.rc) << c.pattern << " " << c.kind;
    }
    int rc = -1;
    EXPECT_TRUE(loop(dir / "missing/*", vsKindAny, &rc).empty());
    EXPECT_EQ(rc, vsNotFound);
    EXPECT_EQ(vsLoop((dir / "*.c").c_str(), vsKindFile, qxDummyProcAs<vsLoopProc>()), vsOk);
    EXPECT_EQ(vsLoop((dir / "*.q").c_str(), vsKindFile, qxDummyProcAs<vsLoopProc>()), vsNotFound);
    EXPECT_EQ(vsLoop2(nullptr, vsKindAny, collect, 0), vsBadPath);
}

static int stopAtSecond(const char* path, qxWord arg) {
    auto* got = reinterpret_cast<std::vector<std::string>*>(arg);
    got->push_back(path);
    // This is 1 after the first path and 0 after the second, so the loop ends at two.
    return got->size() < 2;
}

TEST(vsDir, LoopStops) {
    SmallDir dir;
    std::vector<std::string> got;
    // A loop ended by its callback still returns vsOk.
    EXPECT_EQ(vsLoop2((dir / "*").c_str(), vsKindAny, stopAtSecond, qxWord(&got)), vsOk);
    EXPECT_EQ(got, dir.paths({"a.c", "b.c"}));
}

TEST(vsDir, LargeListingSortedWithoutDots) {
    vsTestDir dir;
    std::vector<std::string> names;
    // 7919 and 1200 share no factor, so i * 7919 % 1200 gives each of 0 to 1199 once: 1200
    // distinct names.
    for (int i = 0; i < 1200; i++) names.push_back("f" + std::to_string(i * 7919 % 1200));
    // The fixed seed shuffles the creation order the same way on every run.
    std::shuffle(names.begin(), names.end(), std::mt19937(42));
    for (const auto& n : names) vsTestWrite(dir / n, "");
    std::vector<std::string> got = loop(dir / "*", vsKindAny);
    // Byte order puts "f10" before "f2". The listing must match it and, holding exactly 1200
    // paths, has no "." or ".." entries.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(got.size(), 1200u);
    for (size_t i = 0; i < got.size(); i++) EXPECT_EQ(got[i], dir / names[i]);
    // vsDirForEachFile returns the number of entries it passed on.
    EXPECT_EQ(vsDirForEachFile(dir.path.c_str(), nullptr, vsKindAny,
                               qxDummyProcAs<vsDirEntryProc>(), 0),
              1200);
}

// Every change to the directory shows in the next loop, even when made in
// the same clock tick as the read, while an unchanged directory is not
// read again.
TEST(vsDir, CacheSeesChanges) {
    vsTestDir dir;
    std::string spec = dir / "*";
    for (int i = 0; i < 50; i++) {
        vsTestWrite(dir / ("n" + std::to_string(100 + i)), "");
        // Each write is followed at once by a loop, and the count must grow every time, so a
        // change in the same tick as the previous read is still seen.
        EXPECT_EQ(loop(spec, vsKindAny).size(), size_t(i + 1));
    }
    std::error_code ec;
    std::filesystem::remove(dir / "n100", ec);
    EXPECT_EQ(loop(spec, vsKindAny).size(), 49u);
    // Once the directory is older than the clock tick of the read, loops
    // answer from the listing.
    struct timespec pause = {0, 30 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    loop(spec, vsKindAny);
    // vs_DirReadsV counts reads of the directory. Twenty further loops must add none, and one
    // purge must cost exactly one read.
    long reads = vs_DirReadsV;
    for (int i = 0; i < 20; i++) loop(spec, vsKindAny);
    EXPECT_EQ(vs_DirReadsV, reads);
    vs_DirCachePurge();
    EXPECT_EQ(loop(spec, vsKindAny).size(), 49u);
    EXPECT_EQ(vs_DirReadsV, reads + 1);
}

// A callback that changes the directory and purges the cache while the
// loop runs over the listing.
static int churn(const char* path, qxWord arg) {
    auto* seen = reinterpret_cast<int*>(arg);
    (*seen)++;
    std::string p(path);
    // Each call adds a "<path>.new" file and empties the cache in the middle of the loop.
    vsTestWrite(p + ".new", "");
    vs_DirCachePurge();
    return 1;
}

TEST(vsDir, LoopSurvivesChangesFromItsCallback) {
    SmallDir dir;
    int seen = 0;
    EXPECT_EQ(vsLoop2((dir / "*").c_str(), vsKindFile, churn, qxWord(&seen)), vsOk);
    // The four files of SmallDir are seen and none of the ".new" files, so the loop keeps to the
    // listing it started with. The directory d.c is left out by vsKindFile.
    EXPECT_EQ(seen, 4);
    EXPECT_EQ(loop(dir / "*.new", vsKindFile).size(), 4u);
}

struct Entry {
    std::string dir, name;
    long time, size;
    int kind;
    bool operator==(const Entry&) const = default;
    // gtest uses PrintTo to show an Entry when a comparison fails.
    friend void PrintTo(const Entry& e, std::ostream* os) {
        *os << e.dir << e.name << " time " << e.time << " size " << e.size << " kind " << e.kind;
    }
};

// Unlike the vsLoop2 callbacks, this one takes its argument first, then the directory, name, time,
// size and kind.
static int collectEntry(qxWord arg, const char* dir, const char* name, long time, long size,
                        int kind) {
    reinterpret_cast<std::vector<Entry>*>(arg)->push_back({dir, name, time, size, kind});
    return 1;
}

TEST(vsDir, ForEachFile) {
    SmallDir dir;
    vsTestWrite(dir / "a.c", "12345");
    std::vector<Entry> got;
    // The three "*.c" entries come in name order, directory d.c last. The directory text ends in
    // "/", and a.c's size is the 5 bytes just written.
    EXPECT_EQ(vsDirForEachFile(dir.path.c_str(), "*.c", vsKindAny, collectEntry, qxWord(&got)), 3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].dir, dir.path + "/");
    EXPECT_EQ(got[0].name, "a.c");
    EXPECT_EQ(got[0].size, 5);
    EXPECT_EQ(got[0].kind, vsKindFile);
    EXPECT_EQ(got[0].time, vsFtime((dir / "a.c").c_str()));
    EXPECT_EQ(got[2].name, "d.c");
    EXPECT_EQ(got[2].kind, vsKindDir);

    got.clear();
    // Given a file path, the call reports that file alone, with neither the pattern nor vsKindDir
    // filtering it out.
    EXPECT_EQ(vsDirForEachFile((dir / "c.h").c_str(), "*.nothing", vsKindDir, collectEntry,
                               qxWord(&got)),
              1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (Entry{dir.path + "/", "c.h", got[0].time, 1, vsKindFile}));

    // With no pattern and vsKindFile, the four plain files of SmallDir are counted.
    EXPECT_EQ(vsDirForEachFile(dir.path.c_str(), nullptr, vsKindFile,
                               qxDummyProcAs<vsDirEntryProc>(), 0),
              4);
    // For a missing directory the status comes back as the return value.
    EXPECT_EQ(vsDirForEachFile((dir / "missing").c_str(), nullptr, vsKindAny, collectEntry, 0),
              vsNotFound);
}

TEST(vsDir, ExistsFromListing) {
    SmallDir dir;
    char out[VS_PATH_SIZE] = "";
    // The "./" step is accepted, and out receives the path without it.
    EXPECT_EQ(vs_WDIRExists2((dir.path + "/./a.c").c_str(), vsKindFile, out), 1);
    EXPECT_EQ(std::string(out), dir / "a.c");
    EXPECT_EQ(vs_WDIRExists2((dir / "d.c").c_str(), vsKindDir, nullptr), 1);
    EXPECT_EQ(vs_WDIRExists2((dir / "d.c").c_str(), vsKindFile, nullptr), 0);
    // "a" does not match "a.c": only a whole name counts.
    EXPECT_EQ(vs_WDIRExists2((dir / "a").c_str(), vsKindAny, nullptr), 0);
    EXPECT_EQ(vs_WDIRExists2((dir / "zz").c_str(), vsKindAny, nullptr), 0);
    EXPECT_EQ(vs_WDIRExists2((dir / "none/a.c").c_str(), vsKindAny, nullptr), 0);
    EXPECT_EQ(vs_WDIRExists2((dir.path + "/").c_str(), vsKindAny, nullptr), 0);
}

// Links count as what they name (a dangling one could not be examined), and
// an entry's time and size are those of the entry when first asked for; an
// entry removed after the listing was read is one that could not be
// examined.
TEST(vsDir, LinksAndEntriesGoneSinceTheRead) {
    // "f" holds 3 bytes, so a link to it has a size that can be checked.
    SmallDir dir;
    vsTestWrite(dir / "f", "123");
    symlink("d.c", (dir / "l-dir").c_str());
    symlink("f", (dir / "l-file").c_str());
    symlink("nowhere", (dir / "l-gone").c_str());
    struct Case {
        const char* pattern;
        int kind;
        std::vector<std::string> want;
    } cases[] = {
        {"l-*", vsKindDir, dir.paths({"l-dir"})},
        {"l-*", vsKindFile, dir.paths({"l-file"})},
        {"l-*", vsKindAny, dir.paths({"l-dir", "l-file", "l-gone"})},
        {"*", vsKindDir, dir.paths({"d.c", "l-dir"})},
        {"*", vsKindFile, dir.paths({"a.c", "b.c", "c.h", "e", "f", "l-file"})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loop(dir / c.pattern, c.kind), c.want) << c.pattern << " " << c.kind;
    EXPECT_EQ(vs_WDIRExists2((dir / "l-dir").c_str(), vsKindDir, nullptr), 1);
    EXPECT_EQ(vs_WDIRExists2((dir / "l-gone").c_str(), vsKindAny, nullptr), 1);
    EXPECT_EQ(vs_WDIRExists2((dir / "l-gone").c_str(), vsKindFile, nullptr), 0);

    std::vector<Entry> got;
    EXPECT_EQ(vsDirForEachFile(dir.path.c_str(), "l-*", vsKindAny, collectEntry, qxWord(&got)), 3);
    std::string d = dir.path + "/";
    // A link entry carries its target's time. The dangling link has time 0, size 0 and kind -1.
    // The directory link's size is compared with itself because it is not pinned down.
    EXPECT_EQ(got, (std::vector<Entry>{{d, "l-dir", vsFtime((dir / "d.c").c_str()), got[0].size, vsKindDir},
                                       {d, "l-file", vsFtime((dir / "f").c_str()), 3, vsKindFile},
                                       {d, "l-gone", 0, 0, -1}}));

    // Once the listing is read, the walk's first call removes one file and
    // grows another behind the cache's back.
    struct Change {
        std::string gone, grown;
        std::vector<Entry> seen;
    } change{dir / "b.c", dir / "c.h", {}};
    // A capture-free lambda converts to the plain function pointer type. Its first call removes
    // one file and rewrites another with 7 bytes.
    vsDirEntryProc walk = [](qxWord arg, const char* d, const char* name, long time, long size,
                             int kind) {
        auto* ch = reinterpret_cast<Change*>(arg);
        if (ch->seen.empty()) {
            unlink(ch->gone.c_str());
            vsTestWrite(ch->grown, "1234567");
        }
        ch->seen.push_back({d, name, time, size, kind});
        return 1;
    };
    // Of a.c, b.c and c.h, b.c is gone by its turn and is not offered under vsKindFile. c.h
    // reports 7 bytes, the size at the time it was asked for.
    EXPECT_EQ(vsDirForEachFile(dir.path.c_str(), "?.?", vsKindFile, walk, qxWord(&change)), 2);
    ASSERT_EQ(change.seen.size(), 2u);
    EXPECT_EQ(change.seen[0].name, "a.c");
    EXPECT_EQ(change.seen[1].name, "c.h");
    EXPECT_EQ(change.seen[1].size, 7);
    change.seen.clear();
    change.gone = dir / "f";
    // Here the first call removes "f" before its turn, so under vsKindAny it is still offered, but
    // with time 0, size 0 and kind -1.
    EXPECT_EQ(vsDirForEachFile(dir.path.c_str(), "?", vsKindAny, walk, qxWord(&change)), 2);
    EXPECT_EQ(change.seen, (std::vector<Entry>{{d, "e", vsFtime((dir / "e").c_str()), 1, vsKindFile},
                                               {d, "f", 0, 0, -1}}));
}
