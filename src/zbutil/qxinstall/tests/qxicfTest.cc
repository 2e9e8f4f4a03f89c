// The configuration reader: keywords, comments, references, file lists,
// sizes, several files, and the errors that end the program.

#include "qxicf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The reader's exit, turned into an exception the test catches.
struct IcfExit {
    int status;
};
// Installed as qxicfExitV in SetUp, so an exit of the reader throws out of readicf into the catch
// in readPaths instead of ending the test process; status carries the code the reader would have
// exited with.
void throwExit(int status) {
    throw IcfExit{status};
}

// What reading a set of files gave: the main menu, or the exit status,
// and the messages printed.
struct IcfRun {
    // Stays null when the reader exited, since the assignment from readicf is then skipped.
    IcfMenu* main = nullptr;
    int status = -1;    // -1: no exit
    std::string out;
};

class IcfTest : public testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        // mkdtemp replaces the six trailing X characters in place, so the template must be a
        // writable array, not a string literal.
        char tmpl[] = "/tmp/qxicfTestXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        qxicfExitV = throwExit;
    }
    void TearDown() override {
        // The reader keeps its menus in globals, so they are released before the directory goes;
        // the loop tests call qxicfFree before each case for the same reason, because a second
        // read otherwise merges into the menus of the first.
        qxicfFree();
        std::filesystem::remove_all(dir);
    }

    std::string write(const std::string& name, const std::string& text) {
        std::string path = (dir / name).string();
        FILE* f = fopen(path.c_str(), "w");
        // fwrite is given the size, not a terminator, so zero bytes in the text reach the file as
        // written.
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
        return path;
    }

    IcfRun read(const std::vector<std::string>& texts) {
        std::vector<std::string> paths;
        for (size_t i = 0; i < texts.size(); i++) {
            // Files are named v1.zbicf, v2.zbicf and so on in argument order;
            // TwoFilesMergeIntoOneMainMenu checks the entry paths against these names.
            paths.push_back(write("v" + std::to_string(i + 1) + ".zbicf", texts[i]));
        }
        return readPaths(paths);
    }

    // Reads the files of the paths as start-up does.
    IcfRun readPaths(std::vector<std::string> paths) {
        qxDlistList* files = qxDlistCreate();
        // The list holds pointers into the strings of the local copy paths, which live until this
        // function returns.
        for (auto& p : paths) qxDlistAddTail(files, p.data());
        IcfRun r;
        // Error messages go to standard output; capture starts before reading and is collected
        // after the try, so it ends whether readicf returned or exited.
        testing::internal::CaptureStdout();
        try {
            r.main = readicf(files);
        } catch (const IcfExit& e) {
            r.status = e.status;
        }
        r.out = testing::internal::GetCapturedStdout();
        qxDlistFreeList(files);
        return r;
    }
};

IcfEntry* entry(IcfMenu* m, int i) {
    int k = 0;
    // head and tail are sentinel cells: elements lie strictly between them. An index past the last
    // entry gives null.
    for (qxDlistCell* c = m->entries->head.next; c != &m->entries->tail; c = c->next, k++) {
        if (k == i) return static_cast<IcfEntry*>(c->element);
    }
    return nullptr;
}

std::vector<std::string> strings(qxDlistList* l) {
    std::vector<std::string> out;
    // An absent list reads as empty, so a test can compare a list that was never made with an
    // empty one.
    if (l == nullptr) return out;
    for (qxDlistCell* c = l->head.next; c != &l->tail; c = c->next) {
        out.push_back(static_cast<const char*>(c->element));
    }
    return out;
}

typedef std::vector<std::string> Names;

}  // namespace

