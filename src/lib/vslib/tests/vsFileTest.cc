// Files and directories: attributes, create, delete, rename, unique names,
// append and copy (with failures that must not lose the old target).

#include "vsFile.h"

#include "qxTestProbe.h"
#include "vsTestUtil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>

// Exercises the vsFile calls in a fresh temporary directory per test, checking each return code
// and then the file system itself through stat, directory listings and vsTestRead. Cases that
// change process-wide state (time zone, current directory, resource limits, signal actions) are
// QX_PROBE bodies started by a TEST through VS_EXPECT_PROBE or qxRunProbe; they report through
// VS_PCHECK and VS_PEQ and return 0 on success. The copy tests point the write hook vs_XferWriteV
// at failingWrite and put fwrite back right after the call. modeOf gives the permission bits of a
// path, or 0 when stat fails.
static mode_t modeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Counts the entries of dir; the copy tests use it to show that no temporary file is left beside
// the target.
static size_t entriesIn(const std::string& dir) {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) n += !e.path().empty();
    return n;
}

/*
 * Attributes
 */

TEST(vsFile, InfoAndExists) {
    vsTestDir tmp;
    vsTestWrite(tmp / "f", "12345");
    long t = -1, size = -1;
    int kind = -1;
    EXPECT_EQ(vsInfo((tmp / "f").c_str(), &t, &size, &kind), vsOk);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(kind, vsKindFile);
    EXPECT_EQ(t, vsFtime((tmp / "f").c_str()));
    EXPECT_EQ(t, vsFGMtime((tmp / "f").c_str()));
    // Null outputs are allowed, so only kind is asked for here.
    EXPECT_EQ(vsInfo(tmp.path.c_str(), nullptr, nullptr, &kind), vsOk);
    EXPECT_EQ(kind, vsKindDir);
    EXPECT_EQ(vsInfo((tmp / "none").c_str(), &t, &size, &kind), vsNotFound);
    // A missing file gives 0 from vsFtime rather than an error code.
    EXPECT_EQ(vsFtime((tmp / "none").c_str()), 0);
    EXPECT_EQ(vsInfo(std::string(300, 'x').c_str(), nullptr, nullptr, nullptr), vsBadPath);

    struct Case {
        std::string path;
        int kind, rc;
    } cases[] = {
        {tmp / "f", vsKindFile, vsOk},   {tmp / "f", vsKindAny, vsOk},
        {tmp / "f", vsKindDir, vsNotFound}, {tmp.path, vsKindDir, vsOk},
        {tmp.path, vsKindFile, vsNotFound}, {tmp / "none", vsKindAny, vsNotFound},
    };
    // vsKindAny matches either kind, while a kind that does not match the object is reported as
    // vsNotFound, not as a separate error.
    for (const Case& c : cases) EXPECT_EQ(vsExists(c.path.c_str(), c.kind), c.rc) << c.path;
    EXPECT_EQ(vsFexists((tmp / "f").c_str()), 1);
    EXPECT_EQ(vsFexists(tmp.path.c_str()), 0);

    // abs starts with a marker so the test can see what vsExists2 writes: on success the
    // normalized absolute path, on failure nothing.
    char abs[VS_PATH_SIZE] = "untouched";
    EXPECT_EQ(vsExists2((tmp.path + "/.//f").c_str(), vsKindFile, abs), vsOk);
    EXPECT_EQ(std::string(abs), tmp / "f");
    strcpy(abs, "untouched");
    EXPECT_EQ(vsExists2((tmp / "none").c_str(), vsKindAny, abs), vsNotFound);
    EXPECT_STREQ(abs, "untouched");
}

