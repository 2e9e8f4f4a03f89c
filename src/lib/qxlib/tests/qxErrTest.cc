// Error objects: chains, reference counts, names, locations, text forms,
// building from message texts and parsing error lines.

#include "qxErr.h"
#include "qxErrReport.h"
#include "qxEx.h"
#include "qxStrBuf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Number of errors in a chain; 1000 means a cycle.
int chainLength(qxErr* e) {
    // Follows next until a null link or 1000 steps, so a cyclic chain still ends; a chain of three
    // errors gives 3 and a null chain gives 0.
    int n = 0;
    for (; e != nullptr && n < 1000; e = e->next) n++;
    return n;
}

// Maps a null C string to "<null>" so optional fields compare as std::string, and a null field
// stays distinct from an empty one.
std::string orEmpty(const char* s) {
    return s ? s : "<null>";
}

}  // namespace

// Each row builds one error and checks style 0 (terse, "tool-Letter-number: location: text") and
// style 1 (verbose, "tool: Word number: location: text"); a zero number drops the number, an empty
// location counts as none, severity 17 prints as Error, -3 keeps its sign ("S--3"), a null text
// prints as nothing, and the tool "USER_FORMATTED" prints the text alone.
TEST(qxErr, TextForms) {
    struct Case {
        const char* tool;
        int severity;
        int number;
        const char* location;
        const char* text;
        const char* terse;
        const char* verbose;
    } cases[] = {
        {"qxlib", qxErrSevWarning, 1402, nullptr, "x", "qxlib-W-1402: x", "qxlib: Warning 1402: x"},
        {"qxlib", qxErrSevWarning, 0, nullptr, "x", "qxlib-W: x", "qxlib: Warning: x"},
        {"qxlib", qxErrSevWarning, 1402, "f, line 3", "x", "qxlib-W-1402: f, line 3: x",
         "qxlib: Warning 1402: f, line 3: x"},
        {"qxlib", qxErrSevNote, 5, "", "x", "qxlib-I-5: x", "qxlib: Note 5: x"},
        {"t", qxErrSevInternal, 9, nullptr, "y", "t-Z-9: y", "t: Internal Error 9: y"},
        {"t", qxErrSevStatus, -3, nullptr, "y", "t-S--3: y", "t: Status -3: y"},
        {"t", 17, 0, nullptr, "y", "t-E: y", "t: Error: y"},
        {"t", qxErrSevDisabled, 0, nullptr, nullptr, "t-D: ", "t: Disabled: "},
        {"USER_FORMATTED", qxErrSevFatal, 12, "loc", "as it stands", "as it stands",
         "as it stands"},
    };
    for (const Case& c : cases) {
        qxErr* e = qxErrCreate(c.location, c.tool, c.number, c.severity, 0, c.text);
        // The verbose form is streamed as the failure message so a failing row names itself.
        EXPECT_STREQ(qxErr_String(e, 0), c.terse) << c.verbose;
        EXPECT_STREQ(qxErr_String(e, 1), c.verbose);
        qxErrDestroy(e);
    }
}

// In a chain each later error starts on a new line with "+", a USER_FORMATTED error stays bare,
// and a newline inside a text is kept as it is.
TEST(qxErr, ChainTextAndContexts) {
    qxErr* chain = qxErrCreate("f, line 3", "qxlib", 1402, qxErrSevWarning, 0, "x");
    qxErrAppend(chain, qxErrCreate2("USER_FORMATTED", qxErrSevError, "plain"));
    qxErrAppend(chain, qxErrCreate2("vs", qxErrSevError, "two\nlines"));
    EXPECT_EQ(chainLength(chain), 3);
    EXPECT_STREQ(qxErr_String(chain, 1),
                 "qxlib: Warning 1402: f, line 3: x\n+plain\n+vs: Error: two\nlines");
    EXPECT_STREQ(qxErr_String(chain, 0), "qxlib-W-1402: f, line 3: x\n+plain\n+vs-E: two\nlines");

    // The text lives in the concatenation buffer of qxStrCat.
    const char* shared = qxErr_String(chain, 0);
    // Both calls hand back the same pointer, so a text from qxErr_String stays valid only until
    // the next call that uses the qxStrCat buffer.
    EXPECT_EQ(shared, qxStrCat("short", nullptr));

    // Contexts follow the style table: stderr and log verbose, the others terse.
    EXPECT_STREQ(qxErrString(chain->next->next, qxErrCtxStderr), "vs: Error: two\nlines");
    EXPECT_STREQ(qxErrString(chain->next->next, qxErrCtxStatusLine), "vs-E: two\nlines");
    EXPECT_STREQ(qxErrString(chain->next->next, qxErrCtxAlertBox), "vs-E: two\nlines");
    EXPECT_STREQ(qxErrString(chain->next->next, qxErrCtxLogFile), "vs: Error: two\nlines");
    // qxErrStyleV is global, so the stderr style is put back at once; qxErrStringAlloc returns a
    // copy of its own, which still holds the terse text after the restore and must be freed with
    // qxStrFree.
    qxErrStyleV[qxErrCtxStderr] = qxErrStyleTerse;
    char* copy = qxErrStringAlloc(chain->next->next, qxErrCtxStderr);
    qxErrStyleV[qxErrCtxStderr] = qxErrStyleVerbose;
    EXPECT_STREQ(copy, "vs-E: two\nlines");
    qxStrFree(copy);

    // A null chain gives an empty string, not a null pointer.
    EXPECT_STREQ(qxErr_String(nullptr, 1), "");
    qxErrDestroy(chain);
}

