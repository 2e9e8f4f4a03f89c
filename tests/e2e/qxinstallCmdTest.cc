// The installer without a terminal: its command line, its exit statuses,
// and every configuration error with its exact text.

#include "qxinstallSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qxe2e;

namespace {

// The first thing every run writes, before the command line is even checked; each expected output
// here begins with it.
const std::string banner = "qxinstall - V1.2; Quillamot 5.2 (051494)\n";
// Printed after the banner, or after an invalid-word error, whenever the command line is refused;
// those runs exit with status 2.
const std::string usageText =
    "\n"
    " Usage:  qxinstall device [norew] [-noxui]\n"
    "\n"
    "         device   - Installation device name.\n"
    "                    Specify 'cdrom' if installing from CD-ROM.\n"
    "         [norew]  - No-rewind installation device name\n"
    "                    (not applicable for CD-ROM installation).\n"
    "         [-noxui] - Use text-based installation interface instead\n"
    "                    of graphical windowing interface.\n"
    "\n";
// Appears once the command line is accepted and before any configuration file is read; the
// configuration test expects install.log to hold only what follows this note.
const std::string logNote = "NOTE: Recording program output in install.log\n";

}  // namespace

// Every case runs in one shared scratch directory, so install.log collects across them; with no
// .zbicf file there, each accepted command line ends with the no-configuration note and status 1.
TEST(qxinstallCommandLine, WordsDevicesAndExitStatuses) {
    Scratch s;
    // Empty files, so that the words tape, rst0 and nrst0 name files that exist in the start
    // directory.
    put(s.dir / "tape", "");
    put(s.dir / "rst0", "");
    put(s.dir / "nrst0", "");
    // The refused word follows in double quotes with a period; only one word is named, e.g.
    // {"cdrom", "tape"} names "tape", and {"CDROM", "-noxui", "/dev/rmt/0m"} names the third word.
    const std::string invalid = "\nERROR: qxinstall: Invalid installation device or option ";
    const std::string noConfig = "NOTE: No configuration file found - Aborting\n";
    // env holds NAME=value entries handed to runIn; most cases leave it empty.
    struct Case {
        std::vector<std::string> args;
        std::string out;
        int status;
        std::vector<std::string> env = {};
    } cases[] = {
        {{}, banner + usageText, 2},
        {{"bogus"}, banner + invalid + "\"bogus\".\n" + usageText, 2},
        {{"cdrom", "tape"}, banner + invalid + "\"tape\".\n" + usageText, 2},
        {{"CDROM", "-noxui", "/dev/rmt/0m"}, banner + invalid + "\"/dev/rmt/0m\".\n" + usageText, 2},
        // A macro file is the framework's word only before the installer's.
        {{"cdrom", "install.vmc"}, banner + invalid + "\"install.vmc\".\n" + usageText, 2},
        // Accepted command lines go on to the configuration files.
        // The no-rewind device is looked for, and missed, only where a tape
        // is positioned: not from CD-ROM, nor in test mode.
        {{"tape"}, banner + "NOTE: Cannot find drive with no_rewind option.\n" + logNote + noConfig,
         1},
        {{"tape", "CDROM"}, banner + logNote + noConfig, 1},
        {{"tape"}, banner + logNote + noConfig, 1, {"QXINSTALL_TEST=1"}},
        {{"-NOXUI"}, banner + logNote + noConfig, 1},
        {{"rst0"}, banner + logNote + noConfig, 1},
        {{"tape", "rst0", "nrst0"}, banner + logNote + noConfig, 1},
    };
    for (const Case& c : cases) {
        qxTestProbeResult r = runIn(s.dir, c.args, c.env);
        std::string words;
        // The words, each followed by a space, label any failed expectation; the empty command
        // line gives an empty label.
        for (auto& a : c.args) words += a + " ";
        EXPECT_EQ(r.out, c.out) << words;
        EXPECT_EQ(r.status, c.status) << words << r.err;
        // Whatever else goes to standard error, no case may mention a state file.
        EXPECT_EQ(r.err.find("state file"), std::string::npos) << words << r.err;
    }
    // The log is made in the start directory, empty; the interpreter's
    // start-up leaves nothing there.
    EXPECT_EQ(slurp(s.dir / "install.log"), "");
    EXPECT_FALSE(std::filesystem::exists(s.dir / "52"));
}