// Local seconds: the local wall-clock time read as if it were UT.
QX_PROBE(vsFileLocalTime) {
    vsTestDir tmp;
    std::string f = tmp / "march";
    vsTestWrite(f, "x");
    struct utimbuf times = {951868800, 951868800};   // 2000-03-01 00:00:00 UT
    VS_PCHECK(utime(f.c_str(), &times) == 0);
    long t = 0;
    VS_PEQ(vsInfo(f.c_str(), &t, nullptr, nullptr), vsOk);
    const char* zone = getenv("TZ");
    // The probe is only started by LocalTimeOfLeapYear with TZ set, so zone is not null; a zone
    // east of UT makes local seconds larger by its offset.
    long shift = strcmp(zone, "UTC0") == 0 ? 0 : 2 * 3600;   // "XXX-2" is two hours east
    // 30 years with 7 leap days, then 31 + 29 days of 2000: 11017 days.
    VS_PEQ(t, 11017L * 86400 + shift);
    return 0;
}

TEST(vsFile, LocalTimeOfLeapYear) {
    for (const char* zone : {"TZ=UTC0", "TZ=XXX-2"}) {
        VS_EXPECT_PROBE("vsFileLocalTime", {{zone}});
    }
}

/*
 * Create, delete, rename
 */

TEST(vsFile, CreateAndDelete) {
    vsTestDir tmp;
    vsTestWrite(tmp / "full", "data");
    EXPECT_EQ(vsCreate((tmp / "full").c_str(), vsKindFile), vsOk);
    EXPECT_EQ(vsTestRead(tmp / "full"), "") << "an existing file is emptied";
    // A trailing slash is accepted for a directory, and creating one that already exists is not an
    // error.
    EXPECT_EQ(vsCreate((tmp / "d/").c_str(), vsKindDir), vsOk);
    EXPECT_TRUE(vsTestIsDir(tmp / "d"));
    EXPECT_EQ(vsCreate((tmp / "d").c_str(), vsKindDir), vsOk) << "already there";
    // An empty name fails with -1, not with one of the named codes.
    EXPECT_EQ(vsCreate("", vsKindDir), -1);
    EXPECT_EQ(vsCreate((tmp / "full").c_str(), vsKindDir), vsDenied) << "a file, not a directory";
    // A missing parent gives vsCantCreate for a file; the probe below shows vsDenied for a
    // directory in the same case.
    EXPECT_EQ(vsCreate((tmp / "no/such/f").c_str(), vsKindFile), vsCantCreate);
    EXPECT_EQ(vsCreate(std::string(256, 'c').c_str(), vsKindFile), vsBadPath);

    // d gets an entry so that deleting it as a directory fails first; the table then deletes inner
    // and retries d/, so the cases must run in this order.
    vsTestWrite(tmp / "d/inner", "");
    vsTestWrite(tmp / "ro", "keep");
    chmod((tmp / "ro").c_str(), 0444);
    struct Case {
        std::string path;
        int kind, rc;
        bool gone;
    } cases[] = {
        {tmp / "ro", vsKindFile, vsDenied, false},   // read-only: kept even for root
        {tmp / "none", vsKindFile, vsNotFound, true},
        {tmp / "d/", vsKindDir, vsNotFound, false},   // not empty
        {tmp / "d", vsKindFile, vsNotFound, false},   // a directory is not a file
        {tmp / "d/inner", vsKindFile, vsOk, true},
        {tmp / "d/", vsKindDir, vsOk, true},
        {tmp / "full", vsKindFile, vsOk, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vsDelete(c.path.c_str(), c.kind), c.rc) << c.path;
        std::error_code ec;
        // gone means the path is absent after the call, so the missing-file case counts as gone
        // although nothing was deleted; the error_code form keeps exists from throwing.
        EXPECT_EQ(!std::filesystem::exists(c.path, ec), c.gone) << c.path;
    }
    EXPECT_EQ(vsTestRead(tmp / "ro"), "keep");
    EXPECT_EQ(vsDelete(std::string(256, 'd').c_str(), vsKindFile), vsBadPath);
}