// Nested appends build a->b->c; each qxErrAppend returns the head it was given, so the inner call
// yields b and the outer one a.
TEST(qxErr, ReferenceCounts) {
    qxErr* a = qxErrCreate2("t", qxErrSevError, "a");
    qxErr* b = qxErrCreate2("t", qxErrSevError, "b");
    qxErr* c = qxErrCreate2("t", qxErrSevError, "c");
    EXPECT_EQ(qxErrAppend(a, qxErrAppend(b, c)), a);
    EXPECT_EQ(a->refCount, 1);

    // Copying adds one to every error of the chain and returns the same pointer.
    EXPECT_EQ(qxErrCopy(b), b);
    EXPECT_EQ(a->refCount, 1);
    EXPECT_EQ(b->refCount, 2);
    EXPECT_EQ(c->refCount, 2);

    // Destroying the head frees a only; b and c live on for their other holder.
    qxErrDestroy(a);
    EXPECT_EQ(b->refCount, 1);
    EXPECT_EQ(c->refCount, 1);
    EXPECT_STREQ(qxErrText(b), "b");
    EXPECT_STREQ(qxErrText(c), "c");
    qxErrDestroy(b);
    // A null chain is accepted by qxErrDestroy.
    qxErrDestroy(nullptr);
}

TEST(qxErr, AppendAndAppendText) {
    // A null argument on either side of qxErrAppend returns the other side unchanged, with no new
    // link.
    qxErr* a = qxErrCreate2("t", qxErrSevError, nullptr);
    EXPECT_EQ(qxErrAppend(a, nullptr), a);
    EXPECT_EQ(chainLength(a), 1);
    EXPECT_EQ(qxErrAppend(nullptr, a), a);

    // A null text leaves the text null; the first real text is taken as it is and each later one
    // is joined on a new line, so "first" then "second" give "first\nsecond".
    qxErrAppendText(a, nullptr);
    EXPECT_EQ(qxErrText(a), nullptr);
    qxErrAppendText(a, "first");
    EXPECT_STREQ(qxErrText(a), "first");
    qxErrAppendText(a, "second");
    EXPECT_STREQ(qxErrText(a), "first\nsecond");
    // A null error is accepted and nothing is changed.
    qxErrAppendText(nullptr, "ignored");
    qxErrDestroy(a);
}

TEST(qxErr, Accessors) {
    // The sixth argument, 99, is not read back by any accessor checked here.
    qxErr* e = qxErrCreate("here", "tool", 42, qxErrSevNote, 99, "what");
    EXPECT_STREQ(qxErrApp(e), "tool");
    EXPECT_STREQ(qxErrLocation(e), "here");
    EXPECT_STREQ(qxErrText(e), "what");
    EXPECT_EQ(qxErrNum(e), 42);
    EXPECT_EQ(qxErrSeverity(e), qxErrSevNote);
    EXPECT_EQ(e->next, nullptr);
    qxErrDestroy(e);

    // qxErrCreate2 takes no location or number, so they come back null and 0; a null tool is kept
    // as null.
    qxErr* two = qxErrCreate2(nullptr, qxErrSevStatus, nullptr);
    EXPECT_EQ(qxErrApp(two), nullptr);
    EXPECT_EQ(qxErrLocation(two), nullptr);
    EXPECT_EQ(qxErrNum(two), 0);
    qxErrDestroy(two);
}

