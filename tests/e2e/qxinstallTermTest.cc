// The installer in a real terminal (tmux): the prompts, the menus, the
// confirmation, and whole installations from a tape archive and from a
// CD-ROM directory, checked on the installed tree and "install.log".

#include "qxinstallSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace qxe2e;

namespace {

// The sorted path lists that tree() returns are compared against Names values written in place,
// with "d/" marking a directory.
typedef std::vector<std::string> Names;

// A two-volume distribution in start, both volumes on one archive that
// acts as the tape ("tape.tar").
void makeDistribution(const fs::path& start, bool commandFiles = true) {
    // The members are made in a sibling "src" directory, not in start, so start holds only the
    // archive and the configuration and command files. tar's -C makes member names relative, so
    // "d/x/f" is the member name, not "src/d/x/f".
    fs::path src = start.parent_path() / "src";
    fs::create_directories(start);
    // Each pair is a member path and its content. The three j/big pieces hold control-Z bytes at
    // their ends and inside, which the joining rule checked after the tape installation depends
    // on.
    for (auto [name, text] : {std::pair{"d/x/f", "f\n"}, {"top", "top\n"}, {"t/one", "1\n"},
                              {"t/sub/two", "2\n"}, {"j/big.1", "A\x1a"},
                              {"j/big.2", "\x1a" "B\x1a"}, {"j/big.3", "C"}, {"ft/one", "o\n"},
                              {"ft/sub/two", "w\n"},
                              {"deep.txt", "deep\n"}, {"bdir/bfile", "bfile\n"}}) {
        put(src / name, text);
    }
    // --sort=name fixes the member order (bdir, d, deep.txt, ft, j, t, top), so tar's verbose
    // listing in install.log can be compared as one exact string. A failing ASSERT here returns
    // only from this helper.
    ASSERT_EQ(sh("tar cf " + quote((start / "tape.tar").string()) + " --sort=name -C " +
                 quote(src.string()) + " bdir d deep.txt ft j t top"), 0);
    // Volume a's configuration holds a main menu of five entries. "Sub" is a submenu (ENTRY &),
    // with and without a space after the "&", and it holds the "Deeper" submenu. "+" joins pieces
    // into one file. NOT_FLAT keeps member paths; other entries install flat, so d/x/f lands as
    // "f". "Missing" names a member the archive lacks, to drive the extraction-error path.
    put(start / "a.zbicf",
        "| volume a\n"
        "MENU \"Test Distribution\"\n"
        "ENTRY \"Flat\"\nFILES d/x/f top #10\n"
        "ENTRY \"Tree\"\nFILES t/ #5\nNOT_FLAT\n"
        "ENTRY \"Joined\"\nFILES j/big.1+j/big.2+j/big.3\nNOT_FLAT\n"
        "ENTRY \"Missing\"\nFILES not/in/archive\n"
        "ENTRY & \"Sub\"\n"
        "MENU \"Sub\"\n"
        "ENTRY \"Flat tree\"\nFILES ft/\n"
        "ENTRY &\"Deeper\"\n"
        "MENU \"Deeper\"\n"
        "ENTRY \"Deep file\"\nFILES deep.txt\n");
    // A second configuration file makes a second volume. Its entry "B file" shows in the main menu
    // after volume a's five, as the sixth entry (Down 5 reaches it).
    put(start / "b.zbicf", "MENU \"Volume B\"\nENTRY \"B file\"\nFILES bdir/bfile\n");
    // Without command files, only the archive and the two configuration files are written.
    if (!commandFiles) return;
    fs::perms exec = fs::perms(0755);
    // a.zbiff prints its working directory's basename and leaves a.ran. "a.zbiff in inst" in the
    // log and a.ran in inst show that it runs inside the installation directory.
    put(start / "a.zbiff", "#!/bin/sh\necho \"a.zbiff in $(basename \"$PWD\")\"\ntouch a.ran\n",
        exec);
    // b.zbiff leaves no file, so only its log line shows that it ran.
    put(start / "b.zbiff", "#!/bin/sh\necho b.zbiff ran\n", exec);
    // global.zbiff leaves global.ran. In the logs its line comes after the volume command files.
    put(start / "global.zbiff", "#!/bin/sh\necho global ran\ntouch global.ran\n", exec);
}

// The tar the installer finds along PATH (its error lines carry its path).
std::string tarPath() {
    // tr strips the newline that command -v prints, so the path can be spliced into the expected
    // "tar: ..." error lines.
    return qxRunCommand({"/bin/sh", "-c", "command -v tar | tr -d '\\n'"}).out;
}

// The count includes overlapping matches, since the search resumes one past each hit: count("aaa",
// "aa") is 2. An empty what matches at every position from 0 to the end, giving text.size() + 1.
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

}  // namespace