// A failed creation deletes nothing: not even a file named with the first
// 14 characters of the name, which an old file system would have made.
QX_PROBE(vsFileCreateKeepsShortName) {
    vsTestDir tmp;
    VS_PCHECK(chdir(tmp.path.c_str()) == 0);
    vsTestWrite("abcdefghijklmn", "precious");
    VS_PCHECK(mkdir("abcdefghijklmno", 0777) == 0);
    // The parent abcdefghijklmnopqrstu does not exist, so both creations fail; the checks below
    // show that the file and directory with the shorter names were left alone.
    VS_PEQ(vsCreate("abcdefghijklmnopqrstu/sub", vsKindDir), vsDenied);
    VS_PEQ(vsCreate("abcdefghijklmnopqrstu/sub", vsKindFile), vsCantCreate);
    VS_PEQS(vsTestRead("abcdefghijklmn"), "precious");
    VS_PCHECK(vsTestIsDir("abcdefghijklmno"));
    return 0;
}

TEST(vsFile, FailedCreateDeletesNothing) {
    VS_EXPECT_PROBE("vsFileCreateKeepsShortName");
}

TEST(vsFile, Rename) {
    vsTestDir tmp;
    vsTestWrite(tmp / "a", "A");
    vsTestWrite(tmp / "b", "B");
    // Renaming onto an existing file replaces it, and a no longer exists afterwards, so the next
    // rename of a reports vsNotFound.
    EXPECT_EQ(vsRename((tmp / "a").c_str(), (tmp / "b").c_str()), vsOk);
    EXPECT_EQ(vsTestRead(tmp / "b"), "A");
    EXPECT_EQ(vsRename((tmp / "a").c_str(), (tmp / "c").c_str()), vsNotFound);
    EXPECT_EQ(vsRename((tmp / "b").c_str(), (tmp / "no/c").c_str()), vsNotFound);
    ASSERT_EQ(mkdir((tmp / "d1").c_str(), 0777), 0);
    ASSERT_EQ(mkdir((tmp / "d2").c_str(), 0777), 0);
    vsTestWrite(tmp / "d2/f", "");
    EXPECT_EQ(vsRename((tmp / "d1").c_str(), (tmp / "d2").c_str()), vsBadPath);   // not empty
    // A null source is refused as vsBadPath.
    EXPECT_EQ(vsRename(nullptr, "x"), vsBadPath);
}

TEST(vsFile, Unique) {
    vsTestDir tmp;
    char a[VS_PATH_SIZE], b[VS_PATH_SIZE];
    // a and b differ only by a trailing slash; the prefix check below holds for both, so the slash
    // is not doubled.
    snprintf(a, sizeof a, "%s", tmp.path.c_str());
    snprintf(b, sizeof b, "%s/", tmp.path.c_str());
    EXPECT_EQ(vsUnique(a), vsOk);
    EXPECT_EQ(vsUnique(b), vsOk);
    EXPECT_STRNE(a, b);
    for (const char* p : {a, b}) {
        std::string s(p);
        EXPECT_EQ(s.rfind(tmp / "WS", 0), 0u) << s;
        // The name is "/WS" plus six more characters, nine characters longer than the directory
        // path.
        EXPECT_EQ(s.size(), tmp.path.size() + 9);
        EXPECT_TRUE(vsTestIsFile(s));
        EXPECT_EQ(vsTestRead(s), "");
        // umask has no read-only form, so it is set to 0 to learn the mask and then put back; the
        // file should carry 0666 minus the mask, for example 0644 with mask 022.
        mode_t mask = umask(0);
        umask(mask);
        EXPECT_EQ(modeOf(s), 0666 & ~mask);
    }
    char longDir[VS_PATH_SIZE];
    snprintf(longDir, sizeof longDir, "/%s", std::string(247, 'l').c_str());
    EXPECT_EQ(vsUnique(longDir), vsBadPath);   // 248 + "/WSXXXXXX" reaches 257
    char missing[VS_PATH_SIZE];
    snprintf(missing, sizeof missing, "%s", (tmp / "none").c_str());
    // A directory that does not exist gives vsCantCreate, and the buffer keeps the input
    // unchanged.
    EXPECT_EQ(vsUnique(missing), vsCantCreate);
    EXPECT_EQ(std::string(missing), tmp / "none");
}