// The callback returns 0 to stop the walk; qxErrLoop then returns 0, and after a full pass it
// returns 1.
TEST(qxErr, Loop) {
    qxErr* chain = qxErrCreate2("t", qxErrSevError, "1");
    qxErrAppend(chain, qxErrCreate2("t", qxErrSevError, "2"));
    qxErrAppend(chain, qxErrCreate2("t", qxErrSevError, "3"));
    std::string seen;
    // The string is passed through the qxWord argument as a pointer and cast back inside the
    // callback.
    auto upTo2 = [](qxErr* e, qxWord arg) {
        *reinterpret_cast<std::string*>(arg) += e->text;
        // Stopping on "2" means "3" is never visited, so seen ends as "12".
        return e->text[0] == '2' ? 0 : 1;
    };
    EXPECT_EQ(qxErrLoop(chain, upTo2, reinterpret_cast<qxWord>(&seen)), 0);
    EXPECT_EQ(seen, "12");

    // qxErrLoop2 hands over two words; here the second carries the separator character '.'.
    auto all = [](qxErr* e, qxWord a1, qxWord a2) {
        *reinterpret_cast<std::string*>(a1) += std::string(e->text) + char(a2);
        return 1;
    };
    seen.clear();
    EXPECT_EQ(qxErrLoop2(chain, all, reinterpret_cast<qxWord>(&seen), '.'), 1);
    EXPECT_EQ(seen, "1.2.3.");
    qxErrDestroy(chain);
}

TEST(qxErr, LocationTexts) {
    // A zero line drops the ", line" part, and an empty or null file name gives null, not an empty
    // text; qxErrLocationMessage drops only a missing name and keeps line and message.
    EXPECT_STREQ(qxErrLocationLine("f", 3), "f, line 3");
    EXPECT_STREQ(qxErrLocationLine("f", 0), "f");
    EXPECT_EQ(qxErrLocationLine("", 3), nullptr);
    EXPECT_EQ(qxErrLocationLine(nullptr, 3), nullptr);
    EXPECT_STREQ(qxErrLocationFile("g.ks"), "g.ks");
    EXPECT_EQ(qxErrLocationFile(""), nullptr);
    EXPECT_STREQ(qxErrLocationMessage("m", 4, 1101), "m, line 4, message 1101");
    EXPECT_STREQ(qxErrLocationMessage("m", 0, 1101), "m, message 1101");
    EXPECT_STREQ(qxErrLocationMessage(nullptr, 4, 7), "line 4, message 7");
    EXPECT_STREQ(qxErrLocationMessage("", 0, 7), "message 7");
    EXPECT_STREQ(qxErrLocationRoutine("qxFoo"), "in call to routine qxFoo()");
    EXPECT_EQ(qxErrLocationRoutine(""), nullptr);

    // One shared buffer, cut at 511 characters.
    const char* first = qxErrLocationFile("a");
    // Each location call rewrites one shared buffer, so an earlier result changes under its
    // holder.
    EXPECT_EQ(qxErrLocationFile("b"), first);
    std::string longName(2000, 'n');
    EXPECT_EQ(strlen(qxErrLocationLine(longName.c_str(), 12)), 511u);
}

TEST(qxErr, SeverityNames) {
    // The arrays follow severity codes 0 to 6 in order, so word, letter and code are checked
    // against each other in both directions.
    const char* words[] = {"Error", "Status", "Note", "Warning",
                           "Fatal", "Internal Error", "Disabled"};
    const char letters[] = "ESIWFZD";
    for (int s = 0; s < 7; s++) {
        EXPECT_STREQ(qxErrSeverityToString(s), words[s]);
        EXPECT_EQ(qxErrSeverityToChar(s), letters[s]);
        EXPECT_EQ(qxErrStringToSeverity(words[s]), s);
        EXPECT_EQ(qxErrCharToSeverity(letters[s]), s);
        EXPECT_EQ(qxErrCharToSeverity(tolower(letters[s])), s);
    }
    // Codes out of range fall back to "Error" and 'E'.
    EXPECT_STREQ(qxErrSeverityToString(-1), "Error");
    EXPECT_STREQ(qxErrSeverityToString(7), "Error");
    EXPECT_EQ(qxErrSeverityToChar(100), 'E');
    EXPECT_EQ(qxErrCharToSeverity('w'), qxErrSevWarning);
    // An unknown letter, or a byte outside ASCII such as 0x80, maps to Error.
    EXPECT_EQ(qxErrCharToSeverity('Q'), qxErrSevError);
    EXPECT_EQ(qxErrCharToSeverity(0x80), qxErrSevError);
    // Words match without regard to case but only as whole words: "Internal" and "Warn" are not
    // accepted and give Error, as a null word does.
    EXPECT_EQ(qxErrStringToSeverity("wARNING"), qxErrSevWarning);
    EXPECT_EQ(qxErrStringToSeverity("internal error"), qxErrSevInternal);
    EXPECT_EQ(qxErrStringToSeverity("Internal"), qxErrSevError);
    EXPECT_EQ(qxErrStringToSeverity("Warn"), qxErrSevError);
    EXPECT_EQ(qxErrStringToSeverity(nullptr), qxErrSevError);
}