// Installs everything in the test distribution, including a submenu two levels deep, and checks
// the screen, the exit status, the installed tree and the whole log.
TEST(qxinstallTerminal, FullInstallationFromTape) {
    Scratch s;
    fs::path start = s.dir / "start";
    makeDistribution(start);
    // QXINSTALL_TEST=1 runs in test mode, so no "mt" positioning is done (compare the no-rewind
    // test below).
    Term t(start, {"tape.tar", "-noxui"}, 80, 24, {"QXINSTALL_TEST=1"});
    // A relative directory name is taken from start, the installer's working directory, so the
    // tree lands in start/inst and install.log in start.
    enterDirectory(t, "inst");
    ASSERT_TRUE(t.waitFor("Test Distribution")) << t.screen();
    std::string main = t.screen();
    // The title is matched with its leading spaces, so its column on the 80-column screen is
    // checked as well as its text.
    EXPECT_NE(main.find("                             Test Distribution"), std::string::npos) << main;
    // ">" before a name marks a submenu; a selected one shows as "*>Sub".
    EXPECT_NE(main.find("   >Sub"), std::string::npos) << main;
    EXPECT_NE(main.find("Return     -> install selected items"), std::string::npos);
    // Picked in the order B file (volume b) first, then the entries of a.
    keys(t, "Down", 5);
    keys(t, "Space");
    keys(t, "Up", 5);
    // Space then Down, five times, marks Flat, Tree, Joined, Missing and Sub in order.
    for (int i = 0; i < 5; i++) {
        keys(t, "Space");
        keys(t, "Down");
    }
    // Waiting for the last mark makes sure all earlier keys were handled before Enter leads into
    // Sub.
    ASSERT_TRUE(t.waitFor("*>Sub")) << t.screen();
    keys(t, "Enter");
    ASSERT_TRUE(t.waitFor("Flat tree")) << t.screen();
    // The first "->" on the screen is the legend's, so no "parent->" path is shown in the title.
    // "Sub->Deeper" below shows the form a grandchild gets.
    EXPECT_EQ(t.screen().find("->"), t.screen().find("-> move cursor"));   // a child of the main menu
    keys(t, "Space");
    // "j" moves the cursor down as Down does, from "Flat tree" to "Deeper".
    keys(t, "j");
    keys(t, "Space");
    keys(t, "Enter");
    ASSERT_TRUE(t.waitFor("Sub->Deeper")) << t.screen();
    keys(t, "Space");
    // Enter in the innermost menu leads straight to the confirmation here.
    keys(t, "Enter");
    ASSERT_TRUE(t.waitFor("Ready ?")) << t.screen();
    answer(t, "y");
    // Exit status 1 comes from the Missing entry's failed extraction, which still lets the rest
    // install.
    ASSERT_EQ(t.waitExit(), 1) << t.screen();
    EXPECT_TRUE(t.waitFor("Installation Completed With Errors")) << t.screen();
    expectSaneTerminal(t);

    // Flat entries drop their directories: d/x/f becomes f, and ft/one and ft/sub/two become one
    // and two. The NOT_FLAT entries keep t/ and j/. The joined pieces big.2 and big.3 stay beside
    // big.1.
    EXPECT_EQ(tree(start / "inst"),
              (Names{"a.ran", "bfile", "deep.txt", "f", "global.ran", "j/", "j/big.1", "j/big.2",
                     "j/big.3", "one", "t/", "t/one", "t/sub/", "t/sub/two", "top", "two"}));
    // Each piece is written over the control-Z that ends the target; one
    // inside a piece stays.
    EXPECT_EQ(slurp(start / "inst/j/big.1"), "A\x1a" "BC");
    EXPECT_EQ(slurp(start / "inst/f"), "f\n");
    // Volume b's listing and b.zbiff come before volume a's. tar's exit status 2 is reported with
    // its last error lines indented below. A NOTE names the missing member, the two joins follow,
    // then a.zbiff and global.zbiff.
    EXPECT_EQ(slurp(start / "install.log"),
              "\nExtracting files from tape.tar\n\n"
              "\nExtracting files from tape.tar\n\n"
              "bdir/bfile\n"
              "b.zbiff ran\n"
              "d/x/f\n"
              "deep.txt\n"
              "ft/\nft/one\nft/sub/\nft/sub/two\n"
              "j/big.1\nj/big.2\nj/big.3\n"
              "t/\nt/one\nt/sub/\nt/sub/two\n"
              "top\n"
              "ERROR: qxinstall: Extraction \"tar xvf tape.tar\" ended with exit status 2.\n"
              "    " + tarPath() + ": not/in/archive: Not found in archive\n"
              "    " + tarPath() + ": Exiting with failure status due to previous errors\n"
              "NOTE: not/in/archive not found on tape.\n"
              "  Appending j/big.2 to j/big.1\n"
              "  Appending j/big.3 to j/big.1\n"
              "a.zbiff in inst\n"
              "global ran\n"
              "Installation Completed With Errors\n");
}

