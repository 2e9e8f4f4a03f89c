// vhbc.cc -- the help builder's command:
//
//     vhbc SOURCE OUT                  compiles a help source (vhSource.h)
//     vhbc --dump FILE                 prints a help file's header, sections and index
//     vhbc --messages CATALOGUE.h OUT  makes the help of a message catalogue
//
// A problem with the input is printed on standard error as "FILE:LINE: why"
// and makes the exit status 1 (2 for a wrong command line); the output is
// written under a temporary name and renamed into place only when it is
// complete, so a failed run leaves none.

#include "vh.h"
#include "vhSource.h"

#include "qxDufsB.h"
#include "qxErr.h"
#include "qxEx.h"
#include "qxMsgComp.h"
#include "qxStr.h"
#include "qxStrBuf.h"
#include "qxUsage.h"
#include "vsSearch.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

// The text of the exception in flight (it is disposed of).
static std::string caughtText() {
    std::string text = qxExErrV != nullptr && qxErrText(qxExErrV) != nullptr ? qxErrText(qxExErrV)
                                                                            : "failed";
    qxExDispose();
    return text;
}

/*
 * writeOutput --
 *     Runs fill on a help file created under a temporary name beside out,
 *     and renames it into place when fill reports success.
 * Results:
 *     The exit status: 0, or 1 after the problem was printed.
 */
template <class Fill>
static int writeOutput(const char* input, const std::string& out, Fill&& fill) {
    const std::string temporary = out + ".tmp" + std::to_string(getpid()) + ".vhb";
    quorrDocument* doc = nullptr;
    int status = 1;
    qxExTry(qxExAll, [&] {
        doc = vhFileWriteInit(temporary.c_str());
        status = fill(doc);
    }, [&] {
        fprintf(stderr, "%s:0: %s\n", input, caughtText().c_str());
        status = 1;
    });
    vhFree(doc);
    if (status == 0 && rename(temporary.c_str(), out.c_str()) == 0) return 0;
    if (status == 0) fprintf(stderr, "%s:0: cannot rename: %s\n", out.c_str(), strerror(errno));
    remove(temporary.c_str());
    return 1;
}

/*
 * ----------------------------------------------------------------------
 * Compiling a source
 * ----------------------------------------------------------------------
 */

static int compileSource(const char* source, const char* out) {
    FILE* in = fopen(source, "r");
    if (in == nullptr) {
        fprintf(stderr, "%s:0: cannot open: %s\n", source, strerror(errno));
        return 1;
    }
    int status = writeOutput(source, out, [&](quorrDocument* doc) {
        vhSourceProblem problem;
        if (vhSourceCompile(in, doc, &problem) == 0) return 0;
        fprintf(stderr, "%s:%d: %s\n", source, problem.line, problem.why);
        return 1;
    });
    fclose(in);
    return status;
}

/*
 * ----------------------------------------------------------------------
 * Dumping a help file
 * ----------------------------------------------------------------------
 */

static void countLine(qxWord arg, const char*, int) {
    (*reinterpret_cast<long*>(arg))++;
}

static void printRows(const char* what, const quorrSection* rows, int32_t count) {
    printf("%s: %d\n", what, count);
    for (int32_t i = 0; i < count; i++)
        printf("  %s offset %ld length %ld\n", rows[i].name, rows[i].offset, rows[i].length);
}

/*
 * dumpFile --
 *     Prints the header, every section (name, offset, length) and the
 *     index of a help file; every section is read, so that a file that
 *     dumps is one the viewer can show.
 */