// e is "new"; p is "old"->"older", so linking p behind e makes a chain of 3.
TEST(qxErr, LinkPendingNeverMakesACycle) {
    // Disjoint chains: the pending chain goes behind.
    qxErr* e = qxErrCreate2("t", qxErrSevError, "new");
    qxErr* p = qxErrCreate2("t", qxErrSevError, "old");
    qxErrAppend(p, qxErrCreate2("t", qxErrSevError, "older"));
    EXPECT_EQ(qxErr_LinkPending(e, p), e);
    EXPECT_EQ(chainLength(e), 3);

    // The pending error already in the chain (a catcher appended it): nothing.
    EXPECT_EQ(qxErr_LinkPending(e, p), e);
    EXPECT_EQ(chainLength(e), 3);
    // Only a tail shared: nothing either.
    qxErr* other = qxErrCreate2("t", qxErrSevError, "other");
    // qxErrCopy gives other a reference of its own to "older", so destroying other later releases
    // only that share and e's chain stays whole.
    other->next = qxErrCopy(p->next);
    // other only shares its tail with e's chain, and the test expects e unchanged, still 3 long.
    EXPECT_EQ(qxErr_LinkPending(e, other), e);
    EXPECT_EQ(chainLength(e), 3);
    EXPECT_EQ(qxErr_LinkPending(e, e), e);
    EXPECT_EQ(chainLength(e), 3);
    // With a null new error the pending chain is returned, and with a null pending chain the new
    // error.
    EXPECT_EQ(qxErr_LinkPending(nullptr, p), p);
    EXPECT_EQ(qxErr_LinkPending(e, nullptr), e);
    qxErrDestroy(other);
    qxErrDestroy(e);
}

// A leading "[X]" sets the severity from its letter and is removed from the text; malformed fields
// give Error and put a qxlib error, numbered per row, in front of the built one.
TEST(qxErr, BuildFromGeneratedText) {
    struct Case {
        const char* text;
        int cut;
        // The expected wrapper number in each row comes from that row's shape of text: 1101, 1104,
        // 1106, 1107 or 1110.
        int wrapper;            // number of the "qxlib" wrapper, -1 for none
        int severity;           // of the built error
        const char* builtText;  // of the built error
    } cases[] = {
        {"[W]hello", 0, -1, qxErrSevWarning, "hello"},
        {"[ i ] spaced", 0, -1, qxErrSevNote, " spaced"},
        {"[]Z]odd", 0, -1, qxErrSevInternal, "odd"},
        {"[Q]unknown letter", 0, -1, qxErrSevError, "unknown letter"},
        {"[W]two]brackets", 0, -1, qxErrSevWarning, "two]brackets"},
        {"hello", 0, 1101, qxErrSevError, "hello"},
        {"", 0, 1101, qxErrSevError, ""},
        {"[W", 0, 1104, qxErrSevError, "[W"},
        {"[", 0, 1104, qxErrSevError, "["},
        {"[]]]", 0, 1104, qxErrSevError, "[]]]"},
        {"[ ]text", 0, 1106, qxErrSevError, "[ ]text"},
        {"[W]", 0, 1107, qxErrSevError, "[W]"},
        {"[F]cut off", 1, 1110, qxErrSevFatal, "cut off"},
    };
    for (const Case& c : cases) {
        // The arguments are location, tool, number, message text and cut flag; the built error
        // carries the first three.
        qxErr* e = qxErr_BuildFromText("loc", "vs", 31, c.text, c.cut);
        qxErr* built = e;
        // The wrapper has tool "qxlib", no location, and the built error as its only successor.
        if (c.wrapper >= 0) {
            EXPECT_STREQ(e->tool, "qxlib") << c.text;
            EXPECT_EQ(e->number, c.wrapper) << c.text;
            EXPECT_EQ(e->location, nullptr) << c.text;
            built = e->next;
            ASSERT_NE(built, nullptr) << c.text;
        }
        EXPECT_EQ(chainLength(e), c.wrapper >= 0 ? 2 : 1) << c.text;
        EXPECT_STREQ(built->tool, "vs") << c.text;
        EXPECT_EQ(built->number, 31) << c.text;
        EXPECT_STREQ(built->location, "loc") << c.text;
        EXPECT_EQ(built->severity, c.severity) << c.text;
        EXPECT_EQ(orEmpty(built->text), c.builtText) << c.text;
        qxErrDestroy(e);
    }

    // A severity field longer than the token buffer still finds its "]".
    std::string longField = "[" + std::string(300, 'W') + "]long";
    // Even with a 300-character field the severity is found and the text after the closing bracket
    // is kept.
    qxErr* e = qxErr_BuildFromText(nullptr, "vs", 1, longField.c_str(), 0);
    EXPECT_EQ(e->severity, qxErrSevWarning);
    EXPECT_STREQ(e->text, "long");
    qxErrDestroy(e);
    // A null text gets the 1101 wrapper, the same as text without a bracket.
    e = qxErr_BuildFromText(nullptr, "vs", 1, nullptr, 0);
    EXPECT_EQ(e->number, 1101);
    qxErrDestroy(e);
}