// Installs the shipped sample from a directory that stands for a mounted CD-ROM, and tries the
// mount prompt's error and length handling first.
TEST(qxinstallTerminal, SampleDistributionFromCdrom) {
    Scratch s;
    // The sample is found relative to the test binaries' directory.
    fs::path sample = fs::path(qxTestBinDir()) / "../samples/distribution";
    fs::path cd = s.dir / "cdrom";
    fs::create_directories(cd);
    for (const char* f : {"tape1.zbicf", "tape2.zbicf", "tape1.zbiff", "tape2.zbiff",
                          "global.zbiff"}) {
        fs::copy_file(sample / f, cd / f);
    }
    // The first archive gets an ISO 9660 style name, upper case with a ";1" version suffix, while
    // tape2.tar keeps its plain name, so both spellings must be found.
    fs::copy_file(sample / "tape1.tar", cd / "TAPE1.TAR;1");
    fs::copy_file(sample / "tape2.tar", cd / "tape2.tar");
    // "cdrom" as the device makes the installer ask where the CD-ROM is mounted, after the
    // installation directory.
    Term t(cd, {"cdrom", "-noxui"});
    // start is the CD directory here, so an absolute path keeps the tree in the scratch
    // directory's inst.
    enterDirectory(t, (s.dir / "inst").string());
    ASSERT_TRUE(t.waitFor("Enter directory where CDROM is mounted.")) << t.screen();
    answer(t, "nowhere");
    ASSERT_TRUE(t.waitFor(" *** Directory does not exist: nowhere")) << t.screen();
    // A line keeps its first 255 characters.
    answer(t, std::string(300, 'z'));
    ASSERT_TRUE(t.waitFor("Directory does not exist: zzz")) << t.screen();
    // The long message wraps over several 80-column rows, so the newlines are removed before
    // searching.
    std::string joined;
    for (char c : t.screen()) {
        if (c != '\n') joined += c;
    }
    // 255 z's followed by a space, and no run of 256 z's anywhere, pin the cut at 255.
    EXPECT_NE(joined.find("exist: " + std::string(255, 'z') + " "), std::string::npos) << joined;
    EXPECT_EQ(joined.find(std::string(256, 'z')), std::string::npos) << joined;
    answer(t, cd.string());
    ASSERT_TRUE(t.waitFor("Quillamot Sample Distribution")) << t.screen();
    // Five Space-then-Down pairs mark every main-menu entry before Enter leads into the fonts
    // submenu.
    for (int i = 0; i < 5; i++) {
        keys(t, "Space");
        keys(t, "Down");
    }
    keys(t, "Enter");
    ASSERT_TRUE(t.waitFor("Stroke fonts")) << t.screen();
    keys(t, "Space");
    keys(t, "Down");
    keys(t, "Space");
    keys(t, "Enter");
    ASSERT_TRUE(t.waitFor("Ready ?")) << t.screen();
    // An upper-case "Y" is accepted as a yes.
    answer(t, "Y");
    ASSERT_EQ(t.waitExit(), 0) << t.screen();
    EXPECT_TRUE(t.waitFor("Installation Completed Successfully")) << t.screen();

    fs::path inst = s.dir / "inst";
    // Fonts and drivers install flat; core, doc, examples and lib keep their paths. INSTALLED and
    // lib/CONTENTS come from the command files named in the log.
    EXPECT_EQ(tree(inst),
              (Names{"INSTALLED", "core/", "core/bin/", "core/bin/qxcalc", "core/bin/qxplot",
                     "core/man/", "core/man/qxcalc.1", "doc/", "doc/guide.txt", "doc/guide.txt.2",
                     "doc/guide.txt.3", "examples/", "examples/hello.ks", "examples/plot/",
                     "examples/plot/demo.vsp", "hpgl.drv", "lib/", "lib/CONTENTS", "lib/libqx.a",
                     "lib/libvs.a", "pcl.drv", "ps.drv", "roman.fnt", "stroke.fnt"}));
    // The guide is the three pieces guide.txt, .2 and .3 joined in order: its three parts.
    EXPECT_EQ(slurp(inst / "doc/guide.txt"),
              "Quillamot User Guide\n====================\n\nPart 1: Getting started.\n"
              "\nPart 2: Menus and volumes.\n\nPart 3: Command files.\n");
    // Only the owner's execute bit on the installed tool is checked.
    EXPECT_TRUE((fs::status(inst / "core/bin/qxcalc").permissions() & fs::perms::owner_exec) !=
                fs::perms::none);
    // The log is written in the working directory, here the CD directory. The archive's ";" shows
    // escaped as "\;" in the extraction line.
    EXPECT_EQ(slurp(cd / "install.log"),
              "\nExtracting files from " + cd.string() + "/TAPE1.TAR\\;1\n\n"
              "\nExtracting files from " + cd.string() + "/tape2.tar\n\n"
              "core/bin/qxcalc\ncore/bin/qxplot\ncore/man/\ncore/man/qxcalc.1\n"
              "doc/guide.txt\ndoc/guide.txt.2\ndoc/guide.txt.3\n"
              "examples/\nexamples/hello.ks\nexamples/plot/\nexamples/plot/demo.vsp\n"
              "fonts/roman.fnt\nfonts/stroke.fnt\n"
              "  Appending doc/guide.txt.2 to doc/guide.txt\n"
              "  Appending doc/guide.txt.3 to doc/guide.txt\n"
              "tape1.zbiff: the core tools are executable\n"
              "lib/libqx.a\nlib/libvs.a\n"
              "plot/drivers/\nplot/drivers/extra/\nplot/drivers/extra/pcl.drv\n"
              "plot/drivers/hpgl.drv\nplot/drivers/ps.drv\n"
              "tape2.zbiff: listed the libraries in lib/CONTENTS\n"
              "global.zbiff: wrote INSTALLED\n"
              "Installation Completed Successfully\n");
}

