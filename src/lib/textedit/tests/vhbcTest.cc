// The help builder vhbc as a program: compiling a source, dumping a file,
// sources with mistakes, the help of a catalogue, and the shipped help.

#include "vhTestUtil.h"

#include "qxTestProbe.h"

#include <gtest/gtest.h>

namespace {

class vhbc : public vhFileTest {
protected:
    // The vhbc program is looked up next to the test binaries.
    static std::string Tool() { return qxTestBinDir() + "/vhbc"; }
    // The tool path becomes argv[0], followed by the given arguments, so the cases list only what
    // follows the program name.
    qxTestProbeResult Run(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {Tool()};
        argv.insert(argv.end(), args.begin(), args.end());
        return qxRunCommand(argv);
    }
};

// The source has two sections, and section Two carries one index entry; per the expected lines, a
// ".-s-." line reads back as kind 2, ".-b-." as kind 1, plain text as kind 0, and "@@" as a
// literal "@".
const char kSource[] =
    "@topic demo\n"
    "@chapter Demo help\n"
    "@number 3\n"
    "\n"
    "@section One\n"
    ".-s-.The first\n"
    "text\n"
    "@section Two\n"
    "@index point\n"
    ".-b-.Block\n"
    "@@at\n"
    "last line";

TEST_F(vhbc, CompilesAndDumps) {
    std::string source = File("demo.src", kSource);
    qxTestProbeResult made = Run({source, Path("demo.vhb")});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err, "");
    qxTestProbeResult dump = Run({"--dump", Path("demo.vhb")});
    // The offsets chain: section Two starts at 264 + 20 = 284, its 11 + 4 + 10 = 25 bytes end at
    // 309, the index offset; "point" sits at the start of Two with length 0.
    ASSERT_EQ(dump.status, 0) << dump.err;
    // One: ".-s-.The first\ntext\n" (20 bytes); Two: ".-b-.Block\n@at\nlast line\n".
    EXPECT_EQ(dump.out,
              "topic: demo\n"
              "chapter: Demo help\n"
              "chapter number: 3\n"
              "index offset: 309\n"
              "sections: 2\n"
              "  One offset 264 length 20\n"
              "  Two offset 284 length 25\n"
              "index: 1\n"
              "  point offset 284 length 0\n");
    // The name is given without ".vhb" and still reads the file just written.
    quorrDocument* doc = vhFileRead(Path("demo").c_str());
    EXPECT_EQ(Lines(doc, 0), "2:The first|0:text");
    EXPECT_EQ(Lines(doc, 1), "1:Block|0:@at|0:last line");
    vhFree(doc);
}

TEST_F(vhbc, SourceMistakesNameTheLineAndLeaveNoOutput) {
    struct Case {
        std::string source;
        // The expected report is the source path followed by this text, and only that prefix is
        // compared.
        const char* where;      // after FILE: the report starts with it
    };
    // An overflowing number fails like a non-digit one; "a" clashes with "A"; the NUL case passes
    // length 23 so the string keeps its embedded NUL.
    const Case cases[] = {
        {"text first\n@section A\n", ":1: text before the first section"},
        {"@section A\n@topic late\n", ":2: @topic comes before the first section"},
        {"@topic a\n@topic b\n@section A\n", ":2: @topic is given twice"},
        {"@number x12\n@section A\n", ":1: @number needs a whole number"},
        {"@number 99999999999\n@section A\n", ":1: @number needs a whole number"},
        {"@chapter\n@section A\n", ":1: @chapter needs a value"},
        {"@chapter " + std::string(128, 'c') + "\n@section A\n",
         ":1: the chapter is longer than 127 bytes"},
        {"@section A\nx\n@section a\n", ":3: section \"a\" is defined twice"},
        {"@section\n", ":1: @section needs a name"},
        {"@index early\n@section A\n", ":1: @index comes before the first section"},
        {"@section A\n@frobnicate\n", ":2: unknown directive @frobnicate"},
        {std::string("@section A\nnul \0 here\n", 23), ":2: the line holds a NUL byte"},
        {"@topic only\n\n", ":2: the source has no section"},
    };
    for (const Case& c : cases) {
        std::string source = File("bad.src", c.source);
        qxTestProbeResult r = Run({source, Path("bad.vhb")});
        EXPECT_EQ(r.status, 1) << c.where;
        std::string expected = source + c.where;
        EXPECT_EQ(r.err.compare(0, expected.size(), expected), 0) << r.err;
        // A failed build leaves neither the output nor any ".tmp" file in the run directory.
        EXPECT_FALSE(std::filesystem::exists(Path("bad.vhb"))) << c.where;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
    }
    EXPECT_EQ(Run({Path("nosuch.src"), Path("x.vhb")}).status, 1);
    // "--dump" without a file exits with 2, unlike the failures that exit with 1.
    EXPECT_EQ(Run({"--dump"}).status, 2);
    qxTestProbeResult missing = Run({"--dump", Path("nosuch")});
    EXPECT_EQ(missing.status, 1);
    // The report names the path with ".vhb" added.
    EXPECT_NE(missing.err.find("nosuch.vhb"), std::string::npos) << missing.err;
    // A few bytes that are not a header make the dump fail with the header message.
    qxTestProbeResult corrupt = Run({"--dump", File("corrupt.vhb", "\x01\x85garbage")});
    EXPECT_EQ(corrupt.status, 1);
    EXPECT_NE(corrupt.err.find("failed reading header information"), std::string::npos);
}