// When the tool is "qxlib" and the number is 1101, 1104 or 1110, a malformed text gets a fixed
// error numbered 0 with a routine location in front, not another built message, and the original
// error follows it.
TEST(qxErr, BuildLoopGuard) {
    // A malformed "qxlib" wrapping message gets the fixed wrapper, not another message.
    for (int number : {1101, 1104, 1110}) {
        qxErr* e = qxErr_BuildFromText(nullptr, "qxlib", number, "no bracket", 0);
        EXPECT_STREQ(e->tool, "qxlib");
        EXPECT_EQ(e->number, 0);
        EXPECT_EQ(e->severity, qxErrSevError);
        EXPECT_STREQ(e->location, "in call to routine qxErrBuildVa()");
        EXPECT_STREQ(e->text,
                     "Problem building internal Error Handling message.  Perhaps someone "
                     "should not have alterned the qxlib message file.");
        ASSERT_EQ(chainLength(e), 2);
        EXPECT_EQ(e->next->number, number);
        EXPECT_STREQ(e->next->text, "no bracket");
        qxErrDestroy(e);
    }
    // Other "qxlib" numbers are wrapped normally.
    qxErr* e = qxErr_BuildFromText(nullptr, "qxlib", 1111, "no bracket", 0);
    EXPECT_EQ(e->number, 1101);
    qxErrDestroy(e);
}

TEST(qxErr, BuildNamesTheMessage) {
    // qxErrBuild looks up the text of message 1502 for "qxlib" and fills the two string arguments
    // into it, with no wrapper.
    qxErr* e = qxErrBuild("here", "qxlib", 1502, "ex", "catch_signals");
    EXPECT_STREQ(e->tool, "qxlib");
    EXPECT_EQ(e->number, 1502);
    EXPECT_EQ(e->severity, qxErrSevError);
    EXPECT_STREQ(e->location, "here");
    EXPECT_STREQ(e->text, "The preferences of ex already have an option catch_signals.");
    EXPECT_EQ(chainLength(e), 1);
    qxErrDestroy(e);

    // Arguments whose kinds do not suit the text are never formatted.
    e = qxErrBuild(nullptr, "qxlib", 1502, 7, 8);
    EXPECT_STREQ(e->text, "*** internal message file error; message #1502");
    qxErrDestroy(e);
}

// Lines have the form "tool: Severity [number]: [location: ]text"; a leading "+" and blanks are
// skipped, the severity word ignores case, an unknown word gives Error but the line is kept, a
// number too large is clamped to 2147483647, and the first ": " field after the severity becomes
// the location only when more text follows it.
TEST(qxErr, CreateFromString) {
    struct Case {
        const char* line;
        const char* tool;   // null: no error expected
        int severity;
        int number;
        const char* location;
        const char* text;
    } cases[] = {
        {"qxlib: Warning 1402: f, line 3: x", "qxlib", qxErrSevWarning, 1402, "f, line 3", "x"},
        {"qxlib: Warning: x", "qxlib", qxErrSevWarning, 0, nullptr, "x"},
        {"+qxlib: Note 7: loc: a: b", "qxlib", qxErrSevNote, 7, "loc", "a: b"},
        {"  vs:   status 12  : where:  text", "vs", qxErrSevStatus, 12, "where", " text"},
        {"qxlib: Internal Error 9: x", "qxlib", qxErrSevInternal, 9, nullptr, "x"},
        {"qxlib: internal error: loc: x", "qxlib", qxErrSevInternal, 0, "loc", "x"},
        {"qxlib: Internal 9: x", "qxlib", qxErrSevError, 9, nullptr, "x"},
        {"qxlib: Bogus 12: x", "qxlib", qxErrSevError, 12, nullptr, "x"},
        {"qxlib: Error -4: x", "qxlib", qxErrSevError, -4, nullptr, "x"},
        {"qxlib: Error 99999999999: x", "qxlib", qxErrSevError, 2147483647, nullptr, "x"},
        {"t: Fatal: loc: ", "t", qxErrSevFatal, 0, nullptr, "loc"},
        {"t: Error: a:b", "t", qxErrSevError, 0, nullptr, "a:b"},
        {"qxlib: x", nullptr, 0, 0, nullptr, nullptr},
        {"qxlib: Warning: ", nullptr, 0, 0, nullptr, nullptr},
        {"qxlib:  : x", nullptr, 0, 0, nullptr, nullptr},
        {"", nullptr, 0, 0, nullptr, nullptr},
        {"   ", nullptr, 0, 0, nullptr, nullptr},
        {"no separators at all", nullptr, 0, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Rows with a null tool expect no error at all: no severity field, an empty text, a blank
        // severity field, or a blank line.
        qxErr* e = qxErrCreateFromString(c.line);
        if (c.tool == nullptr) {
            EXPECT_EQ(e, nullptr) << c.line;
            // qxErrDestroy takes null, so a row that wrongly gets null still runs its cleanup.
            qxErrDestroy(e);
            continue;
        }
        ASSERT_NE(e, nullptr) << c.line;
        EXPECT_STREQ(e->tool, c.tool) << c.line;
        EXPECT_EQ(e->severity, c.severity) << c.line;
        EXPECT_EQ(e->number, c.number) << c.line;
        EXPECT_EQ(orEmpty(e->location), orEmpty(c.location)) << c.line;
        EXPECT_EQ(orEmpty(e->text), orEmpty(c.text)) << c.line;
        qxErrDestroy(e);
    }
    EXPECT_EQ(qxErrCreateFromString(nullptr), nullptr);

    // A location is cut at 511 characters; a text, in either place, never.
    std::string longLine = "t: Error: " + std::string(600, 'L') + ": text";
    // A 600-character location comes back as 511 characters, while the text after it is kept
    // whole.
    qxErr* e = qxErrCreateFromString(longLine.c_str());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(strlen(e->location), 511u);
    EXPECT_STREQ(e->text, "text");
    qxErrDestroy(e);
    std::string longText(2000, 'T');
    // A 2000-character text with no location is kept whole, unlike a location.
    e = qxErrCreateFromString(("t: Error: " + longText).c_str());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text, longText);
    qxErrDestroy(e);
}