// Walks the directory prompt's refusals and every answer to the confirmation, then confirms an
// empty selection.
TEST(qxinstallTerminal, PromptsMenusAndConfirmationPaths) {
    Scratch s;
    fs::path start = s.dir / "start";
    makeDistribution(start);
    // sub1 exists before the run, so choosing it brings the overwrite warning.
    fs::create_directories(start / "sub1");
    Term t(start, {"tape.tar", "-noxui"}, 80, 24, {"QXINSTALL_TEST=1"});
    // An existing directory needs a yes; one that cannot be made is asked again.
    enterDirectory(t, "sub1");
    ASSERT_TRUE(t.waitFor("Warning! Directory exists. Overwrite? Yes/[No]:")) << t.screen();
    // "no" to the overwrite returns to the directory prompt, whose text is matched to the newline.
    answer(t, "no");
    ASSERT_TRUE(t.waitFor(" Press RETURN for current directory.\n\n Directory:\n")) << t.screen();
    // /proc accepts no new directories, so this name cannot be created and the prompt asks again.
    answer(t, "/proc/nope/x");
    ASSERT_TRUE(t.waitFor(" *** Cannot create directory /proc/nope/x")) << t.screen();
    answer(t, "sub1");
    ASSERT_TRUE(t.waitFor("Overwrite?")) << t.screen();
    // "YES" in capitals counts as a yes.
    answer(t, "YES");

    ASSERT_TRUE(t.waitFor("Test Distribution")) << t.screen();
    // Space marks the first entry, Flat; Enter goes to the confirmation.
    keys(t, "Space");
    keys(t, "Enter");
    ASSERT_TRUE(t.waitFor("Ready ?")) << t.screen();
    std::string confirm = t.screen();
    EXPECT_NE(confirm.find(" Quillamot Installation is about to begin.\n\n"
                           "     To begin installation,                   type 'y'\n"
                           "     To review or add to current selections,  type 'r'\n"
                           "     To clear all selections and start again, type 'c'\n"
                           "     To quit from installation,               type 'q'\n\n"
                           " Ready ?"),
              std::string::npos)
        << confirm;
    // "x" is none of y, r, c, q, so the question is asked again and "r" then answers it.
    answer(t, "x");   // anything else asks again
    answer(t, "r");
    ASSERT_TRUE(t.waitFor("* Flat")) << t.screen();   // selections kept
    // No "Ready ?" is left: the menu replaced the confirmation text on the screen.
    EXPECT_EQ(count(t.screen(), "Ready ?"), 0);
    keys(t, "Enter");
    ASSERT_TRUE(t.waitFor("Ready ?")) << t.screen();
    answer(t, "c");
    ASSERT_TRUE(t.waitFor("Test Distribution")) << t.screen();
    // No '*' anywhere on the screen means every mark was cleared by "c".
    EXPECT_EQ(t.screen().find('*'), std::string::npos) << t.screen();   // cleared
    // Enter with nothing marked brings the "not to install anything" question instead of the
    // confirmation.
    keys(t, "Enter");
    ASSERT_TRUE(t.waitFor(" You have chosen not to install anything.\n\n Is this correct ?"))
        << t.screen();
    // "n" returns to the menu.
    answer(t, "n");
    ASSERT_TRUE(t.waitFor("Test Distribution")) << t.screen();
    keys(t, "Enter");
    ASSERT_TRUE(t.waitFor("Is this correct ?")) << t.screen();
    answer(t, "y");
    // Confirming an empty selection ends with status 1 and "No files being installed".
    ASSERT_EQ(t.waitExit(), 1) << t.screen();
    EXPECT_TRUE(t.waitFor("\n No files being installed...\n\nInstallation Completed With Errors"))
        << t.screen();
    expectSaneTerminal(t);
    // sub1 stays empty: the overwrite was agreed to but nothing was extracted.
    EXPECT_TRUE(fs::is_empty(start / "sub1"));
}

// Each block starts a fresh installer in the same start directory. Each expected log holds only
// that run's lines, so each run's install.log replaces the last one.
TEST(qxinstallTerminal, QuitControlCAndEndOfInputRestoreTheTerminal) {
    Scratch s;
    fs::path start = s.dir / "start";
    makeDistribution(start);
    {
        Term t(start, {"tape.tar", "-noxui"});
        // An empty answer takes the current directory, start.
        enterDirectory(t, "");
        ASSERT_TRUE(t.waitFor("Test Distribution")) << t.screen();
        keys(t, "Space");
        keys(t, "Enter");
        ASSERT_TRUE(t.waitFor("Ready ?")) << t.screen();
        // "q" at the confirmation stops with status 3, and the log holds only the stop message.
        answer(t, "q");
        EXPECT_EQ(t.waitExit(), 3) << t.screen();
        EXPECT_TRUE(t.waitFor(" Quillamot Installation Stopped")) << t.screen();
        expectSaneTerminal(t);
        EXPECT_EQ(slurp(start / "install.log"), "\n Quillamot Installation Stopped\n");
    }
    {
        Term t(start, {"tape.tar", "-noxui"});
        ASSERT_TRUE(t.waitFor("Directory:")) << t.screen();
        // "abc" is typed without Return, so no directory name was given before control-C.
        t.type("abc");
        t.key("C-c");
        // SIGINT gives status 1, and the half-typed name creates no directory.
        EXPECT_EQ(t.waitExit(), 1) << t.screen();
        EXPECT_TRUE(t.waitFor("Installation Interrupted (SIGINT)")) << t.screen();
        expectSaneTerminal(t);
        EXPECT_FALSE(fs::exists(start / "abc"));
        EXPECT_EQ(slurp(start / "install.log"), "\nInstallation Interrupted (SIGINT)\n");
    }
    {
        // Standard input from /dev/null hits end of input at the first prompt, which ends the run
        // with status 3 as "q" does.
        Term t(start, {"tape.tar", "-noxui"}, 80, 24, {}, "/dev/null");
        EXPECT_EQ(t.waitExit(10), 3) << t.screen();
        EXPECT_TRUE(t.waitFor(" Quillamot Installation Stopped")) << t.screen();
    }
    {
        // A hung-up terminal (the hang-up signal ignored, as under nohup)
        // ends the menus as "q" does instead of reading forever.
        Term t(start, {"tape.tar", "-noxui"}, 80, 24, {}, {}, "trap '' HUP; ");
        enterDirectory(t, "");
        ASSERT_TRUE(t.waitFor("Test Distribution")) << t.screen();
        // With the shell prefix trap '' HUP, the hang-up signal is ignored, and an ignored signal
        // stays ignored across exec. The installer therefore only sees its terminal reads fail.
        t.hangUp();
        EXPECT_EQ(t.waitExit(10), 3);
    }
    {
        // Otherwise a hung-up terminal ends it as interrupted, as its
        // SIGHUP does (the shell around it outlives the hang-up here).
        Term t(start, {"tape.tar", "-noxui"}, 80, 24, {}, {}, "trap : HUP; ");
        enterDirectory(t, "");
        ASSERT_TRUE(t.waitFor("Test Distribution")) << t.screen();
        // A trap with a command is reset to the default in the exec'd installer. So the installer
        // itself gets SIGHUP and logs it as the interruption.
        t.hangUp();
        EXPECT_EQ(t.waitExit(10), 1);
        EXPECT_EQ(slurp(start / "install.log"), "\nInstallation Interrupted (SIGHUP)\n");
    }
}