TEST_F(IcfTest, AbbreviatedKeywordsAndComments) {
    // Keywords may be cut to a prefix (M, ent, h, Fi, E, N), a line starting with "|" after blanks
    // is a comment, and CR LF ends a line too. NOT after "Fi a b" moves a and b to the not-flat
    // list, which leaves the flat list empty.
    IcfRun r = read({"|MENU \"not a menu\"\n"
                     "   | a comment after blanks\n"
                     "\n"
                     "M \"Main\"\n"
                     "ent \"One\"\n"
                     "h \"help of one\"\n"
                     "Fi a b\n"
                     "NOT\n"
                     "xyz whatever\n"
                     "E \"Two\"\r\n"
                     "FILES c\n"
                     "N\n"});
    ASSERT_EQ(r.status, -1) << r.out;
    EXPECT_EQ(r.out, "ERROR: 9: Unknown keyword ignored\n");
    EXPECT_STREQ(r.main->title, "Main");
    ASSERT_EQ(qxDlistSize(r.main->entries), 2);
    IcfEntry* one = entry(r.main, 0);
    EXPECT_STREQ(one->name, "One");
    EXPECT_STREQ(one->help, "help of one");
    EXPECT_EQ(strings(one->notFlatFiles), (Names{"a", "b"}));
    EXPECT_TRUE(strings(one->flatFiles).empty());
    EXPECT_EQ(one->parent, r.main);
    EXPECT_STREQ(entry(r.main, 1)->name, "Two");
    EXPECT_EQ(strings(entry(r.main, 1)->notFlatFiles), (Names{"c"}));
}

TEST_F(IcfTest, ReferencesAndPlainNamesWithAmpersand) {
    // "&" inside the quotes is part of a plain name; before the quote, with or without a blank, it
    // makes the entry a reference, matched to a menu title in any case ("Sub" to "SUB", "Other" to
    // "other").
    IcfRun r = read({"MENU \"Main\"\n"
                     "ENTRY \"A & B\"\n"
                     "FILES x\n"
                     "ENTRY &\"Sub\"\n"
                     "ENTRY & \"Other\"\n"
                     "MENU \"SUB\"\n"
                     "ENTRY \"s1\"\n"
                     "MENU \"other\"\n"
                     "ENTRY &\"Deep\"\n"
                     "MENU \"Deep\"\n"
                     "ENTRY \"d1\"\n"});
    ASSERT_EQ(r.status, -1) << r.out;
    IcfEntry* ab = entry(r.main, 0);
    EXPECT_STREQ(ab->name, "A & B");
    EXPECT_EQ(ab->plain, 1);
    IcfEntry* sub = entry(r.main, 1);
    EXPECT_EQ(sub->plain, 0);
    EXPECT_EQ(sub->flatFiles, nullptr);
    ASSERT_NE(sub->submenu, nullptr);
    EXPECT_STREQ(sub->submenu->title, "SUB");
    EXPECT_EQ(sub->submenu->parent, r.main);
    IcfEntry* other = entry(r.main, 2);
    ASSERT_NE(other->submenu, nullptr);
    IcfMenu* deep = entry(other->submenu, 0)->submenu;
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->parent, other->submenu);
    EXPECT_EQ(entry(deep, 0)->parent, deep);
}

// Linking takes, for each menu, the first entry of its title (any case,
// plain or not) in reading order that has no menu yet.
TEST_F(IcfTest, MenusLinkToTheFirstFreeEntryOfTheirTitle) {
    // Traced: TWIN takes Main's "Twin", Twin takes the next free one, Main's "twin", twin then
    // takes the "Twin" inside TWIN, and plain takes the plain entry "Plain", which thereby gets a
    // submenu.
    IcfRun r = read({"MENU \"Main\"\nENTRY &\"Twin\"\nENTRY &\"twin\"\nENTRY \"Plain\"\n"
                     "MENU \"TWIN\"\nENTRY \"one\"\nENTRY &\"Twin\"\n"
                     "MENU \"Twin\"\nENTRY \"two\"\n"
                     "MENU \"twin\"\nENTRY \"three\"\n"
                     "MENU \"plain\"\nENTRY \"four\"\n"});
    ASSERT_EQ(r.status, -1) << r.out;
    IcfMenu* first = entry(r.main, 0)->submenu;
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(entry(first, 0)->name, "one");
    ASSERT_NE(entry(r.main, 1)->submenu, nullptr);
    EXPECT_STREQ(entry(entry(r.main, 1)->submenu, 0)->name, "two");
    IcfMenu* third = entry(first, 1)->submenu;
    ASSERT_NE(third, nullptr);
    EXPECT_STREQ(entry(third, 0)->name, "three");
    EXPECT_EQ(third->parent, first);
    ASSERT_NE(entry(r.main, 2)->submenu, nullptr);
    EXPECT_STREQ(entry(r.main, 2)->submenu->title, "plain");
}

