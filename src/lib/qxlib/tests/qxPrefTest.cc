// qxPrefTest.cc -- tests of preference databases: options and their values,
// the command line, the listing walks and the usage listing.

#include "qxPref.h"

#include "qxMsg.h"
#include "qxMsgTestUtil.h"
#include "qxStrBuf.h"
#include "qxTestProbe.h"
#include "qxlibMsg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The databases "quillamot" and "brastile" with a few options, made afresh
// for each test and freed after it.
struct qxPrefDatabase : testing::Test {
    // Each test gets these two databases, created in SetUp and freed in TearDown; q is the one
    // named "Quillamot", b the one named "brastile".
    qxPrefDB* q = nullptr;
    qxPrefDB* b = nullptr;

    void SetUp() override {
        // Makes unqualified options such as "-geometry" on the command line reach quillamot's
        // options. It is reset before every test because ShorthandCanBeDisabled changes it.
        qxPrefSetShorthand("quillamot");
        // The mixed-case spelling given here is the one the database keeps as its tool name, even
        // when it is later found through "QUILLAMOT".
        q = qxPrefCreate("Quillamot");
        b = qxPrefCreate("brastile");
        qxWord none = 0, count = 7;
        // A string option's value travels as the pointer itself stored in a qxWord. qxPrefAdd
        // takes the address of that word as the default.
        qxWord geometry = reinterpret_cast<qxWord>("640x480");
        qxPrefAdd(q, "geometry", qxStringVT, "Window size", &geometry);
        qxPrefAdd(q, "Verbose", qxYesNoVT, "Talk more", &none);
        qxPrefAdd(q, "count", qxIntVT, "How many", &count);
        // The same option name in a second database is a separate option; its help is null here,
        // and prefCollect would read that null if b were walked.
        qxPrefAdd(b, "geometry", qxStringVT, nullptr, &geometry);
    }
    // The databases are shared by reference count, so a test that creates an extra reference must
    // destroy it itself. The check below requires every caught error to have been disposed.
    void TearDown() override {
        qxPrefDestroy(q);
        qxPrefDestroy(b);
        EXPECT_EQ(qxExErrV, nullptr);
    }
    // Reads a string option's current word back as a C string.
    std::string str(qxPrefDB* db, const char* name) {
        return reinterpret_cast<const char*>(qxPrefVal(db, name));
    }
};

// A command line: the words and the vector handed to the parser, one slot
// longer than the count so that the slot after the last word can be seen.
struct CommandLine {
    // Owns the characters that argv points into; it must not be resized once the pointers are
    // taken.
    std::vector<std::string> words;
    std::vector<char*> argv;
    // The live count. The parser lowers it through a pointer as it removes the words it takes.
    int argc;
    explicit CommandLine(std::vector<std::string> w, const char* after = nullptr)
        : words(std::move(w)) {
        for (std::string& s : words) argv.push_back(s.data());
        argc = int(argv.size());
        // A marker one slot past the last word. After words are removed, the parser writes null at
        // the new argv[argc], so the marker shows whether anything beyond that slot was touched.
        argv.push_back(const_cast<char*>(after));
    }
    // The words still on the command line after parsing, read up to the possibly reduced count.
    std::vector<std::string> live() const {
        return std::vector<std::string>(argv.begin(), argv.begin() + argc);
    }
};

}  // namespace

/*
 * ----------------------------------------------------------------------
 * Options and values
 * ----------------------------------------------------------------------
 */

TEST_F(qxPrefDatabase, DatabasesAreSharedByToolName) {
    // A name differing only in case finds the existing database and raises its count from 1 to 2.
    // Destroying it once returns the count to 1, so TearDown still frees q.
    qxPrefDB* again = qxPrefCreate("QUILLAMOT");
    EXPECT_EQ(again, q);
    EXPECT_EQ(again->refCount, 2);
    qxPrefDestroy(again);
    EXPECT_STREQ(q->tool, "Quillamot");

    qxStrBuf* buf = qxStrBufCreate(16);
    // Formatting a value of the preference-database type yields the database's tool name.
    qxPref_FormatValue(qxPrefVT, reinterpret_cast<qxWord>(q), buf);
    EXPECT_STREQ(buf->text, "Quillamot");
    qxStrBufDestroy(buf);
}