/*
 * Append
 */

TEST(vsFile, Append) {
    vsTestDir tmp;
    vsTestWrite(tmp / "src", "new");
    struct Case {
        const char* before;   // null: the target is missing
        const char* after;
    } cases[] = {
        {nullptr, "new"},
        {"", "new"},
        {"old", "oldnew"},
        {"old\x1a", "oldnew"},
        {"\x1a", "new"},
        {"a\x1a\x1a", "a\x1anew"},
        {"\x1a" "b", "\x1a" "bnew"},
    };
    // The cases show that a single 0x1a byte at the very end of the target is dropped before the
    // source is added, while an earlier 0x1a, or the first of two at the end, stays.
    for (const Case& c : cases) {
        std::string dst = tmp / "dst";
        std::error_code ec;
        // Each case starts with no target; the error_code overload keeps remove from throwing when
        // dst is already absent.
        std::filesystem::remove(dst, ec);
        if (c.before != nullptr) vsTestWrite(dst, c.before);
        EXPECT_EQ(vsAppend((tmp / "src").c_str(), dst.c_str()), vsOk);
        EXPECT_EQ(vsTestRead(dst), c.after) << (c.before ? c.before : "(missing)");
    }
    EXPECT_EQ(vsAppend((tmp / "none").c_str(), (tmp / "dst").c_str()), vsNotFound);
    EXPECT_EQ(vsAppend((tmp / "src").c_str(), (tmp / "no/dst").c_str()), vsNotFound);
    // A directory as target is reported as vsNotFound.
    EXPECT_EQ(vsAppend((tmp / "src").c_str(), tmp.path.c_str()), vsNotFound);
    // Appending a file to itself is refused, and the source keeps its contents.
    EXPECT_EQ(vsAppend((tmp / "src").c_str(), (tmp / "src").c_str()), vsBadPath);
    EXPECT_EQ(vsTestRead(tmp / "src"), "new");
    EXPECT_EQ(vsXfer(nullptr, stdout), vsBadPath);
}

/*
 * Copy
 */