// Checks the 70x24 minimum: each refused size misses by one on one side, and exactly 70x24 is let
// through.
TEST(qxinstallTerminal, TerminalSmallerThan70x24IsRefused) {
    Scratch s;
    fs::path start = s.dir / "start";
    makeDistribution(start);
    for (auto [cols, rows] : {std::pair{69, 24}, {70, 23}}) {
        Term t(start, {"tape.tar", "-noxui"}, cols, rows);
        // A refused size ends with status 255, and the terminal is still restored.
        EXPECT_EQ(t.waitExit(), 255) << cols << "x" << rows;
        EXPECT_TRUE(t.waitFor("Window must be at least 70x24 characters")) << t.screen();
        expectSaneTerminal(t);
    }
    Term t(start, {"tape.tar", "-noxui"}, 70, 24);
    EXPECT_TRUE(t.waitFor("Enter directory to install files.")) << t.screen();
}

// Checks that a menu taller than the screen scrolls and that an entry wider than it is cut.
TEST(qxinstallTerminal, TallAndWideMenusStayOnTheScreen) {
    Scratch s;
    fs::path start = s.dir / "start";
    std::string icf = "MENU \"Many\"\n";
    // 100+i gives the fixed-width names entry101..entry140. A search for one name cannot match
    // another: "entry1" would also match "entry10".
    for (int i = 1; i <= 40; i++) icf += "ENTRY \"entry" + std::to_string(100 + i) + "\"\nFILES x\n";
    // The 41st entry is 150 characters wide, nearly twice the screen.
    icf += "ENTRY \"" + std::string(150, 'w') + "\"\nFILES y\n";
    put(start / "m.zbicf", icf);
    // An empty "tape" is enough, since the run is quit at the confirmation.
    put(start / "tape", "");
    Term t(start, {"tape", "-noxui"});
    enterDirectory(t, "");
    ASSERT_TRUE(t.waitFor("entry101")) << t.screen();
    std::string first = t.screen();
    EXPECT_NE(first.find("'>'        -> item is a submenu"), std::string::npos) << first;
    EXPECT_EQ(first.find("entry141"), std::string::npos);
    // 40 Downs move from the first entry to the wide 41st, which forces the list to scroll.
    keys(t, "Down", 40);
    keys(t, "Space");
    // Only the first 10 w's are matched, since the entry is cut to the screen width.
    ASSERT_TRUE(t.waitFor("* " + std::string(10, 'w'))) << t.screen();
    std::string last = t.screen();
    EXPECT_EQ(last.find("entry101"), std::string::npos) << last;
    EXPECT_NE(last.find("entry140"), std::string::npos) << last;
    EXPECT_NE(last.find("'>'        -> item is a submenu"), std::string::npos) << last;
    // The title "Many" appears once, so scrolling does not draw the header again.
    EXPECT_EQ(count(last, "Many"), 1) << last;
    // Every screen row, each wide line included, stays within the 80 columns.
    for (size_t at = 0, end; (end = last.find('\n', at)) != std::string::npos; at = end + 1) {
        EXPECT_LE(end - at, 80u);
    }
    keys(t, "Up", 40);
    ASSERT_TRUE(t.waitFor("entry101")) << t.screen();
    keys(t, "Enter");
    ASSERT_TRUE(t.waitFor("Ready ?")) << t.screen();
    answer(t, "q");
    EXPECT_EQ(t.waitExit(), 3);
}

// Member names that a shell would expand or run are extracted literally.
TEST(qxinstallTerminal, MemberNamesAreNeverExpanded) {
    Scratch s;
    fs::path start = s.dir / "start", src = s.dir / "src";
    fs::create_directories(start);
    // Every name is also its file's content, so a misplaced file shows in the slurp checks.
    Names odd = {"it's", "*", "a;b", "$(date>pwned)", "`date>pwned2`", "-rf", "q\"uote"};
    for (const auto& n : odd) put(src / n, n);
    // "decoy" is in the archive but not in the entry, so a glob that reached tar would pull it in
    // too.
    put(src / "decoy", "decoy");
    std::string members;
    for (const auto& n : odd) members += " " + quote(n);
    // "--" keeps "-rf" from being read as options by this tar command.
    ASSERT_EQ(sh("tar cf " + quote((start / "tape.tar").string()) + " -C " + quote(src.string()) +
                 " -- decoy" + members),
              0);
    std::string files;
    // The names are written into FILES unquoted, separated by single spaces.
    for (const auto& n : odd) files += " " + n;
    put(start / "q.zbicf", "MENU \"Quoting\"\nENTRY \"Odd names\"\nFILES" + files + "\nNOT_FLAT\n");
    Term t(start, {"tape.tar", "-noxui"}, 80, 24, {"QXINSTALL_TEST=1"});
    enterDirectory(t, "inst");
    ASSERT_TRUE(t.waitFor("Odd names")) << t.screen();
    keys(t, "Space");
    keys(t, "Enter");
    ASSERT_TRUE(t.waitFor("Ready ?")) << t.screen();
    answer(t, "y");
    ASSERT_EQ(t.waitExit(), 0) << t.screen();
    EXPECT_TRUE(t.waitFor("Installation Completed Successfully")) << t.screen();
    Names want = odd;
    std::sort(want.begin(), want.end());
    // The tree equals exactly the seven names, so "*" did not bring in "decoy".
    EXPECT_EQ(tree(start / "inst"), want);
    for (const auto& n : odd) EXPECT_EQ(slurp(start / "inst" / n), n);
    // Neither "pwned" file may exist anywhere in the scratch tree, so neither the $( ) nor the
    // backquoted command was run.
    for (auto& e : fs::recursive_directory_iterator(s.dir)) {
        std::string name = e.path().filename().string();
        EXPECT_TRUE(name != "pwned" && name != "pwned2") << e.path();
    }
}