TEST_F(qxPrefDatabase, NamesAreComparedInLowerCase) {
    EXPECT_EQ(qxPrefVal(q, "VERBOSE"), 0);
    EXPECT_EQ(qxPrefTypespec(q, "verbose"), qxYesNoVT);
    EXPECT_EQ(str(q, "Geometry"), "640x480");

    qxWord other = 1;
    // "Count" collides with "count" because names are compared in lower case. The add fails with
    // QXLIB_PREF_EXISTS and the old value 7 stays.
    qxTestCaught c = qxTestCatch([&] { qxPrefAdd(q, "Count", qxIntVT, nullptr, &other); });
    EXPECT_EQ(c.tag, qxExFailed);
    EXPECT_EQ(c.number, QXLIB_PREF_EXISTS);
    EXPECT_EQ(c.location, "in call to routine qxPrefAdd()");
    EXPECT_EQ(qxPrefVal(q, "count"), 7);

    c = qxTestCatch([&] { qxPrefVal(q, "NoSuch"); });
    EXPECT_EQ(c.number, QXLIB_PREF_UNKNOWN);
    EXPECT_EQ(c.location, "in call to routine qxPref()");
    EXPECT_NE(c.text.find("quillamot.NoSuch"), std::string::npos) << c.text;
    // The unary + turns each captureless lambda into a plain function pointer, so the initializer
    // list has one element type.
    for (auto op : {+[](qxPrefDB* d) { qxPrefRevert(d, "x"); },
                    +[](qxPrefDB* d) { qxPrefChanged(d, "x"); },
                    +[](qxPrefDB* d) { qxPrefSetval(d, "x", nullptr); }}) {
        EXPECT_EQ(qxTestCatch([&] { op(q); }).number, QXLIB_PREF_UNKNOWN);
    }
}

TEST_F(qxPrefDatabase, SetvalCopiesAndRevertRestoresTheDefault) {
    // Never changed: revert leaves value and flags alone.
    qxPrefRevert(q, "geometry");
    // The option record is read directly so its flag bits can be checked after each step.
    qxPrefOption* o = qxPref_Find(q, "geometry");
    EXPECT_EQ(o->flags, qxPrefFlagCompatible);
    EXPECT_EQ(qxPrefVal(q, "geometry"), qxPrefDefault(q, "geometry"));

    char text[] = "100x100";
    qxWord w = reinterpret_cast<qxWord>(text);
    qxPrefSetval(q, "geometry", &w);
    // Changing the caller's buffer after Setval must not reach the option.
    text[0] = '9';   // the option holds its own copy
    EXPECT_EQ(str(q, "geometry"), "100x100");
    EXPECT_EQ(qxPrefChanged(q, "geometry"), 1);
    EXPECT_EQ(o->flags, qxPrefFlagCompatible | qxPrefFlagChanged | qxPrefFlagSetval);

    // Setting an option to its own current value copies before freeing.
    qxWord own = qxPrefVal(q, "geometry");
    qxPrefSetval(q, "geometry", &own);
    EXPECT_EQ(str(q, "geometry"), "100x100");

    qxPrefRevert(q, "geometry");
    EXPECT_EQ(qxPrefChanged(q, "geometry"), 0);
    EXPECT_EQ(str(q, "geometry"), "640x480");
    EXPECT_EQ(o->flags, qxPrefFlagCompatible);

    // An argument of 2 clears the compatible flag and 1 sets it again; no other flag is set.
    qxPrefCompatible(q, "geometry", 2);
    EXPECT_EQ(o->flags, 0);
    qxPrefCompatible(q, "geometry", 1);
    EXPECT_EQ(o->flags, qxPrefFlagCompatible);
}