// Per the expectations, sections come out sorted by number as tool-number, the "[E]"/"[W]" prefix
// gives the severity, comment lines right after a define become its arguments until a blank line,
// and a message without a prefix gets no section.
TEST_F(vhbc, CatalogueHelpHasASectionPerReport) {
    std::string catalogue = File("demoMsg.h",
        "#define D_M_VERSION 0 /* \"1.0.0\" */\n"
        "#define D_M_TOOL -1 /* \"demo\" */\n"
        "// Things.\n"
        "#define D_LATER 20 /* \"[W]Second %s\\nof two lines.\" */\n"
        "// string what\n"
        "// int how many\n"
        "#define D_FIRST 10 /* \"[E]First.\" */\n"
        "\n"
        "// Not an argument of D_FIRST.\n"
        "#define D_HELP 2001 /* \"A help text: no section.\" */\n");
    qxTestProbeResult r = Run({"--messages", catalogue, Path("demo-err.vhb")});
    ASSERT_EQ(r.status, 0) << r.err;
    // The topic is the output's base name, and the title takes the tool name from the _M_TOOL
    // define.
    quorrDocument* doc = vhFileRead(Path("demo-err").c_str());
    EXPECT_STREQ(doc->topic, "demo-err");
    EXPECT_STREQ(vhTitle(doc), "Messages of demo");
    ASSERT_EQ(doc->section_count, 2);
    EXPECT_STREQ(doc->sections[0].name, "demo-10");
    EXPECT_STREQ(doc->sections[1].name, "demo-20");
    EXPECT_EQ(Lines(doc, 0), "2:demo-10 (Error)|0:First.|0:|0:Severity: Error|0:Arguments: none|0:");
    EXPECT_EQ(Lines(doc, 1), "2:demo-20 (Warning)|0:Second %s|0:of two lines.|0:|0:Severity: Warning|"
                             "0:Arguments: string what int how many|0:");
    vhFree(doc);

    std::string bad = File("badMsg.h", "#define B_M_TOOL -1 /* \"b\" */\n#define B_X 5 /* \"[Q]x\" */\n");
    qxTestProbeResult fails = Run({"--messages", bad, Path("b-err.vhb")});
    EXPECT_EQ(fails.status, 1);
    // The three extra bytes cover ":2:".
    EXPECT_EQ(fails.err.compare(0, bad.size() + 3, bad + ":2:"), 0) << fails.err;
    EXPECT_FALSE(std::filesystem::exists(Path("b-err.vhb")));
}

TEST_F(vhbc, ShippedHelpDumps) {
    for (const char* name : {"intro", "qxlib-err", "kestrel-err", "vipc-err", "x-err", "metamsg-err",
                             "vcore-err", "vtx-err", "quorr-err"}) {
        std::string path = qxTestBinDir() + "/" + name + ".vhb";
        qxTestProbeResult r = Run({"--dump", path});
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_NE(r.out.find("sections: "), std::string::npos) << name;
    }
    std::string vcore = qxTestBinDir() + "/vcore-err.vhb";
    // vhHelpAvailableP finds a section by name, given a path with or without ".vhb".
    EXPECT_EQ(vhHelpAvailableP(vcore.c_str(), "vcore-1331"), 1);
    EXPECT_EQ(vhHelpAvailableP((qxTestBinDir() + "/intro").c_str(), "Dialogs"), 1);
    EXPECT_EQ(vhHelpAvailableP((qxTestBinDir() + "/quorr-err").c_str(), "quorr-1001"), 1);
}

}  // namespace
