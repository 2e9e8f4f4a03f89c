// vhSource.cc -- compiling a help source into a help file through the
// help file writer.

#include "vhSource.h"

#include "qxEx.h"
#include "qxStr.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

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
        vhSectionAdd(doc, value.c_str(), vhFileFtell(doc), 0);
        s->inSection = true;
    } else if (word == "index") {
        if (!s->inSection) return problemAt(s, "@index comes before the first section");
        if (checkName(s, "index", value)) return 1;
        vhIndexAdd(doc, value.c_str(), vhFileFtell(doc), 0);
    } else {
        return problemAt(s, "unknown directive @%.200s", word.c_str());
    }
    return 0;
}

// Writes one body line: a block title through the writer's own call.
static void bodyLine(quorrDocument* doc, const char* line) {
    if (strncmp(line, ".-b-.", 5) == 0) {
        vhFileWriteBlockTitle(doc, line + 5);
        vhFileWriteText(doc, "\n");
        return;
    }
    vhFileWriteText(doc, line);
    vhFileWriteText(doc, "\n");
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
    char* buffer = nullptr;
    size_t size = 0;
    int status = 0;
    qxExTry(qxExAll, [&] {
        ssize_t got;
        while (status == 0 && (got = getline(&buffer, &size, in)) >= 0) {
            s.line++;
            size_t length = size_t(got);
            if (length > 0 && buffer[length - 1] == '\n') buffer[--length] = '\0';
            if (memchr(buffer, '\0', length) != nullptr) {
                status = problemAt(&s, "the line holds a NUL byte");
            } else if (buffer[0] == '@' && buffer[1] != '@') {
                status = directive(&s, buffer + 1);
            } else if (!s.inSection) {
                if (length > 0) status = problemAt(&s, "text before the first section");
            } else {
                bodyLine(doc, buffer[0] == '@' ? buffer + 1 : buffer);
            }
        }
    }, [&] {
        free(buffer);
        qxExThrow(qxExTagV, qxExErrV);
    });
    free(buffer);
    if (status != 0) return status;
    if (ferror(in)) return problemAt(&s, "the source cannot be read");
    if (doc->section_count == 0) return problemAt(&s, "the source has no section");
    vhFileWriteFini(doc);
    return 0;
}