// Collects the option names a walk visits.
static int prefCollect(qxWord context, qxPrefDB*, const char* tool, const char* option,
                       const char* help, qxTypespec*, qxWord*, qxWord*, int changed) {
    // The walk's context word carries the address of the vector being filled.
    auto* seen = reinterpret_cast<std::vector<std::string>*>(context);
    // Each visit is recorded as "tool.option help", with "*" after the name when the option has
    // changed; e.g. "Quillamot.count* How many".
    seen->push_back(std::string(tool) + "." + option + (changed ? "*" : "") + " " + help);
    // Returning 0 ends the walk. This happens after an option named "stop", or once 100 entries
    // are collected so a runaway walk still ends.
    return seen->size() < 100 && strcmp(option, "stop") != 0;
}

TEST_F(qxPrefDatabase, WalksGoInSequenceOrderAndHideTildeOptions) {
    qxWord none = 0;
    // Help text beginning with "~~" keeps the option out of the user walk, though the full walk
    // still visits it.
    qxPrefAdd(q, "secret", qxIntVT, "~~internal", &none);
    // The help is taken from the "qxlib" message file by number. The expected entry on 233 is
    // built from the same message.
    qxPrefAdd2(q, "fromMsg", qxIntVT, "qxlib", QXLIB_HELP_STDOUT, &none);
    // Replacing an option gives it a new place at the end.
    EXPECT_EQ(qxPrefReplace(q, "GEOMETRY", qxStringVT, "Size", &none), 1);
    EXPECT_EQ(qxPrefReplace(q, "fresh", qxIntVT, "", &none), 0);
    qxWord one = 1;
    qxPrefSetval(q, "count", &one);

    std::vector<std::string> all, users;
    qxPrefForEachOption(q, prefCollect, reinterpret_cast<qxWord>(&all));
    qxPrefForEachUserOption(q, prefCollect, reinterpret_cast<qxWord>(&users));
    std::string stdoutHelp = "Quillamot.fromMsg " +
                             std::string(qxMsgStatic(qxMsgFile(), QXLIB_HELP_STDOUT));
    // Sequence order is the order of adding, with the replaced GEOMETRY moved behind fromMsg. Only
    // count is marked changed, by the Setval above.
    EXPECT_EQ(all, (std::vector<std::string>{"Quillamot.Verbose Talk more",
                                             "Quillamot.count* How many",
                                             "Quillamot.secret ~~internal", stdoutHelp,
                                             "Quillamot.GEOMETRY Size", "Quillamot.fresh "}));
    EXPECT_EQ(users, (std::vector<std::string>{"Quillamot.Verbose Talk more",
                                               "Quillamot.count* How many", stdoutHelp,
                                               "Quillamot.GEOMETRY Size", "Quillamot.fresh "}));

    // The sort ignores case: count, fresh, fromMsg, GEOMETRY, secret, Verbose. That is why
    // "Verbose" comes last, not first.
    qxPrefAlphabetize(q);
    all.clear();
    qxPrefForEachOption(q, prefCollect, reinterpret_cast<qxWord>(&all));
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0], "Quillamot.count* How many");
    EXPECT_EQ(all[5], "Quillamot.Verbose Talk more");

    // A callback result of 0 ends the walk of one database only.
    qxPrefAdd(b, "stop", qxIntVT, nullptr, &none);
    qxPrefAdd(b, "after", qxIntVT, nullptr, &none);
    std::vector<std::string> every;
    // b holds geometry, stop and after. The walk records the first two, stops at "stop", and
    // returns 0.
    EXPECT_EQ(qxPrefForEachOption(b, prefCollect, reinterpret_cast<qxWord>(&every)), 0);
    EXPECT_EQ(every.size(), 2u);
    every.clear();
    // Walking every database returns 1 even though b's walk stopped. The stop ended only b's walk:
    // quillamot's options are still seen and "brastile.after" is not.
    EXPECT_EQ(qxPrefForEachOption(nullptr, prefCollect, reinterpret_cast<qxWord>(&every)), 1);
    EXPECT_NE(std::find(every.begin(), every.end(), "Quillamot.fresh "), every.end());
    EXPECT_EQ(std::find(every.begin(), every.end(), "brastile.after "), every.end());
}