// Without "QXINSTALL_TEST" the tape is positioned with "mt" on the
// no-rewind device found beside the device; a missing command file is no
// failure.
TEST(qxinstallTerminal, PositioningWithMtOnTheNoRewindDevice) {
    // Runs without test mode on a "device" file, with a fake "mt" that records its arguments.
    Scratch s;
    fs::path start = s.dir / "start", bin = s.dir / "bin";
    makeDistribution(start);
    // b.zbiff is removed, yet the run must still end with status 0.
    fs::remove(start / "b.zbiff");
    // rst0 is the device named on the command line; nrst0 beside it is the no-rewind device.
    fs::rename(start / "tape.tar", start / "rst0");
    put(start / "nrst0", "");
    // The fake mt appends its arguments to the file named by MTLOG.
    put(bin / "mt", "#!/bin/sh\necho \"$@\" >> \"$MTLOG\"\n", fs::perms(0755));
    // bin comes first on PATH, so the fake mt is found before any real one.
    std::string path = bin.string() + ":" + getenv("PATH");
    Term t(start, {"rst0", "-noxui"}, 80, 24,
           {"PATH=" + path, "MTLOG=" + (s.dir / "mt.log").string()});
    enterDirectory(t, "inst");
    ASSERT_TRUE(t.waitFor("Test Distribution")) << t.screen();
    // Marks "B file" (volume b) and then "Flat" (volume a).
    keys(t, "Down", 5);
    keys(t, "Space");
    keys(t, "Up", 5);
    keys(t, "Space");
    keys(t, "Enter");
    ASSERT_TRUE(t.waitFor("Ready ?")) << t.screen();
    answer(t, "y");
    ASSERT_EQ(t.waitExit(), 0) << t.screen();
    EXPECT_TRUE(t.waitFor("Installation Completed Successfully")) << t.screen();
    std::string norew = (start / "nrst0").string();
    // mt is run twice, each time as "-f nrst0 fsf", and never on rst0 itself.
    EXPECT_EQ(slurp(s.dir / "mt.log"), "-f " + norew + " fsf\n-f " + norew + " fsf\n");
    // Only the two marked entries and the two remaining command files' markers are installed: no
    // b.ran.
    EXPECT_EQ(tree(start / "inst"), (Names{"a.ran", "bfile", "f", "global.ran", "top"}));
    EXPECT_EQ(slurp(start / "install.log"),
              "\nExtracting files from rst0\n\n\nExtracting files from rst0\n\n"
              "bdir/bfile\nd/x/f\ntop\na.zbiff in inst\nglobal ran\n"
              "Installation Completed Successfully\n");
}

namespace {

// Picks the first entry of the main menu and confirms.
void installFirstEntry(Term& t, const std::string& directory) {
    // The legend's "-> move cursor" is the sign that the main menu is drawn. A failing ASSERT
    // returns only from this helper.
    enterDirectory(t, directory);
    ASSERT_TRUE(t.waitFor("-> move cursor")) << t.screen();
    keys(t, "Space");
    keys(t, "Enter");
    ASSERT_TRUE(t.waitFor("Ready ?")) << t.screen();
    answer(t, "y");
}

}  // namespace