static int dumpFile(const char* file) {
    int status = 0;
    qxExTry(qxExAll, [&] {
        quorrDocument* doc = vhFileRead(file);
        qxExTry(qxExAll, [&] {
            long lines = 0;
            for (int32_t i = 0; i < doc->section_count; i++)
                vhFileReadSection(doc, i, countLine, reinterpret_cast<qxWord>(&lines));
        }, [&] {
            vhFree(doc);
            qxExThrow(qxExTagV, qxExErrV);
        });
        printf("topic: %s\nchapter: %s\nchapter number: %d\nindex offset: %ld\n", doc->topic,
               doc->chapter, doc->chapter_number, doc->index_offset);
        printRows("sections", doc->sections, doc->section_count);
        printRows("index", doc->index, doc->index_count);
        vhFree(doc);
    }, [&] {
        fprintf(stderr, "%s:0: %s\n", file, caughtText().c_str());
        status = 1;
    });
    return status;
}

/*
 * ----------------------------------------------------------------------
 * The help of a message catalogue
 * ----------------------------------------------------------------------
 */

namespace {
// One message of the catalogue.
struct Message {
    int number;
    char severity;          // the bracketed letter
    std::string text;       // after the bracket
    std::string arguments;  // the comment lines after the definition
};

// What the catalogue's reading collects.
struct Catalogue {
    const char* input = nullptr;
    std::string tool;
    std::vector<Message> messages;
    bool afterDefinition = false;   // comment lines still name arguments
    int problems = 0;
};
}  // namespace

// The text of a definition line's literal, decoded as the compiler does.
static bool literalOf(const char* line, std::string* text) {
    const char* open = strstr(line, "/*");
    const char* quote = open != nullptr ? strchr(open, '"') : nullptr;
    const char* close = quote != nullptr ? strstr(quote, "*/") : nullptr;
    if (close == nullptr) return false;
    std::string region(quote, close);
    std::vector<char> scratch(region.size() + 1);
    const char* after = qxStrCvtFromLiteral(region.c_str(), scratch.data(), int(scratch.size()), '"', 0);
    if (after == nullptr) return false;
    std::string inner(region.c_str() + 1, after - 1);
    qxStrBuf* decoded = qxStrCvtFromLiteralAlloc(inner.c_str());
    text->assign(decoded->text, size_t(decoded->length));
    qxStrBufDestroy(decoded);
    return true;
}

// The severity word of a bracket letter, or null for none.
static const char* severityWord(char letter) {
    for (int severity = qxErrSevError; severity <= qxErrSevDisabled; severity++) {
        if (qxErrSeverityToChar(severity) == letter) return qxErrSeverityToString(severity);
    }
    return nullptr;
}

/*
 * catalogueLine --
 *     The compiler's report of one line: definitions are kept, and the
 *     comment lines right after one name its arguments.
 */
static int catalogueLine(int code, int line, int number, const char* text, qxWord arg) {
    Catalogue* c = reinterpret_cast<Catalogue*>(arg);
    if (code < 0) {
        const char* detail = qxMsgCompDetail();
        fprintf(stderr, "%s:%d: %s\n", c->input, line, detail[0] != '\0' ? detail : "bad definition");
        c->problems++;
        return 1;
    }
    if (code == qxMsgCompPassed) {
        const char* p = text + strspn(text, " \t");
        if (c->afterDefinition && strncmp(p, "//", 2) == 0 && !c->messages.empty()) {
            p += 2;
            p += strspn(p, " \t");
            std::string& arguments = c->messages.back().arguments;
            if (!arguments.empty()) arguments += ' ';
            arguments += p;
            return 0;
        }
        c->afterDefinition = false;
        return 0;
    }
    c->afterDefinition = false;
    std::string literal;
    if (!literalOf(text, &literal)) return 0;
    if (number == -1) c->tool = literal;
    if (number <= 0) return 0;
    if (literal.size() < 3 || literal[0] != '[' || literal[2] != ']' ||
        severityWord(literal[1]) == nullptr) {
        return 0;   // a help text: no report
    }
    c->messages.push_back({number, literal[1], literal.substr(3), ""});
    c->afterDefinition = true;
    return 0;
}

