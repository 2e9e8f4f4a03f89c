// vhSource.cc -- compiling a help source into a help file through the
// help file writer.

#include "vhSource.h"

#include "qxStr.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

// The longest section or index name, without its NUL.
enum { kMaxName = 4095 };

namespace {
// What the compile has seen so far.
struct SourceState {
    quorrDocument* doc = nullptr;
    vhSourceProblem* problem = nullptr;
    int line = 0;                       // number of the line being read
    bool inSection = false;
    bool seenTopic = false, seenChapter = false, seenNumber = false;
    std::unordered_set<std::string> names;   // section names, lower case
    std::string pending;                // body text not written yet
    long written = 0;                   // the file's position before pending
};
}  // namespace

// Records a problem of the current line; the compile then stops.
static int problemAt(SourceState* s, const char* format, ...) __attribute__((format(printf, 2, 3)));
static int problemAt(SourceState* s, const char* format, ...) {
    s->problem->line = s->line;
    va_list args;
    va_start(args, format);
    vsnprintf(s->problem->why, sizeof s->problem->why, format, args);
    va_end(args);
    return 1;
}

// The value of a directive: after the blanks that follow its word, without
// trailing blanks.
static std::string directiveValue(const char* rest) {
    while (*rest == ' ' || *rest == '\t') rest++;
    std::string value(rest);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
        value.pop_back();
    return value;
}

// A header directive: before the first section, once.
static int headerDirective(SourceState* s, const char* word, bool* seen, const std::string& value) {
    if (s->inSection) return problemAt(s, "@%s comes before the first section", word);
    if (*seen) return problemAt(s, "@%s is given twice", word);
    *seen = true;
    if (value.empty()) return problemAt(s, "@%s needs a value", word);
    if (value.size() > 127) return problemAt(s, "the %s is longer than 127 bytes", word);
    return 0;
}

// A section or index name: not empty, not too long.
static int checkName(SourceState* s, const char* word, const std::string& name) {
    if (name.empty()) return problemAt(s, "@%s needs a name", word);
    if (name.size() > kMaxName) return problemAt(s, "the name is longer than %d bytes", kMaxName);
    return 0;
}

// Body text is gathered and written in large pieces.
enum { kPendingMax = 1 << 16 };

static void flushBody(SourceState* s) {
    if (s->pending.empty()) return;
    vhFileWriteText(s->doc, s->pending.c_str());
    s->written += long(s->pending.size());
    s->pending.clear();
}

// Where the next body byte goes in the file.
static long bodyPosition(const SourceState* s) {
    return s->written + long(s->pending.size());
}

// Body text as it stands (a block title's ".-b-." is written as it
// stands, the bytes vhFileWriteBlockTitle writes).
static void bodyText(SourceState* s, const char* text, size_t length) {
    s->pending.append(text, length);
    if (s->pending.size() >= kPendingMax) flushBody(s);
}

// One body line, without its newline.
static void bodyLine(SourceState* s, const char* line, size_t length) {
    bodyText(s, line, length);
    bodyText(s, "\n", 1);
}

/*
 * directive --
 *     Carries out a directive line (without its "@").
 * Results:
 *     0, or 1 with the problem recorded.
 */
static int directive(SourceState* s, const char* line) {
    size_t wordLength = strcspn(line, " \t\r");
    std::string word(line, wordLength);
    std::string value = directiveValue(line + wordLength);
    quorrDocument* doc = s->doc;
    if (word == "topic") {
        if (headerDirective(s, "topic", &s->seenTopic, value)) return 1;
        vhSetTopicName(doc, value.c_str());
    } else if (word == "chapter") {
        if (headerDirective(s, "chapter", &s->seenChapter, value)) return 1;
        vhSetChapterName(doc, value.c_str());
    } else if (word == "number") {
        if (headerDirective(s, "number", &s->seenNumber, value)) return 1;
        char* end = nullptr;
        errno = 0;
        long n = strtol(value.c_str(), &end, 10);
        if (errno != 0 || *end != '\0' || n < INT32_MIN || n > INT32_MAX)
            return problemAt(s, "@number needs a whole number, not \"%s\"", value.c_str());
        vhSetChapterNumber(doc, int(n));
    } else if (word == "section") {
        if (checkName(s, "section", value)) return 1;
        std::string key = value;
        qxStrLoc(key.data());
        if (!s->names.insert(key).second)
            return problemAt(s, "section \"%.200s\" is defined twice", value.c_str());
        vhSectionAdd(doc, value.c_str(), bodyPosition(s), 0);
        s->inSection = true;
    } else if (word == "index") {
        if (!s->inSection) return problemAt(s, "@index comes before the first section");
        if (checkName(s, "index", value)) return 1;
        vhIndexAdd(doc, value.c_str(), bodyPosition(s), 0);
    } else {
        return problemAt(s, "unknown directive @%.200s", word.c_str());
    }
    return 0;
}