TEST(vsFile, CopyDataAndTimes) {
    vsTestDir tmp;
    std::string data;
    // The letters cycle through the alphabet, so a block written out of place would change the
    // compared contents.
    for (int i = 0; i < 100000; i++) data += char('a' + i % 26);   // several blocks
    vsTestWrite(tmp / "src", data);
    // For utimensat the first entry is the access time and the second the modification time; the
    // checks want the modification time to the nanosecond and the access time to the second.
    struct timespec times[2] = {{1000000000, 123456789}, {1100000000, 987654321}};
    ASSERT_EQ(utimensat(AT_FDCWD, (tmp / "src").c_str(), times, 0), 0);
    vsTestWrite(tmp / "dst", "old target");
    EXPECT_EQ(vsCopy((tmp / "src").c_str(), (tmp / "dst").c_str()), vsOk);
    struct stat st;
    ASSERT_EQ(stat((tmp / "dst").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1100000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
    EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
    EXPECT_EQ(vsTestRead(tmp / "dst"), data);
    EXPECT_EQ(vsCopy((tmp / "src").c_str(), (tmp / "new").c_str()), vsOk);
    EXPECT_EQ(vsTestRead(tmp / "new"), data);
    // Only src, dst and new should remain.
    EXPECT_EQ(entriesIn(tmp.path), 3u) << "no temporary file left";
}

TEST(vsFile, CopyRefusals) {
    vsTestDir tmp;
    vsTestWrite(tmp / "src", "data");
    vsTestWrite(tmp / "ro", "read-only target");
    chmod((tmp / "ro").c_str(), 0444);
    // A read-only target is refused with vsNotFound, and neither its contents nor its mode change.
    EXPECT_EQ(vsCopy((tmp / "src").c_str(), (tmp / "ro").c_str()), vsNotFound);
    EXPECT_EQ(vsTestRead(tmp / "ro"), "read-only target");
    EXPECT_EQ(modeOf(tmp / "ro"), 0444u);
    // A missing source, a directory as target and a missing target directory all give vsNotFound.
    EXPECT_EQ(vsCopy((tmp / "none").c_str(), (tmp / "x").c_str()), vsNotFound);
    EXPECT_EQ(vsCopy((tmp / "src").c_str(), tmp.path.c_str()), vsNotFound);
    EXPECT_EQ(vsCopy((tmp / "src").c_str(), (tmp / "no/x").c_str()), vsNotFound);
    // Copying a file onto itself succeeds and keeps the data; no x was created, so only src and ro
    // remain.
    EXPECT_EQ(vsCopy((tmp / "src").c_str(), (tmp / "src").c_str()), vsOk);
    EXPECT_EQ(vsTestRead(tmp / "src"), "data");
    EXPECT_EQ(entriesIn(tmp.path), 2u);
}

// A writer that fails after the first block.
static int writesLeft;
// Passes the first writesLeft calls to fwrite, then reports a short write of half the items
// without writing anything.
static size_t failingWrite(const void* data, size_t size, size_t count, FILE* stream) {
    if (writesLeft-- <= 0) return count / 2;
    return fwrite(data, size, count, stream);
}

TEST(vsFile, FailedCopyKeepsTarget) {
    vsTestDir tmp;
    vsTestWrite(tmp / "src", std::string(100000, 's'));
    vsTestWrite(tmp / "dst", "the old target");
    // With one write allowed, the first block is copied and the second fails.
    writesLeft = 1;
    vs_XferWriteV = failingWrite;
    int rc = vsCopy((tmp / "src").c_str(), (tmp / "dst").c_str());
    // fwrite goes back in place before any check can stop the test, so later tests use real
    // writes.
    vs_XferWriteV = fwrite;
    EXPECT_EQ(rc, vsWriteFail);
    EXPECT_EQ(vsTestRead(tmp / "dst"), "the old target");
    EXPECT_EQ(entriesIn(tmp.path), 2u) << "the partial copy is removed";
    // With no write allowed, vsAppend fails at its first write.
    writesLeft = 0;
    vs_XferWriteV = failingWrite;
    rc = vsAppend((tmp / "src").c_str(), (tmp / "dst").c_str());
    vs_XferWriteV = fwrite;
    EXPECT_EQ(rc, vsWriteFail);
}

// The same with a real write error: the file size limit makes the system
// refuse the writes past 4096 bytes.
QX_PROBE(vsFileCopyOverLimit) {
    vsTestDir tmp;
    vsTestWrite(tmp / "src", std::string(50000, 's'));
    vsTestWrite(tmp / "dst", "the old target");
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limits are both 4096 bytes, so the 50000-byte source cannot be written in
    // full.
    struct rlimit rl = {4096, 4096};
    VS_PCHECK(setrlimit(RLIMIT_FSIZE, &rl) == 0);
    VS_PEQ(vsCopy((tmp / "src").c_str(), (tmp / "dst").c_str()), vsWriteFail);
    VS_PEQS(vsTestRead(tmp / "dst"), "the old target");
    VS_PEQ(entriesIn(tmp.path), 2);
    VS_PEQ(vsAppend((tmp / "src").c_str(), (tmp / "dst").c_str()), vsWriteFail);
    return 0;
}

TEST(vsFile, CopyOverFileSizeLimitKeepsTarget) {
    VS_EXPECT_PROBE("vsFileCopyOverLimit");
}

QX_PROBE(vsFileCoreDump) {
    struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);   // no core file from the test
    signal(SIGABRT, SIG_IGN);        // vsCoreDump restores the default action
    vsCoreDump();
}

TEST(vsFile, CoreDumpAborts) {
    // vsCoreDump never returns, so the test only checks the signal that ended the probe's process.
    qxTestProbeResult r = qxRunProbe("vsFileCoreDump");
    EXPECT_EQ(r.signal, SIGABRT);
}