// File-level counters, because the callbacks below are captureless lambdas and cannot capture.
static int prefSpecialCreates, prefSpecialFrees;

TEST(qxPref, SpecialTypespecsSeeCreationAndFreeing) {
    // A new typespec that reuses the integer type block and parameters, so only its identity marks
    // it as special.
    static qxTypespec special = {"prefSpecialVT", &qxIntTB, qxIntTS.params, 1};
    // The create routine gets pointers to the default and current words, which are distinct. The
    // free routine runs when the database is destroyed.
    qxPrefRegisterSpecialTs(
        &special, [](qxWord* def, qxWord* cur) {
            prefSpecialCreates++;
            EXPECT_EQ(*def, 5);
            EXPECT_EQ(def == cur, false);
            *cur = 6;   // the routine may change the words
        },
        [](qxWord*, qxWord* cur) {
            prefSpecialFrees++;
            EXPECT_EQ(*cur, 6);
        });
    qxPrefDB* db = qxPrefCreate("specialtool");
    qxWord five = 5;
    qxPrefAdd(db, "s", &special, nullptr, &five);
    EXPECT_EQ(prefSpecialCreates, 1);
    // 6, not 5: the create routine's write to the current word is what the option holds.
    EXPECT_EQ(qxPrefVal(db, "s"), 6);
    qxPrefDestroy(db);
    EXPECT_EQ(prefSpecialFrees, 1);
}

/*
 * ----------------------------------------------------------------------
 * The command line
 * ----------------------------------------------------------------------
 */

TEST_F(qxPrefDatabase, CommandLineTakesTheWordsOfKnownOptions) {
    // 81 characters, a length the cases below show is too long to be taken as a tool or option
    // name.
    std::string longName(81, 'g');
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> left;
        const char* geometry;       // quillamot.geometry afterwards
        qxWord verbose, count;
        const char* brastile;       // brastile.geometry afterwards
    } cases[] = {
        {{"prog", "-geometry", "100x100", "file"}, {"prog", "file"}, "100x100", 0, 7, "640x480"},
        {{"prog", "-brastile.geometry", "1x1"}, {"prog"}, "640x480", 0, 7, "1x1"},
        {{"prog", "-QUILLAMOT.Geometry", "2x2"}, {"prog"}, "2x2", 0, 7, "640x480"},
        {{"prog", "-.geometry", "3x3"}, {"prog"}, "3x3", 0, 7, "640x480"},
        // Booleans take their value from the sign and leave the next word.
        {{"prog", "+verbose", "x"}, {"prog", "x"}, "640x480", 1, 7, "640x480"},
        {{"prog", "+verbose", "-verbose"}, {"prog"}, "640x480", 0, 7, "640x480"},
        // Repeated options: the last one wins.
        {{"prog", "-count", "1", "+count", "2", "-count", "3"}, {"prog"}, "640x480", 0, 3,
         "640x480"},
        // Unknown options and tools, a lone "-", names too long, a value
        // missing at the end: left in place.
        {{"prog", "-nosuch", "1", "-other.count", "1", "-", "+"},
         {"prog", "-nosuch", "1", "-other.count", "1", "-", "+"}, "640x480", 0, 7, "640x480"},
        {{"prog", "-" + longName + ".count", "1", "-quillamot." + longName, "1"},
         {"prog", "-" + longName + ".count", "1", "-quillamot." + longName, "1"}, "640x480",
         0, 7, "640x480"},
        {{"prog", "-quillamot.", "1", "-count"}, {"prog", "-quillamot.", "1", "-count"},
         "640x480", 0, 7, "640x480"},
        // A negative number is a value.
        {{"prog", "-count", "-5"}, {"prog"}, "640x480", 0, -5, "640x480"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[1]);
        // Every case starts from defaults and from cleared command-line flags, so the cases do not
        // depend on each other.
        for (const char* name : {"geometry", "verbose", "count"}) qxPrefRevert(q, name);
        qxPrefRevert(b, "geometry");
        for (qxPrefDB* db : {q, b}) {
            for (const char* name : {"geometry", "verbose", "count"}) {
                if (qxPrefOption* o = qxPref_Find(db, name)) o->flags &= ~qxPrefFlagCmdline;
            }
        }
        CommandLine cl(c.words, "after");
        // A null database parses against all databases; the call returns 1 here in every case.
        EXPECT_EQ(qxPrefParse(nullptr, &cl.argc, cl.argv.data()), 1);
        EXPECT_EQ(cl.live(), c.left);
        EXPECT_EQ(str(q, "geometry"), c.geometry);
        EXPECT_EQ(qxPrefVal(q, "verbose"), c.verbose);
        EXPECT_EQ(qxPrefVal(q, "count"), c.count);
        EXPECT_EQ(str(b, "geometry"), c.brastile);
        // The slot after the last word is null once words were taken.
        if (c.left.size() < c.words.size()) {
            EXPECT_EQ(cl.argv[size_t(cl.argc)], nullptr);
        }
        EXPECT_STREQ(cl.argv.back(), "after");
    }
    // The last case, "-count -5", set the command-line flag again, and the loop cleared it only
    // before each case.
    EXPECT_EQ(qxPref_Find(q, "count")->flags & qxPrefFlagCmdline, qxPrefFlagCmdline);
}

