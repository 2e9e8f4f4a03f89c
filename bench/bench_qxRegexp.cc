// Regular expressions against the C library's POSIX regcomp/regexec
// (REG_EXTENDED), on patterns and texts where both give the same matches:
// an identifier scan and a literal-prefix scan over source text, the
// error-file line pattern over 100k lines, and compiling.
//
// Why the peer is this: regcomp once and regexec per text is how a C
// program uses POSIX regular expressions; where the caller knows the end of
// the text it passes REG_STARTEND, as a careful caller does.

#include "qxBench.h"

#include "qxRegexp.h"

#include <regex.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

static const char* kIdent = "[A-Za-z_][A-Za-z0-9_]*";
static const char* kCounter = "count_[0-9]+ \\+?=";   // a literal prefix
static const char* kErrorLine = "^\\+?([^:]+): +([A-Za-z ]+) *([0-9]+)?: +(.+)$";
static const int kGroups = 5;   // whole match and four sub-expressions

// A block of C source, repeated with numbered names into about 200 KB.
static const char* kSourceBlock =
    "/*\n"
    " * listSort%d --\n"
    " *     Sorts the cells of a list by key; stable.\n"
    " */\n"
    "static int listSort%d(struct Cell* head, int (*cmp)(const void*, const void*)) {\n"
    "    struct Cell *left = head, *right = NULL;\n"
    "    int count_%d = 0;\n"
    "    while (left != NULL && left->next != NULL) {\n"
    "        if (cmp(left->key, left->next->key) > 0) {\n"
    "            right = left->next; left->next = right->next; count_%d += 2;\n"
    "        }\n"
    "        left = left->next;   /* 0x%x cells so far */\n"
    "    }\n"
    "    return count_%d + strlen(\"done\") * sizeof(struct Cell);\n"
    "}\n\n";

static const std::string& sourceText() {
    static std::string text;
    if (text.empty()) {
        char buf[1024];
        for (int i = 0; text.size() < 200000; i++) {
            snprintf(buf, sizeof buf, kSourceBlock, i, i, i, i, i, i);
            text += buf;
        }
    }
    return text;
}

// 100k lines of an error file: errors, continuations of an error ("+"),
// and lines of other kinds that do not match.
static const std::vector<std::string>& errorLines() {
    static std::vector<std::string> lines;
    if (lines.empty()) {
        static const char* tools[] = {"qxlib", "kestrel", "qxinstall", "vg_device"};
        static const char* severities[] = {"Error", "Warning", "Note", "Fatal", "Internal Error"};
        char buf[256];
        for (int i = 0; lines.size() < 100000; i++) {
            const char* tool = tools[i % 4];
            const char* sev = severities[i % 5];
            switch (i % 8) {
            case 0:
                snprintf(buf, sizeof buf, "   continued text of line %d", i);
                break;
            case 1:
                snprintf(buf, sizeof buf, "+%s: %s: while reading file /tmp/in%d.zbicf", tool, sev,
                         i);
                break;
            case 2:
                snprintf(buf, sizeof buf, "%s: %s  %d:   no such file: dir%d/x.ks", tool, sev,
                         1000 + i % 9000, i);
                break;
            default:
                snprintf(buf, sizeof buf, "%s: %s %d: value %d out of range at line %d of %s.ks",
                         tool, sev, 1000 + i % 9000, i, i % 977, tool);
                break;
            }
            lines.emplace_back(buf);
        }
    }
    return lines;
}

// The spans of a match, as offsets into the subject; -1 for unset.
typedef std::vector<long> Spans;

static Spans oursSpans(qxRegexp* re, const char* text, int groups) {
    qxRegexpMatch m;
    if (!qxRegexpExec(re, &m, text)) return {};
    Spans s;
    for (int i = 0; i < groups; i++) {
        s.push_back(m.startp[i] ? m.startp[i] - text : -1);
        s.push_back(m.endp[i] ? m.endp[i] - text : -1);
    }
    return s;
}

static Spans peerSpans(regex_t* re, const char* text, int groups, int flags) {
    regmatch_t pm[kGroups];
    if (regexec(re, text, size_t(groups), pm, flags) != 0) return {};
    Spans s;
    for (int i = 0; i < groups; i++) {
        s.push_back(pm[i].rm_so);
        s.push_back(pm[i].rm_eo);
    }
    return s;
}

/*
 * agree --
 *     True when our matcher and the peer find the same matches, with the
 *     same sub-matches, on the benchmark's texts: every identifier of the
 *     source text, and every line of the error file.
 */