// Test mode on the shipped sample, as the README shows it: the device
// names the first volume's archive and each volume is read from the
// archive beside it named after its configuration file (tape2.tar for
// tape2.zbicf).  Every package of both volumes is installed, no tape is
// looked for, and the program ends with status 0.
TEST(qxinstallTerminal, TestModeInstallsBothVolumesOfTheSample) {
    // The archives sit beside their configuration files, named after them, in one directory.
    Scratch s;
    fs::path start = s.dir / "distribution";
    fs::create_directories(start);
    fs::path sample = fs::path(getenv("QX_BIN_DIR")) / "../samples/distribution";
    for (const char* f : {"tape1.zbicf", "tape2.zbicf", "tape1.zbiff", "tape2.zbiff",
                          "global.zbiff", "tape1.tar", "tape2.tar"}) {
        fs::copy_file(sample / f, start / f);
    }
    // The device names volume 1's archive. Volume 2 must come from tape2.tar, checked in the log
    // below.
    Term t(start, {"tape1.tar", "-noxui"}, 80, 24, {"QXINSTALL_TEST=1"});
    enterDirectory(t, "inst");
    ASSERT_TRUE(t.waitFor("Libraries")) << t.screen();
    for (int i = 0; i < 5; i++) {   // every entry of the main menu
        keys(t, "Space");
        keys(t, "Down");
    }
    ASSERT_TRUE(t.waitFor("*>Extras")) << t.screen();
    keys(t, "Enter");
    // Enter on the marked Extras leads into its submenu; Space, j, Space marks its first two
    // entries.
    ASSERT_TRUE(t.waitFor("Stroke fonts")) << t.screen();
    keys(t, "Space");
    keys(t, "j");
    keys(t, "Space");
    keys(t, "Enter");
    ASSERT_TRUE(t.waitFor("Ready ?")) << t.screen();
    answer(t, "y");
    ASSERT_EQ(t.waitExit(), 0) << t.screen();
    std::string log = slurp(start / "install.log");
    EXPECT_NE(log.find("\nExtracting files from tape1.tar\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\nExtracting files from tape2.tar\n"), std::string::npos) << log;
    // No member was reported missing, so both volumes were read from the right archives.
    EXPECT_EQ(log.find("not found on tape"), std::string::npos) << log;
    EXPECT_NE(log.find("Installation Completed Successfully\n"), std::string::npos) << log;
    // Nothing on the screen mentions a no-rewind device, so no tape positioning was attempted.
    EXPECT_EQ(t.screen().find("no_rewind"), std::string::npos) << t.screen();
    Names installed = tree(start / "inst");
    for (const char* f : {"core/bin/qxcalc", "core/man/qxcalc.1", "doc/guide.txt",
                          "examples/plot/demo.vsp", "stroke.fnt", "roman.fnt",   // volume 1
                          "hpgl.drv", "pcl.drv", "lib/libqx.a", "lib/libvs.a",   // volume 2
                          "INSTALLED"}) {
        // This is a subset check with std::find, so its order does not matter.
        EXPECT_NE(std::find(installed.begin(), installed.end(), f), installed.end()) << f;
    }
}

// A failing command, or a command that cannot be started at all, lets the
// chain go on and makes the end a failure.
TEST(qxinstallTerminal, FailuresAreReportedAtTheEnd) {
    // Three runs: a command file that exits 1, a PATH where sh cannot be found, and an sh that
    // cannot be executed.
    Scratch s;
    fs::path start = s.dir / "start";
    makeDistribution(start);
    // The failing a.zbiff writes one line to standard output and one to standard error before
    // exiting 1.
    put(start / "a.zbiff", "#!/bin/sh\necho a.zbiff fails\necho a.zbiff: to standard error >&2\nexit 1\n",
        fs::perms(0755));
    {
        Term t(start, {"tape.tar", "-noxui"}, 80, 24, {"QXINSTALL_TEST=1"});
        installFirstEntry(t, "inst");
        ASSERT_EQ(t.waitExit(), 1) << t.screen();
        EXPECT_TRUE(t.waitFor("global ran\nInstallation Completed With Errors")) << t.screen();
        // global.ran shows the chain went on after a.zbiff failed; no a.ran is made.
        EXPECT_EQ(tree(start / "inst"), (Names{"f", "global.ran", "top"}));
        // The failing command file is named with how it ended and its last
        // lines of error output.
        std::string log = slurp(start / "install.log");
        // The stdout line is logged as it came. The stderr line appears indented under the ERROR
        // line, before global.zbiff's output.
        EXPECT_NE(log.find("a.zbiff fails\nERROR: qxinstall: Command file \"" +
                           (start / "a.zbiff").string() +
                           "\" ended with exit status 1.\n    a.zbiff: to standard error\n"
                           "global ran\n"),
                  std::string::npos)
            << log;
    }
    {
        // With PATH=/nonexistent, no sh can be found for the extraction or the command files.
        Term t(start, {"tape.tar", "-noxui"}, 80, 24, {"QXINSTALL_TEST=1", "PATH=/nonexistent"});
        installFirstEntry(t, "inst2");
        ASSERT_EQ(t.waitExit(), 1) << t.screen();
        EXPECT_TRUE(t.waitFor("Installation Completed With Errors")) << t.screen();
        std::string log = slurp(start / "install.log");
        // Three commands are reported as not started, the extraction among them, with the reason
        // text matched exactly.
        EXPECT_EQ(count(log, " could not be started: vipc: Error 1268: sh was not found along "
                             "PATH.\n"),
                  3)
            << log;
        EXPECT_NE(log.find("ERROR: qxinstall: Extraction \"tar xvf tape.tar\" could not be "
                           "started"),
                  std::string::npos)
            << log;
        // Nothing was extracted, so each member of Flat gets its own NOTE.
        EXPECT_NE(log.find("NOTE: d/x/f not found on tape.\nNOTE: top not found on tape.\n"),
                  std::string::npos)
            << log;
        EXPECT_TRUE(fs::is_empty(start / "inst2"));
    }
    {
        // A shell that cannot be run: each command is reported as not
        // started, with the reason, and not as a command that ran and failed.
        fs::path bin = s.dir / "badbin";
        // This sh exists, but its interpreter does not, so exec fails with ENOENT, the reason
        // matched below.
        put(bin / "sh", "#!/nonexistent/interpreter\n", fs::perms(0755));
        Term t(start, {"tape.tar", "-noxui"}, 80, 24, {"QXINSTALL_TEST=1", "PATH=" + bin.string()});
        installFirstEntry(t, "inst3");
        ASSERT_EQ(t.waitExit(), 1) << t.screen();
        EXPECT_TRUE(t.waitFor("Installation Completed With Errors")) << t.screen();
        std::string log = slurp(start / "install.log");
        EXPECT_EQ(count(log, " could not be started: No such file or directory\n"), 3) << log;
        // No "exit status" text proves none of them was reported as having run.
        EXPECT_EQ(log.find("exit status"), std::string::npos) << log;
        EXPECT_TRUE(fs::is_empty(start / "inst3"));
    }
}