TEST(qxinstallConfiguration, ErrorsEndTheProgramWithTheirText) {
    struct Case {
        std::vector<std::string> files;   // a.zbicf, b.zbicf, ...
        std::string out;
        int status;
    } cases[] = {
        {{"ENTRY \"x\"\n"}, "ERROR: 1: ENTRY must follow MENU\n", 1},
        {{"MENU \"M\"\nENTRY \"a\"\n", "\nENTRY \"x\"\n"}, "ERROR: 2: ENTRY must follow MENU\n", 1},
        {{"MENU \"M\"\nHELP \"h\"\n"}, "ERROR: 2: HELP must follow ENTRY\n", 1},
        {{"MENU \"M\"\nFILES a\n"}, "ERROR: 2: FILES must follow ENTRY\n", 1},
        {{"MENU \"M\"\nENTRY \"e\"\nNOT_FLAT\n"}, "ERROR:3:NOT_FLAT must follow FILES\n", 1},
        {{"MENU Main\n"}, "ERROR: Line 1: Incorrect format\n", 1},
        {{"MENU \"M\"\nENTRY \"\"\n"}, "ERROR: Line 2: Incorrect format\n", 1},
        {{"MENU \"M\"\nENTRY \"e\"\nHELP none\n"}, "ERROR: Line 3: Incorrect format\n", 1},
        {{"MENU \"M\"\nENTRY &\"S\"\nFILES a\n"}, "ERROR: Line 3: Incorrect format\n", 1},
        {{"MENU \"M\"\nENTRY \"e\"\nFILES a #-5\n"}, "ERROR: Line 3: Incorrect format\n", 1},
        {{"MENU \"M\"\nENTRY \"e\"\nFILES a #999999999999999999999\n"},
         "ERROR: Line 3: Incorrect format\n", 1},
        {{"xyz\nMENU \"M\"\n"}, "ERROR: 1: Unknown keyword ignored\nERROR: Menu M has no entries\n", 1},
        {{"MENU \"M\"\nENTRY &\"Sub\"\n"}, "ERROR: Declared menu Sub not found\n", 1},
        {{"| comments only\n"}, "ERROR: No main menu found, must be a menu loop\n", 1},
    };
    for (const Case& c : cases) {
        Scratch s;
        put(s.dir / "tape", "");
        // Files are named from 'a' upward: index 0 gives a.zbicf, index 1 gives b.zbicf.
        for (size_t i = 0; i < c.files.size(); i++) {
            put(s.dir / (std::string(1, char('a' + i)) + ".zbicf"), c.files[i]);
        }
        // The second "tape" is the no-rewind device, so the note about a missing no_rewind drive
        // is absent and the output is just banner, log note and the case's text.
        qxTestProbeResult r = runIn(s.dir, {"tape", "tape", "-noxui"});
        EXPECT_EQ(r.out, banner + logNote + c.out) << c.files[0];
        EXPECT_EQ(r.status, c.status) << c.files[0] << r.err;
        // The banner and the log note are not in the log; the configuration messages are.
        EXPECT_EQ(slurp(s.dir / "install.log"), c.out) << c.files[0];   // logged too
    }
}

// Starting from a scratch path of 23 characters, each added "/" plus 40 'd's adds 41: 64, 105, …,
// 310, which gives seven levels before the loop stops at 300 or more.
TEST(qxinstallConfiguration, TooLongStartDirectoryIsAnError) {
    Scratch s;
    fs::path deep = s.dir;
    while (deep.string().size() < 300) deep /= std::string(40, 'd');
    fs::create_directories(deep);
    put(deep / "tape", "");
    // The error comes before the log note, so no install.log text appears in the output.
    qxTestProbeResult r = runIn(deep, {"tape"});
    EXPECT_EQ(r.out, banner + "ERROR: qxinstall: The current directory cannot be read or its "
                              "name is too long.\n");
    EXPECT_EQ(r.status, 1);
}

// Only regular files are configuration files: a FIFO or a directory named
// like one is passed over, never opened (a FIFO would wait for a writer).
TEST(qxinstallConfiguration, OnlyRegularFilesAreRead) {
    Scratch s;
    put(s.dir / "tape", "");
    // The FIFO is named like a configuration file; opening it would block until a writer came.
    ASSERT_EQ(mkfifo((s.dir / "b.zbicf").c_str(), 0644), 0);
    // A directory with a configuration file's name is also passed over.
    fs::create_directories(s.dir / "c.zbicf");
    // Runs like runIn but under timeout 20, so an open that blocks on the FIFO ends this run
    // rather than hanging the suite. Only one "tape" is given, so the no_rewind note appears.
    auto run = [&] {
        return qxRunCommand({"/bin/sh", "-c", "cd \"$0\" && exec timeout 20 \"$@\"",
                             s.dir.string(), installer(), "tape", "-noxui"});
    };
    qxTestProbeResult r = run();
    EXPECT_EQ(r.out, banner + "NOTE: Cannot find drive with no_rewind option.\n" + logNote +
                         "NOTE: No configuration file found - Aborting\n");
    EXPECT_EQ(r.status, 1) << r.err;
    // Beside the FIFO and the directory, this regular file alone is read, which yields its own
    // error.
    put(s.dir / "a.zbicf", "MENU \"M\"\n");
    r = run();
    EXPECT_EQ(r.out, banner + "NOTE: Cannot find drive with no_rewind option.\n" + logNote +
                         "ERROR: Menu M has no entries\n");
    EXPECT_EQ(r.status, 1) << r.err;
}