// For every severity, with and without a location and a number, the verbose text is parsed back to
// the same fields, two-word "Internal Error" included.
TEST(qxErr, VerboseTextParsesBack) {
    for (int severity = 0; severity < 7; severity++) {
        for (const char* location : {(const char*)nullptr, "f, line 3"}) {
            for (int number : {0, 1402}) {
                qxErr* e = qxErrCreate(location, "qxlib", number, severity, 0, "the text");
                // The verbose text lives in the shared buffer, but it is only read before the next
                // string call.
                qxErr* back = qxErrCreateFromString(qxErr_String(e, 1));
                ASSERT_NE(back, nullptr);
                EXPECT_STREQ(back->tool, "qxlib");
                EXPECT_EQ(back->severity, severity);
                EXPECT_EQ(back->number, number);
                EXPECT_EQ(orEmpty(back->location), orEmpty(location));
                EXPECT_STREQ(back->text, "the text");
                qxErrDestroy(back);
                qxErrDestroy(e);
            }
        }
    }
}

/*
 * ----------------------------------------------------------------------
 * Error files
 * ----------------------------------------------------------------------
 */

namespace {

// What a reading delivered: each chain's verbose text.
struct Delivered {
    // Verbose texts in the order the reader delivered the chains.
    std::vector<std::string> chains;
    // Count of chains after which the callback returns 0; since the size is at least 1 after a
    // push, 0 never stops.
    size_t stopAfter = 0;   // return 0 on this chain (1-based); 0: never
};

// The callback owns each chain: it saves the verbose text, destroys the chain, and returns nonzero
// to go on.
int collect(qxErr* chain, qxWord arg) {
    Delivered* d = reinterpret_cast<Delivered*>(arg);
    d->chains.push_back(qxErr_String(chain, 1));
    qxErrDestroy(chain);
    return d->chains.size() != d->stopAfter;
}

int readText(const std::string& text, Delivered& d) {
    // fmemopen takes a non-const buffer; mode "r" only reads it, so the const_cast leaves the
    // string unchanged.
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    // The result is 1 when the whole text was read and 0 when the callback stopped the reading.
    int result = qxErrReadErrorFile(f, collect, reinterpret_cast<qxWord>(&d));
    fclose(f);
    return result;
}

}  // namespace