TEST_F(qxPrefDatabase, CommandLineStopsAtItsCount) {
    // The value after the count is not part of the command line.
    CommandLine cl({"prog", "-count", "5"});
    // Only "prog" and "-count" are counted. The option then has no value within the count, so it
    // stays and count keeps 7.
    cl.argc = 2;
    qxPrefParse(nullptr, &cl.argc, cl.argv.data());
    EXPECT_EQ(cl.argc, 2);
    EXPECT_EQ(qxPrefVal(q, "count"), 7);
}

TEST_F(qxPrefDatabase, CommandLineValueThatDoesNotParseIsThrown) {
    // Parsing fails on "many" with QXLIB_TYPE_NOTINT. "-geometry 9x9" was already applied and
    // removed, so only its two words disappear.
    CommandLine cl({"prog", "-geometry", "9x9", "-count", "many", "-verbose"});
    qxTestCaught c = qxTestCatch([&] { qxPrefParse(nullptr, &cl.argc, cl.argv.data()); });
    EXPECT_EQ(c.tag, qxExFailed);
    EXPECT_EQ(c.number, QXLIB_TYPE_NOTINT);
    // The words taken before the failure are gone; the rest stays.
    EXPECT_EQ(cl.live(), (std::vector<std::string>{"prog", "-count", "many", "-verbose"}));
    // Six words less two leave four, so slot 4 is the one the parser nulls.
    EXPECT_EQ(cl.argv[4], nullptr);
    EXPECT_EQ(str(q, "geometry"), "9x9");
    EXPECT_EQ(qxPrefVal(q, "count"), 7);
}