// A command's output reaches the log whole and in order at any pace: a
// flood larger than a pipe holds, a line written in slow pieces, and a
// last line without its newline.
TEST(qxinstallTerminal, CommandOutputOfEveryPaceIsLoggedWhole) {
    // Checks that a command's output is logged whole and in order: a large flood, a line written
    // in two slow parts, and a last line with no newline.
    Scratch s;
    fs::path start = s.dir / "start";
    makeDistribution(start);
    // seq 1 100000 writes 588895 bytes (9×2 + 90×3 + 900×4 + 9000×5 + 90000×6 + 7), well over a 64
    // KiB pipe buffer.
    put(start / "global.zbiff",
        "#!/bin/sh\nseq 1 100000\nprintf 'slow '\nsleep 0.2\nprintf 'line\\n'\nprintf tail\n",
        fs::perms(0755));
    Term t(start, {"tape.tar", "-noxui"}, 80, 24, {"QXINSTALL_TEST=1"});
    installFirstEntry(t, "inst");
    ASSERT_EQ(t.waitExit(), 0) << t.screen();
    std::string expected;
    for (int i = 1; i <= 100000; i++) expected += std::to_string(i) + "\n";
    expected += "slow line\ntail";
    std::string log = slurp(start / "install.log");
    // The whole expected text must appear in one piece; only the first 2000 log characters are
    // printed on failure.
    EXPECT_NE(log.find(expected), std::string::npos) << log.substr(0, 2000);
    // "\n1\n" occurs once, so the flood was not logged twice.
    EXPECT_EQ(count(log, "\n1\n"), 1);
}

// A CD-ROM without the archive of a later volume ends the run before
// anything is extracted or written.
TEST(qxinstallTerminal, MissingCdromArchiveStopsBeforeAnythingIsDone) {
    // The CD directory has volume a's archive as A.TAR but no B.TAR for volume b.
    Scratch s;
    fs::path start = s.dir / "start", cd = s.dir / "cd";
    makeDistribution(start);
    fs::create_directories(cd);
    fs::copy_file(start / "tape.tar", cd / "A.TAR");
    Term t(start, {"cdrom", "-noxui"});
    enterDirectory(t, "inst");
    ASSERT_TRUE(t.waitFor("CDROM is mounted")) << t.screen();
    answer(t, cd.string());
    ASSERT_TRUE(t.waitFor("-> move cursor")) << t.screen();
    // Marking Flat and B file makes both volumes needed, so the missing B.TAR is looked for.
    keys(t, "Space");
    keys(t, "Down", 5);
    keys(t, "Space");
    keys(t, "Enter");
    ASSERT_TRUE(t.waitFor("Ready ?")) << t.screen();
    answer(t, "y");
    ASSERT_EQ(t.waitExit(), 1) << t.screen();
    // The first line is wider than the terminal: it shows wrapped.
    std::string shown = t.screen();
    std::string joined;
    for (char c : shown) {
        if (c != '\n') joined += c;
    }
    EXPECT_NE(joined.find("ERROR: qxinstall: Unable to find file \"" + cd.string() +
                          "/B.TAR\" for installation."),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("\n\nPlease restart 'qxinstall' with the correct CD-ROM "
                         "installation directory.\n"),
              std::string::npos)
        << shown;
    // inst stays empty: the archive check ends the run before any extraction.
    EXPECT_TRUE(fs::is_empty(start / "inst"));
    // The log is written in start, the working directory, not in the CD directory.
    EXPECT_EQ(slurp(start / "install.log"),
              "ERROR: qxinstall: Unable to find file \"" + cd.string() + "/B.TAR\" for "
              "installation.\n\nPlease restart 'qxinstall' with the correct CD-ROM installation "
              "directory.\n\n");
}

// An installation directory that is gone when the chain starts stops the
// chain: nothing is extracted into the start directory.
TEST(qxinstallTerminal, InstallationDirectoryThatCannotBeEntered) {
    // Makes the chosen installation directory disappear while the menu waits, before the chain
    // begins.
    Scratch s;
    fs::path start = s.dir / "start";
    makeDistribution(start);
    Term t(start, {"tape.tar", "-noxui"}, 80, 24, {"QXINSTALL_TEST=1"});
    enterDirectory(t, "gone");
    ASSERT_TRUE(t.waitFor("-> move cursor")) << t.screen();
    // The directory prompt created "gone"; it is removed again before the selection is confirmed.
    fs::remove(start / "gone");
    keys(t, "Space");
    keys(t, "Enter");
    ASSERT_TRUE(t.waitFor("Ready ?")) << t.screen();
    answer(t, "y");
    ASSERT_EQ(t.waitExit(), 1) << t.screen();
    EXPECT_TRUE(t.waitFor("Installation Completed With Errors")) << t.screen();
    EXPECT_EQ(slurp(start / "install.log"),
              "ERROR: qxinstall: Cannot enter installation directory \"gone\".\n"
              "Installation Completed With Errors\n");
    // "top" and "d" are what Flat would extract, so their absence from start shows no extraction
    // ran in the working directory.
    EXPECT_FALSE(fs::exists(start / "top"));
    EXPECT_FALSE(fs::exists(start / "d"));
}