// Writes a message's section: its title, text, severity and arguments.
static void writeMessage(quorrDocument* doc, const std::string& tool, const Message& m) {
    std::string name = tool + "-" + std::to_string(m.number);
    vhSectionAdd(doc, name.c_str(), vhFileFtell(doc), 0);
    std::string body = ".-s-." + name + " (" + severityWord(m.severity) + ")\n";
    size_t start = 0;
    while (start <= m.text.size()) {
        size_t end = m.text.find('\n', start);
        if (end == std::string::npos) end = m.text.size();
        body.append(m.text, start, end - start);
        body += '\n';
        start = end + 1;
    }
    body += "\nSeverity: ";
    body += severityWord(m.severity);
    body += "\nArguments: ";
    body += m.arguments.empty() ? "none" : m.arguments;
    body += "\n\n";
    vhFileWriteText(doc, body.c_str());
}

/*
 * catalogueHelp --
 *     Reads a catalogue with the message compiler (its output discarded)
 *     and writes a help file of chapter "Messages of TOOL" with a section
 *     "TOOL-N" for every message that has a severity, by number.
 */
static int catalogueHelp(const char* catalogue, const char* out) {
    FILE* in = fopen(catalogue, "r");
    if (in == nullptr) {
        fprintf(stderr, "%s:0: cannot open: %s\n", catalogue, strerror(errno));
        return 1;
    }
    Catalogue c;
    c.input = catalogue;
    FILE* scratch = tmpfile();
    qxExTry(qxExAll, [&] {
        qxDufsBFile* compiled = scratch != nullptr ? qxDufsBSetup(scratch, "w") : nullptr;
        if (compiled == nullptr) {
            fprintf(stderr, "%s:0: no scratch file: %s\n", catalogue, strerror(errno));
            c.problems++;
            return;
        }
        scratch = nullptr;   // the handle owns the stream now
        int status = qxMsgCompCompile(in, compiled, catalogueLine, reinterpret_cast<qxWord>(&c));
        qxDufsBFclose(compiled);
        if (status != 0 && c.problems == 0) {
            fprintf(stderr, "%s:0: %s\n", catalogue, qxMsgCompDetail());
            c.problems++;
        }
    }, [&] {
        fprintf(stderr, "%s:0: %s\n", catalogue, caughtText().c_str());
        c.problems++;
    });
    if (scratch != nullptr) fclose(scratch);
    fclose(in);
    if (c.problems == 0 && c.tool.empty()) {
        fprintf(stderr, "%s:0: the catalogue names no tool (a -1 definition)\n", catalogue);
        c.problems++;
    }
    if (c.problems != 0) return 1;
    return writeOutput(catalogue, out, [&](quorrDocument* doc) {
        vhSetTopicName(doc, (c.tool + "-err").c_str());
        vhSetChapterName(doc, ("Messages of " + c.tool).c_str());
        std::stable_sort(c.messages.begin(), c.messages.end(),
                         [](const Message& a, const Message& b) { return a.number < b.number; });
        for (const Message& m : c.messages) writeMessage(doc, c.tool, m);
        vhFileWriteFini(doc);
        return 0;
    });
}

static const qxUsageOption vhbcOptions[] = {
    {"--dump FILE", "prints a help file's header, sections and index"},
    {"--messages CATALOGUE.h OUT", "makes the help of a message catalogue"},
    {nullptr, nullptr},
};
static const qxUsage vhbcUsage = {"vhbc", "SOURCE OUT\n--dump FILE\n--messages CATALOGUE.h OUT",
                                  vhbcOptions, nullptr};

int main(int argc, char** argv) {
    qxUsageCheck(&vhbcUsage, argc, argv, qxUsageClosed, 2);
    vsSetexedir(argv[0]);
    if (argc == 3 && strcmp(argv[1], "--dump") == 0) return dumpFile(argv[2]);
    if (argc == 4 && strcmp(argv[1], "--messages") == 0) return catalogueHelp(argv[2], argv[3]);
    if (argc == 3 && argv[1][0] != '-') return compileSource(argv[1], argv[2]);
    qxUsageRefuse(&vhbcUsage, nullptr, 2);
}