// A line starting with "tool: Severity" opens a chain, a "+" line joins it, a line of blanks then
// ":" adds to the last error's text, and any other line ends the chain; lines that fit the shape
// but fail to parse, lines with no severity word, and orphan continuations are dropped.
TEST(qxErr, ReadErrorFile) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> chains;
    } cases[] = {
        {"one line", "qxlib: Warning 1402: f, line 3: x\n", {"qxlib: Warning 1402: f, line 3: x"}},
        {"chain and continuation",
         "a: Error 1: first\n+b: Note: second\n  : more\n\t:and more\nc: Warning: third\n",
         {"a: Error 1: first\n+b: Note: second\n  : more\n\t:and more", "c: Warning: third"}},
        {"other lines end a chain",
         "a: Error: x\nrandom text\n: orphan continuation\nb: Error: y",
         {"a: Error: x", "b: Error: y"}},
        {"a chained line starts a chain", "+a: Error: x\n+b: Error: y\n",
         {"a: Error: x\n+b: Error: y"}},
        {"a matching line that does not parse", "a: Error: x\nt: Error:  \nb: Error: y\n",
         {"a: Error: x", "b: Error: y"}},
        {"two-word severity", "t: Internal Error 12: loc: x\n+u: Internal Error: y\n",
         {"t: Internal Error 12: loc: x\n+u: Internal Error: y"}},
        {"carriage returns", "a: Error: x\r\n+b: Fatal 3: y\r\n", {"a: Error: x\n+b: Fatal 3: y"}},
        {"runs of blanks", "a:   Warning   12:   x\n", {"a: Warning 12: x"}},
        {"no severity word", "a: 12: x\n", {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        Delivered d;
        // The reader returns 1 in every row, empty input included.
        EXPECT_EQ(readText(c.file, d), 1) << c.name;
        EXPECT_EQ(d.chains, c.chains) << c.name;
    }
}

TEST(qxErr, ErrorFileRoundTrip) {
    qxErr* chain = qxErrCreate("f, line 3", "qxlib", 1402, qxErrSevInternal, 0, "x");
    qxErrAppend(chain, qxErrCreate(nullptr, "vs", 0, qxErrSevNote, 0, "y"));
    qxErr* second = qxErrCreate(nullptr, "kestrel", 7, qxErrSevWarning, 0, "z");
    // One text at a time: each call rewrites the shared buffer.
    std::string first = qxErr_String(chain, 1);
    std::string next = qxErr_String(second, 1);
    Delivered d;
    // Verbose texts written one per line read back to the same texts, two-word severity and chain
    // included.
    EXPECT_EQ(readText(first + "\n" + next + "\n", d), 1);
    EXPECT_EQ(d.chains, (std::vector<std::string>{first, next}));
    qxErrDestroy(chain);
    qxErrDestroy(second);
}

TEST(qxErr, ReadErrorFileStopsAndCleansUp) {
    // The first chain spans two lines, so stopping after one chain delivers both lines together.
    std::string file = "a: Error: 1\n+a: Error: 1b\nb: Error: 2\nc: Error: 3\n";
    Delivered d;
    d.stopAfter = 1;
    EXPECT_EQ(readText(file, d), 0);
    EXPECT_EQ(d.chains, std::vector<std::string>{"a: Error: 1\n+a: Error: 1b"});
    d = Delivered();
    d.stopAfter = 3;
    // Stopping on the last chain still returns 0, though nothing is left to read.
    EXPECT_EQ(readText(file, d), 0);   // the last chain stopped it
    EXPECT_EQ(d.chains.size(), 3u);

    // A throwing callback: the chain being read is freed (the leak checker
    // would see it) and the exception goes on.
    auto thrower = [](qxErr* chain, qxWord) -> int {
        // The callback owns the chain, so it frees it before throwing, as collect does.
        qxErrDestroy(chain);
        qxExThrow2(qxExFailed, "t", qxErrSevError, "stop");
    };
    bool caught = false;
    qxExTry(qxExAll, [&] {
        FILE* f = fmemopen(const_cast<char*>(file.data()), file.size(), "r");
        // The inner catch closes the stream and rethrows the same tag and error, so the outer
        // catch still sees "stop".
        qxExTry(qxExAll, [&] { qxErrReadErrorFile(f, thrower, 0); }, [&] {
            fclose(f);
            qxExThrow(qxExTagV, qxExErrV);
        });
    }, [&] {
        caught = true;
        EXPECT_STREQ(qxExErrV->text, "stop");
        // Disposing of the caught error clears qxExErrV, which later tests expect to find empty.
        qxExDispose();
    });
    EXPECT_TRUE(caught);
}

TEST(qxErr, ReadErrorFileLongLines) {
    // Lines of any length; a long run of blanks costs no more than its length.
    std::string longText(100000, 'x');
    // This line has no severity word, so it ends the first chain and is dropped; only two chains
    // come out.
    std::string blanks = "a:" + std::string(20000, ' ') + "b\n";
    Delivered d;
    EXPECT_EQ(readText("a: Error: " + longText + "\n" + blanks + "b: Error: y\n", d), 1);
    ASSERT_EQ(d.chains.size(), 2u);
    EXPECT_EQ(d.chains[0], "a: Error: " + longText);
}

// The chain of "+c" errors also gets a ":more" line after every thousandth error.
TEST(qxErr, ReadErrorFileLongChains) {
    // 200,000 lines in two chains, one of continuation lines and one of
    // chained errors, read in time proportional to their length; the texts
    // are those a reading of a few lines of each kind gives, repeated.
    const int lines = 100000;
    std::string file = "a: Error 1: head\n";
    std::string first = "a: Error 1: head";
    for (int i = 0; i < lines; i++) {
        std::string line = " : line " + std::to_string(i);
        file += line + "\n";
        first += "\n" + line;
    }
    file += "b: Warning 2: start\n";
    std::string second = "b: Warning 2: start";
    for (int i = 0; i < lines; i++) {
        file += "+c: Note " + std::to_string(i + 1) + ": x\n";
        second += "\n+c: Note " + std::to_string(i + 1) + ": x";
        // The ":more" is read as a continuation line, so it joins the text of the "+c" error just
        // before it.
        if (i % 1000 == 0) {
            file += ":more\n";
            second += "\n:more";
        }
    }
    Delivered d;
    EXPECT_EQ(readText(file, d), 1);
    ASSERT_EQ(d.chains.size(), 2u);
    EXPECT_EQ(d.chains[0], first);
    EXPECT_EQ(d.chains[1], second);
}

/*
 * ----------------------------------------------------------------------
 * Plain reporting
 * ----------------------------------------------------------------------
 */

namespace {

// Points the error file at a temporary file for one test.
struct ErrFileCapture {
    // tmpfile opens the file for update, so the test can write reports into it and then read them
    // back.
    FILE* file = tmpfile();
    ErrFileCapture() { qxErrFileV = file; }
    // qxErrFileV is cleared before fclose so that no report writes to a closed stream after the
    // test.
    ~ErrFileCapture() {
        qxErrFileV = nullptr;
        fclose(file);
    }
    std::string text() {
        std::string all;
        // On an update stream a rewind is needed between writing and reading, and it also starts
        // the read from the beginning.
        rewind(file);
        for (int c; (c = getc(file)) != EOF;) all += char(c);
        return all;
    }
};

}  // namespace

TEST(qxErrReport, PrintsAndDisposesOfThePendingError) {
    ErrFileCapture capture;
    // Reports are printed in verbose form; the Disabled one is expected to print nothing.
    qxErrReport2("t", qxErrSevStatus, "status");
    qxErrReport2("t", qxErrSevDisabled, "never printed");
    qxErrReport(nullptr, qxErrCreate("loc", "t", 3, qxErrSevWarning, 0, "warned"));
    // qxErrYell writes its printf-style text as it is, with no tool or severity.
    qxErrYell("yelled %d\n", 42);

    // A catcher that leaves the error pending: the next report carries it.
    qxExTry(qxExAll, [] { qxExThrow2(qxExFailed, "t", qxErrSevError, "pending"); }, [] {});
    qxErrReport2("t", qxErrSevNote, "reported");
    EXPECT_EQ(qxExErrV, nullptr);

    // A report of the pending error itself, or of a chain that holds it,
    // prints it once.
    qxExTry(qxExAll, [] { qxExThrow2(qxExFailed, "t", qxErrSevError, "itself"); }, [] {});
    // Reporting the pending error itself, or a chain that already holds it, prints it only once
    // and clears qxExErrV.
    qxErrReport(nullptr, qxExErrV);
    qxExTry(qxExAll, [] { qxExThrow2(qxExFailed, "t", qxErrSevError, "cause"); }, [] {});
    qxErrReport(nullptr, qxErrAppend(qxErrCreate2("t", qxErrSevError, "wrapper"), qxExErrV));
    EXPECT_EQ(qxExErrV, nullptr);

    EXPECT_EQ(capture.text(),
              "t: Status: status\n"
              "t: Warning 3: loc: warned\n"
              "yelled 42\n"
              "t: Note: reported\n+t: Error: pending\n"
              "t: Error: itself\n"
              "t: Error: wrapper\n+t: Error: cause\n");
}

TEST(qxErrReport, OutputGoesThroughTheOutputRoutine) {
    // The output routine is a plain function pointer, so the lambda cannot capture; it records
    // into a static vector instead.
    static std::vector<std::string> seen;
    seen.clear();
    // The routine takes ownership of each error and must destroy it.
    qxErrOutFuncV = [](qxErrStream*, qxErr* error) {
        seen.push_back(qxErr_String(error, 0));
        qxErrDestroy(error);
    };
    qxErrOut2("t", qxErrSevWarning, "two");
    qxErrOut3("here", "t", qxErrSevNote, "three");
    qxErrOut(nullptr, qxErrCreate2("t", qxErrSevError, "one"));
    qxErrOutBuild(nullptr, nullptr, "qxlib", 1401, "x");
    // The plain reporter is restored at once, since the routine is global.
    qxErrOutFuncV = qxErrReport;
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], "t-W: two");
    EXPECT_EQ(seen[1], "t-I: here: three");
    EXPECT_EQ(seen[2], "t-E: one");
    // Only the prefix is checked, as the text of message 1401 is not given here.
    EXPECT_EQ(seen[3].rfind("qxlib-E-1401: ", 0), 0u);

    // By default the output routine is the plain reporter.
    ErrFileCapture capture;
    qxErrOut2("t", qxErrSevWarning, "plain");
    EXPECT_EQ(capture.text(), "t: Warning: plain\n");
}