// What the reader makes of bytes that are no text, and of files that are
// no regular files.
TEST_F(IcfTest, ZeroBytesAndFilesThatAreNotText) {
    std::string nul(1, '\0');
    // A line far longer than any text limit still counts as a single line, and the ENTRY after it
    // is never read because the error exits.
    std::string longLine = "FILES " + std::string(5000, 'x') + nul + "\nENTRY \"hidden\"\n";
    struct Case {
        std::string text;
        std::string out;
        int status;
    } cases[] = {
        // A zero byte refuses its line whole, on its own line number.
        {"MENU \"M\"\nENTRY \"a" + nul + "b\"\nFILES x\n", "ERROR: Line 2: Incorrect format\n", 1},
        {"MENU \"M\"\nENTRY \"a\"\n" + longLine, "ERROR: Line 3: Incorrect format\n", 1},
        {"| c" + nul + "\n", "ERROR: Line 1: Incorrect format\n", 1},
        {"MENU \"M\"\r\nENTRY \"a\"\r\n\r\nbad\r\nFILES x" + nul, "ERROR: 4: Unknown keyword ignored\n"
         "ERROR: Line 5: Incorrect format\n", 1},
        // Bytes that are not ASCII are ordinary characters.
        {"MENU \"M\xff\"\nENTRY \"\x80\"\n", "", -1},
    };
    for (const Case& c : cases) {
        qxicfFree();
        IcfRun r = read({c.text});
        EXPECT_EQ(r.out, c.out) << c.text.substr(0, 40);
        EXPECT_EQ(r.status, c.status) << c.text.substr(0, 40);
    }
    // A FIFO is not read (opening it does not wait for a writer), nor is a
    // directory or a device.
    std::string fifo = (dir / "fifo.zbicf").string();
    // mkfifo makes a named pipe; it, the directory and /dev/null all give the same message and
    // status 6 as a missing file.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    for (std::string path : {fifo, dir.string(), std::string("/dev/null")}) {
        qxicfFree();
        IcfRun r = readPaths({path});
        EXPECT_EQ(r.out, "ERROR: " + path + " could not be opened for reading\n");
        EXPECT_EQ(r.status, 6);
    }
}

TEST_F(IcfTest, FilesNotFlatAndSizes) {
    // Words after a size are ignored, a tab separates like a blank, and a file may be listed
    // twice. "#+647" is read as 647, "#-0" as zero, and "#junk" adds nothing, without an error.
    IcfRun r = read({"MENU \"M\"\n"
                     "ENTRY \"e\"\n"
                     "FILES a b #10 ignored words\n"
                     "NOT_FLAT\n"
                     "FILES c\t#5\n"
                     "FILES a #10\n"
                     "FILES #120 x y\n"
                     "ENTRY \"big\"\n"
                     "FILES #2147483000\n"
                     "FILES #+647\n"
                     "ENTRY \"none\"\n"
                     "FILES #-0\n"
                     "FILES #junk\n"});
    ASSERT_EQ(r.status, -1) << r.out;
    IcfEntry* e = entry(r.main, 0);
    EXPECT_EQ(strings(e->notFlatFiles), (Names{"a", "b"}));
    EXPECT_EQ(strings(e->flatFiles), (Names{"c", "a"}));
    // 10 from the first line, 5 from c, 10 from the repeated a, 120 from the line whose names
    // after the size are dropped: 145.
    EXPECT_EQ(e->size, 10 + 5 + 10 + 120);
    // 2147483000 + 647 = 2147483647, which is exactly INT32_MAX and still accepted.
    EXPECT_EQ(entry(r.main, 1)->size, INT32_MAX);
    EXPECT_EQ(entry(r.main, 2)->size, 0);
}