TEST_F(qxPrefDatabase, ShorthandCanBeDisabled) {
    // With no shorthand, "-geometry" names no tool and stays in place, while the qualified form
    // still works.
    EXPECT_EQ(qxPrefSetShorthand(nullptr), 1);
    CommandLine cl({"prog", "-geometry", "1x1", "-quillamot.geometry", "2x2"});
    qxPrefParse(nullptr, &cl.argc, cl.argv.data());
    EXPECT_EQ(cl.live(), (std::vector<std::string>{"prog", "-geometry", "1x1"}));
    EXPECT_EQ(str(q, "geometry"), "2x2");
    // Now unqualified names go to brastile instead.
    EXPECT_EQ(qxPrefSetShorthand("brastile"), 0);
    cl = CommandLine({"prog", "-geometry", "3x3"});
    qxPrefParse(nullptr, &cl.argc, cl.argv.data());
    EXPECT_EQ(str(b, "geometry"), "3x3");
}

// Sets no shorthand itself, so the parser takes it from argv[0]. "/usr/local/bin/MyTool.exe"
// reaches "mytool", and "-level 4" is taken. The printed "1 4" is what
// ShorthandIsTheProgramsBaseName checks.
QX_PROBE(prefShorthandFromProgram) {
    qxPrefDB* db = qxPrefCreate("mytool");
    qxWord zero = 0;
    qxPrefAdd(db, "level", qxIntVT, nullptr, &zero);
    char prog[] = "/usr/local/bin/MyTool.exe", flag[] = "-level", value[] = "4";
    char* argv[] = {prog, flag, value, nullptr};
    int argc = 3;
    qxPrefParse(nullptr, &argc, argv);
    printf("%d %ld\n", argc, long(qxPrefVal(db, "level")));
    return 0;
}

TEST(qxPref, ShorthandIsTheProgramsBaseName) {
    qxTestProbeResult r = qxRunProbe("prefShorthandFromProgram");
    EXPECT_EQ(r.out, "1 4\n") << r.err;
}

/*
 * ----------------------------------------------------------------------
 * The usage listing
 * ----------------------------------------------------------------------
 */

QX_PROBE(prefUsage) {
    qxPrefDB* db = qxPrefCreate("Tool");
    qxWord zero = 0;
    qxWord size = reinterpret_cast<qxWord>("640x480");
    std::string big(80, 'v');
    qxWord bigValue = reinterpret_cast<qxWord>(big.c_str());
    // A string-based type named "geom_t". The listing shows it as "<geom>", without the "_t".
    static qxTypespec geom = {"geom_t", &qxStringTB, qxStringTS.params, 1};
    qxPrefAdd(db, "verbose", qxYesNoVT, "Talk more", &zero);
    qxPrefAdd(db, "size", &geom, "Window size", &size);
    // A "~~" help keeps this option out of the usage listing.
    qxPrefAdd(db, "hidden", qxIntVT, "~~not for users", &zero);
    // An 80-character value, which the listing cuts to 25 characters followed by "...".
    qxPrefAdd(db, "big", qxStringVT, "A long value", &bigValue);
    qxPrefAdd(db, "flag", qxOnOffVT, nullptr, &zero);
    char prog[] = "prog", usage[] = "-usage", other[] = "-x";
    char* asks[] = {prog, other, usage, nullptr};
    char* quiet[] = {prog, other, nullptr};
    int two = 2, three = 3;
    // Without "-usage" in the words nothing is printed and 0 is returned. With it, the listing
    // headed by the program name is printed and 1 is returned.
    printf("quiet %d\n", qxPrefUsage(&two, quiet));
    int printed = qxPrefUsage(&three, asks);
    printf("printed %d\n", printed);
    return 0;
}

TEST(qxPref, UsageListsEveryUserOption) {
    qxTestProbeResult r = qxRunProbe("prefUsage");
    EXPECT_EQ(r.out,
              "quiet 0\n"
              "Options for prog\n"
              "-Tool.verbose       (No)       [No]         Talk more\n"
              "-Tool.size          <geom>     [640x480]    Window size\n"
              "-Tool.big           <qxStringVT> [vvvvvvvvvvvvvvvvvvvvvvvvv...] A long value\n"
              "-Tool.flag          (Off)      [Off]        \n"
              "printed 1\n")
        << r.err;
}