static bool agree() {
    static int verdict = -1;
    if (verdict >= 0) return verdict == 1;
    verdict = 1;
    qxRegexp* ours;
    regex_t peer;
    for (const char* pattern : {kIdent, kCounter}) {
        ours = qxRegexpCompile(pattern);
        regcomp(&peer, pattern, REG_EXTENDED);
        const char* text = sourceText().c_str();
        long found = 0;
        for (const char* p = text;; found++) {
            Spans a = oursSpans(ours, p, 1);
            Spans b = peerSpans(&peer, p, 1, p == text ? 0 : REG_NOTBOL);
            if (a != b) verdict = 0;
            if (a.empty() || verdict == 0) break;
            p += a[1];
        }
        if (found == 0) verdict = 0;
        qxRegexpDestroy(ours);
        regfree(&peer);
    }

    ours = qxRegexpCompile(kErrorLine);
    regcomp(&peer, kErrorLine, REG_EXTENDED);
    for (const auto& line : errorLines()) {
        if (oursSpans(ours, line.c_str(), kGroups) != peerSpans(&peer, line.c_str(), kGroups, 0)) {
            verdict = 0;
            break;
        }
    }
    qxRegexpDestroy(ours);
    regfree(&peer);
    if (verdict == 0) fprintf(stderr, "bench_qxRegexp: ours and the peer disagree\n");
    return verdict == 1;
}

/*
 * Scans: every match of a pattern in the source text, each search starting
 * where the previous match ended.  Identifiers (a set and a run of a set),
 * and the counters' updates (a literal prefix).
 */
static void scanOurs(benchmark::State& state, const char* pattern) {
    if (!agree()) return state.SkipWithError("ours and the peer disagree");
    qxRegexp* re = qxRegexpCompile(pattern);
    const char* text = sourceText().c_str();
    qxRegexpMatch m;
    for (auto _ : state) {
        long found = 0;
        for (const char* p = text; qxRegexpExec(re, &m, p); p = m.endp[0]) found++;
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sourceText().size()));
    qxRegexpDestroy(re);
}
static void scanPeer(benchmark::State& state, const char* pattern) {
    if (!agree()) return state.SkipWithError("ours and the peer disagree");
    regex_t re;
    regcomp(&re, pattern, REG_EXTENDED);
    const char* text = sourceText().c_str();
    regoff_t size = regoff_t(sourceText().size());
    regmatch_t pm[1];
    for (auto _ : state) {
        // The caller knows where the text ends (REG_STARTEND), as a real
        // one would: glibc need not measure the rest of the text at every
        // call.  Offsets are from the start of the text.
        long found = 0;
        regoff_t at = 0;
        for (;;) {
            pm[0].rm_so = at;
            pm[0].rm_eo = size;
            if (regexec(&re, text, 1, pm, REG_STARTEND | (at == 0 ? 0 : REG_NOTBOL)) != 0) break;
            found++;
            at = pm[0].rm_eo;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sourceText().size()));
    regfree(&re);
}
static void IdentOurs(benchmark::State& state) {
    scanOurs(state, kIdent);
}
static void IdentPeer(benchmark::State& state) {
    scanPeer(state, kIdent);
}
QX_BENCH_PAIR("identifier scan", IdentOurs, IdentPeer);
static void PrefixOurs(benchmark::State& state) {
    scanOurs(state, kCounter);
}
static void PrefixPeer(benchmark::State& state) {
    scanPeer(state, kCounter);
}
QX_BENCH_PAIR("literal-prefix scan", PrefixOurs, PrefixPeer);

/*
 * Error-file lines: the line pattern with its four sub-expressions over
 * 100k lines.
 */
static void ErrorLinesOurs(benchmark::State& state) {
    if (!agree()) return state.SkipWithError("ours and the peer disagree");
    qxRegexp* re = qxRegexpCompile(kErrorLine);
    qxRegexpMatch m;
    for (auto _ : state) {
        long found = 0;
        for (const auto& line : errorLines()) found += qxRegexpExec(re, &m, line.c_str());
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(errorLines().size()));
    qxRegexpDestroy(re);
}
static void ErrorLinesPeer(benchmark::State& state) {
    if (!agree()) return state.SkipWithError("ours and the peer disagree");
    regex_t re;
    regcomp(&re, kErrorLine, REG_EXTENDED);
    regmatch_t pm[kGroups];
    for (auto _ : state) {
        long found = 0;
        for (const auto& line : errorLines()) {
            pm[0].rm_so = 0;
            pm[0].rm_eo = regoff_t(line.size());
            found += regexec(&re, line.c_str(), kGroups, pm, REG_STARTEND) == 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(errorLines().size()));
    regfree(&re);
}
QX_BENCH_PAIR("error-file lines (100k)", ErrorLinesOurs, ErrorLinesPeer);

/*
 * Compiling both patterns and freeing them.
 */
static void CompileOurs(benchmark::State& state) {
    for (auto _ : state) {
        qxRegexp* a = qxRegexpCompile(kIdent);
        qxRegexp* b = qxRegexpCompile(kErrorLine);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        qxRegexpDestroy(a);
        qxRegexpDestroy(b);
    }
}
static void CompilePeer(benchmark::State& state) {
    for (auto _ : state) {
        regex_t a, b;
        regcomp(&a, kIdent, REG_EXTENDED);
        regcomp(&b, kErrorLine, REG_EXTENDED);
        benchmark::DoNotOptimize(&a);
        benchmark::DoNotOptimize(&b);
        regfree(&a);
        regfree(&b);
    }
}
QX_BENCH_PAIR("compile both patterns", CompileOurs, CompilePeer);