TEST_F(IcfTest, NotFlatAppliesToTheLineBeforeOnly) {
    // NOT_FLAT moves only b and c, the names of the FILES line just above it; a and d stay flat.
    IcfRun r = read({"MENU \"M\"\nENTRY \"e\"\nFILES a\nFILES b c\nNOT_FLAT\nFILES d\n"});
    ASSERT_EQ(r.status, -1) << r.out;
    EXPECT_EQ(strings(entry(r.main, 0)->flatFiles), (Names{"a", "d"}));
    EXPECT_EQ(strings(entry(r.main, 0)->notFlatFiles), (Names{"b", "c"}));
}

TEST_F(IcfTest, TwoFilesMergeIntoOneMainMenu) {
    // The second file's MENU line does not make a second main menu: its entry b is appended to the
    // first file's main menu, which keeps the title "First".
    IcfRun r = read({"MENU \"First\"\nENTRY \"a\"\nENTRY &\"Sub\"\nMENU \"Sub\"\nENTRY \"s\"\n",
                     "MENU \"Second\"\nENTRY \"b\"\nFILES f\n"});
    ASSERT_EQ(r.status, -1) << r.out;
    EXPECT_EQ(r.main, MainMenu);
    EXPECT_STREQ(r.main->title, "First");
    ASSERT_EQ(qxDlistSize(r.main->entries), 3);
    IcfEntry* b = entry(r.main, 2);
    EXPECT_STREQ(b->name, "b");
    EXPECT_EQ(b->parent, r.main);
    EXPECT_EQ(strings(b->flatFiles), (Names{"f"}));
    EXPECT_EQ((dir / "v2.zbicf").string(), b->path);
    EXPECT_EQ((dir / "v1.zbicf").string(), entry(r.main, 0)->path);
}

TEST_F(IcfTest, LongTextsAreCut) {
    std::string longName(300, 'n'), longSpec(400, 's');
    IcfRun r = read({"MENU \"M\"\nENTRY \"" + longName + "\"\nHELP \"" + longName +
                     "\"\nFILES " + longSpec + " x\n" + std::string(300, 'F') + "\n"});
    ASSERT_EQ(r.status, -1) << r.out;
    EXPECT_EQ(r.out, "ERROR: 5: Unknown keyword ignored\n");
    IcfEntry* e = entry(r.main, 0);
    // Of an ENTRY line only 255 characters after the keyword count: the
    // blank and the quote before the name are two of them.
    EXPECT_EQ(std::string(e->name), std::string(253, 'n'));
    // HELP keeps 255 characters of text, and a file name on a FILES line is cut to 255 while the
    // next name x is still read.
    EXPECT_EQ(std::string(e->help), std::string(255, 'n'));
    EXPECT_EQ(strings(e->flatFiles), (Names{std::string(255, 's'), "x"}));
}