/*
 * sourceLine --
 *     Handles one line of the source (its newline removed; line[length]
 *     is a NUL).
 * Results:
 *     0, or 1 with the problem recorded.
 */
static int sourceLine(SourceState* s, char* line, size_t length) {
    s->line++;
    if (memchr(line, '\0', length) != nullptr) return problemAt(s, "the line holds a NUL byte");
    if (line[0] == '@' && line[1] != '@') return directive(s, line + 1);
    if (!s->inSection) return length > 0 ? problemAt(s, "text before the first section") : 0;
    if (line[0] == '@') bodyLine(s, line + 1, length - 1);
    else bodyLine(s, line, length);
    return 0;
}

/*
 * readLines --
 *     Reads the source in large blocks and hands each line to sourceLine
 *     until one reports a problem; a last line without a newline counts.
 *     Plain body lines (in a section, not beginning with "@") of a block
 *     without NUL bytes are taken as one run of text, newlines and all.
 * Results:
 *     0, or 1 with the problem recorded.
 */
static int readLines(SourceState* s, FILE* in) {
    std::vector<char> block(1 << 16);
    std::string carry;      // a line begun in an earlier block
    size_t got;
    while ((got = fread(block.data(), 1, block.size(), in)) > 0) {
        char* p = block.data();
        char* end = p + got;
        bool plainBlock = memchr(p, '\0', got) == nullptr;
        char* run = nullptr;    // the run of plain body lines so far
        auto endRun = [&](const char* at) {
            if (run != nullptr) bodyText(s, run, size_t(at - run));
            run = nullptr;
        };
        while (p < end) {
            char* newline = static_cast<char*>(memchr(p, '\n', size_t(end - p)));
            if (newline == nullptr) {
                endRun(p);
                carry.append(p, size_t(end - p));
                break;
            }
            if (plainBlock && carry.empty() && s->inSection && p[0] != '@') {
                if (run == nullptr) run = p;
                s->line++;
                p = newline + 1;
                continue;
            }
            endRun(p);
            *newline = '\0';
            int status;
            if (carry.empty()) {
                status = sourceLine(s, p, size_t(newline - p));
            } else {
                carry.append(p, size_t(newline - p));
                status = sourceLine(s, carry.data(), carry.size());
                carry.clear();
            }
            if (status != 0) return status;
            p = newline + 1;
        }
        endRun(end);
    }
    if (!carry.empty()) return sourceLine(s, carry.data(), carry.size());
    return 0;
}

/*
 * vhSourceCompile --
 *     Compiles a help source into a document opened with vhFileWriteInit
 *     and, when the whole source compiled, ends the file
 *     (vhFileWriteFini).
 * Results:
 *     0 when the file was written; 1 when the source has a problem
 *     (*problem says where and why; the file is unfinished and the caller
 *     discards it).
 * Side effects:
 *     The writer's failures are thrown.
 */
int vhSourceCompile(FILE* in,                     // the source, read from its start
                    quorrDocument* doc,           // the file being written
                    vhSourceProblem* problem) {   // out: the problem
    SourceState s;
    s.doc = doc;
    s.problem = problem;
    problem->line = 0;
    problem->why[0] = '\0';
    s.written = vhFileFtell(doc);
    int status = readLines(&s, in);
    if (status != 0) return status;
    if (ferror(in)) return problemAt(&s, "the source cannot be read");
    if (doc->section_count == 0) return problemAt(&s, "the source has no section");
    flushBody(&s);
    vhFileWriteFini(doc);
    return 0;
}