// Every error, its text and its exit status.
TEST_F(IcfTest, Errors) {
    struct Case {
        std::vector<std::string> files;
        std::string out;
        int status;
    } cases[] = {
        {{"ENTRY \"x\"\n"}, "ERROR: 1: ENTRY must follow MENU\n", 1},
        {{"MENU \"M\"\nENTRY \"a\"\n", "ENTRY \"x\"\n"}, "ERROR: 1: ENTRY must follow MENU\n", 1},
        {{"MENU \"M\"\nHELP \"h\"\n"}, "ERROR: 2: HELP must follow ENTRY\n", 1},
        {{"MENU \"M\"\n\nFILES a\n"}, "ERROR: 3: FILES must follow ENTRY\n", 1},
        {{"MENU \"M\"\nENTRY \"e\"\nNOT_FLAT\n"}, "ERROR:3:NOT_FLAT must follow FILES\n", 1},
        {{"MENU \"M\"\nENTRY \"e\"\nHELP \"h\"\nNOT_FLAT\n"}, "ERROR:4:NOT_FLAT must follow FILES\n", 1},
        {{"MENU \"M\"\nENTRY \"e\"\nFILES #10\nNOT_FLAT\n"}, "ERROR:4:NOT_FLAT must follow FILES\n", 1},
        {{"MENU Main\n"}, "ERROR: Line 1: Incorrect format\n", 1},
        {{"MENU \"\"\"\n"}, "ERROR: Line 1: Incorrect format\n", 1},
        {{"MENU \"M\"\nENTRY &\n"}, "ERROR: Line 2: Incorrect format\n", 1},
        {{"MENU \"M\"\nENTRY \"e\"\nHELP\n"}, "ERROR: Line 3: Incorrect format\n", 1},
        {{"MENU \"M\"\nENTRY &\"S\"\nFILES a\nMENU \"S\"\nENTRY \"s\"\n"},
         "ERROR: Line 3: Incorrect format\n", 1},
        // Sizes no entry can have: negative, beyond a 32-bit count of
        // kbytes, or adding up beyond it.
        {{"MENU \"M\"\nENTRY \"e\"\nFILES a #-5\n"}, "ERROR: Line 3: Incorrect format\n", 1},
        {{"MENU \"M\"\nENTRY \"e\"\nFILES a #999999999999999999999\n"},
         "ERROR: Line 3: Incorrect format\n", 1},
        {{"MENU \"M\"\nENTRY \"e\"\nFILES a #2147483648\n"}, "ERROR: Line 3: Incorrect format\n", 1},
        {{"MENU \"M\"\nENTRY \"e\"\nFILES a #2000000000\nFILES b #147483648\n"},
         "ERROR: Line 4: Incorrect format\n", 1},
        {{"MENU \"M\"\n"}, "ERROR: Menu M has no entries\n", 1},
        {{"MENU \"M\"\nENTRY &\"Sub\"\n"}, "ERROR: Declared menu Sub not found\n", 1},
        {{"MENU \"Sub\"\nENTRY \"s\"\nMENU \"M\"\nENTRY &\"Sub\"\n"},
         "ERROR: Declared menu Sub not found\n", 1},
        {{"| nothing but a comment\n"}, "ERROR: No main menu found, must be a menu loop\n", 1},
        {{"bogus\nMENU \"M\"\n"}, "ERROR: 1: Unknown keyword ignored\nERROR: Menu M has no entries\n",
         1},
    };
    for (const Case& c : cases) {
        qxicfFree();
        IcfRun r = read(c.files);
        EXPECT_EQ(r.out, c.out) << c.files[0];
        EXPECT_EQ(r.status, c.status) << c.files[0];
    }
}

TEST_F(IcfTest, FileThatCannotBeOpened) {
    std::string missing = (dir / "missing.zbicf").string();
    IcfRun r = readPaths({missing});
    EXPECT_EQ(r.out, "ERROR: " + missing + " could not be opened for reading\n");
    EXPECT_EQ(r.status, 6);
}

TEST_F(IcfTest, CheckWriterWritesTheFileFormatBack) {
    IcfRun r = read({"MENU \"M\"\nENTRY \"e\"\nHELP \"h\"\nFILES a b\nNOT_FLAT\nFILES c #7\n"
                     "ENTRY &\"S\"\nMENU \"S\"\nENTRY \"s\"\n"});
    ASSERT_EQ(r.status, -1);
    // PrintIcf writes icf.test into the current directory; the old directory is saved so it can be
    // restored, and the file lands in dir, which TearDown removes.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    EXPECT_EQ(PrintIcf(), 0);
    FILE* f = fopen("icf.test", "r");
    ASSERT_NE(f, nullptr);
    std::string text;
    for (int c; (c = fgetc(f)) != EOF;) text += char(c);
    fclose(f);
    ASSERT_EQ(chdir(cwd), 0);
    // Each MENU and ENTRY is preceded by a blank line, every file name is followed by a blank, the
    // size #7 is not written back, and the reference keeps its "&".
    EXPECT_EQ(text, "\nMENU \"M\"\n\nENTRY \"e\"\nHELP \"h\"\nFILES a b \nNOT_FLAT\nFILES c \n"
                    "\nENTRY &\"S\"\n\nMENU \"S\"\n\nENTRY \"s\"\n");
}
