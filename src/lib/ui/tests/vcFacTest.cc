// Facilities: creation with their tables and script variables, the
// registry, loading their script files once in creation order with the
// terminal progress line, and the script package "vcFac".

#include "vcBind.h"
#include "vcCmdtable.h"
#include "vcFac.h"
#include "vcTestUtil.h"
#include "vcZb.h"

#include "qxTestProbe.h"

#include "vscmPkg.h"
#include "vsSearch.h"

#include "qxPref.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace fs = std::filesystem;

// A search directory with the given script files; WDIR names it.
static fs::path scriptDir(const char* name,
                          std::initializer_list<std::pair<const char*, const char*>> files) {
    // The test's name and the process id keep directories apart, and removing first stops leftover
    // script files of an earlier run from being loaded.
    fs::path dir = fs::temp_directory_path() / (std::string("vcFac-") + name + "-" +
                                                std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& f : files) std::ofstream(dir / f.first) << f.second;
    setenv("WDIR", dir.c_str(), 1);
    // WDIR is read through a cache, so the cache is reset after the variable changes.
    vsResetWdirCache();
    return dir;
}

// Each script file notes its facility's name in the global list "trace".
static const char* noteName = "trace = cons (vcFac.Name (fac), trace);\n";

class vcFacTest : public vcUi {
protected:
    void SetUp() override {
        vcUi::SetUp();
        // Each script file conses its facility's name onto trace, so every test starts from an
        // empty list.
        Script("trace := nil;");
    }
    void TearDown() override {
        vcUi::TearDown();
        // Only tests that called scriptDir set dir.
        if (!dir.empty()) fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(vcFacTest, CreationMakesTheTablesAndScriptVariables) {
    vcFacility* fac = vcFacCreate("alpha", qxIntVT);
    EXPECT_EQ(vcFacFind("alpha"), fac);
    EXPECT_EQ(vcFacFind("beta"), nullptr);
    EXPECT_EQ(vcFacTs(fac), qxIntVT);
    EXPECT_EQ(vcFacPreferences(fac), qxPrefCreate("alpha"));
    qxPrefDestroy(vcFacPreferences(fac));
    EXPECT_EQ(Script("alpha.fac;"), "#<vcFacilityVT alpha>");
    EXPECT_EQ(Script("alpha.prefs;"), "#<qxPrefVT alpha>");
    EXPECT_EQ(Script("vcFac.Commands (alpha.fac) == alpha.commands;"), "TRUE");
    EXPECT_EQ(Script("alpha.bindings;"), "#<vcBindVT >");
    EXPECT_EQ(Script("vcFac.Gestures (\"alpha\") == alpha.gestures;"), "TRUE");
    EXPECT_EQ(Script("vcFac.Typespec (alpha.fac);"), "#<qxTypespecVT qxIntVT>");
    EXPECT_EQ(Script("vcFac.Package (alpha.fac) == alpha;"), "TRUE");
    EXPECT_EQ(Script("vcFac.Menus (alpha.fac);"), "nil");
    EXPECT_EQ(Script("vcFac.Name (\"alpha\");"), "\"alpha\"");
    // The unknown name fails with 1005, the message that reads "There is no facility named ...".
    EXPECT_EQ(Script("vcFac.Name (\"nowhere\");"), "E4209,1005");
    EXPECT_EQ(Script("vcFac.SetMenus (alpha.fac, 1);"), "E1363");
    EXPECT_EQ(Script("vcFac.CreateFromPackage (\"x\", qxIntVT, 3);"), "E4209,1364");
    EXPECT_EQ(vcBindKbdCount(vcFacBindings(fac)), 0);
    // The older names are the same callbacks.
    EXPECT_EQ(Script("vcFac.create == vcFac.Create && vcFac.set_menus == vcFac.SetMenus"
                     " && vcFac.typespec == vcFac.Typespec"
                     " && vcFac.add_interrupt == vcFac.AddInterrupt;"),
              "TRUE");
}

// Code c sets bit c % 32 of word c / 32: 33 gives word 1, bit 1, the value 2; 1023 gives word 31,
// bit 31, the value 0x80000000. Codes 2000 and -1 change no word.
TEST_F(vcFacTest, InterruptCodesAreBitsOfThirtyTwoWords) {
    vcFacility* fac = vcFacCreate("alpha", qxIntVT);
    EXPECT_EQ(Script("vcFac.AddInterrupt (alpha.fac, 33);"), "nil");
    EXPECT_EQ(vcFacInterrupts(fac)[1], 2u);
    Script("vcFac.AddInterrupt (alpha.fac, 2000); vcFac.AddInterrupt (alpha.fac, -1);");
    vcFacAddInterrupt(fac, 1023);
    for (int w = 0; w < VC_FAC_INTERRUPT_WORDS; w++) {
        uint32_t want = w == 1 ? 2u : w == 31 ? 0x80000000u : 0u;
        EXPECT_EQ(vcFacInterrupts(fac)[w], want) << w;
    }
    EXPECT_TRUE(vcFacIsInterrupt(fac, 33));
    EXPECT_FALSE(vcFacIsInterrupt(fac, 2000));
}

TEST_F(vcFacTest, ScriptsLoadOnceInCreationOrderAndLoopGoesByName) {
    dir = scriptDir("order", {{"zeta.ks", noteName}, {"alpha.ks", noteName}, {"mid.ks", noteName}});
    vcFacCreate("zeta", qxIntVT);
    vcFacCreate("alpha", qxIntVT);
    vcFacility* none = vcFacCreate("silent", qxIntVT);
    // "silent" has no script file, so it is skipped in the load but still listed by the loop.
    vcFacKestrelFile(none, nullptr);
    vcFacCreate("mid", qxIntVT);
    // Scripts run in creation order (zeta, alpha, mid), while vcFac.Loop below walks the names in
    // alphabetical order.
    vcFacLoadScheme(nullptr, "test", 0);
    EXPECT_EQ(Script("reverse (trace);"), "`(\"zeta\" \"alpha\" \"mid\")");
    // Only facilities created since load later.
    Script("trace = nil;");
    std::ofstream(dir / "late.ks") << noteName;
    vcFacCreate("late", qxIntVT);
    // A second load runs only late.ks; the facilities loaded before are not run again.
    vcFacLoadScheme(nullptr, "test", 0);
    EXPECT_EQ(Script("trace;"), "`(\"late\")");
    EXPECT_EQ(Script("names := nil; vcFac.Loop (func (f) names = cons (vcFac.Name (f), names););"), "nil");
    EXPECT_EQ(Script("reverse (names);"), "`(\"alpha\" \"late\" \"mid\" \"silent\" \"zeta\")");
}

TEST_F(vcFacTest, AMissingFileThrowsAndIsNotTriedAgain) {
    dir = scriptDir("missing", {{"after.ks", noteName}});
    vcFacility* fac = vcFacCreate("absent", qxIntVT);
    vcFacCreate("after", qxIntVT);
    // absent.ks does not exist, so the load throws E5203, yet the facility is marked loaded and
    // the second load throws nothing; after.ks runs once over the two calls.
    EXPECT_EQ(FailureOf([] { vcFacLoadScheme(nullptr, "test", 0); }), "E5203");
    EXPECT_TRUE(fac->flags & vcFacLoaded);
    EXPECT_EQ(FailureOf([] { vcFacLoadScheme(nullptr, "test", 0); }), "");
    EXPECT_EQ(Script("trace;"), "`(\"after\")");
}

// A run-time error in a facility's script names the script and the line
// of the failing form, the message text left as it is.
TEST_F(vcFacTest, ARunTimeErrorOfAScriptNamesItsPlace) {
    dir = scriptDir("where", {{"broken.ks", "x := 1;\ny := x + not_there;\n"}});
    vcFacCreate("broken", qxIntVT);
    std::string location, text;
    int number = 0;
    // The handler copies the number, location and text before qxExDispose, since none is read from
    // the error after that call.
    qxExTry(qxExAll, [] { vcFacLoadScheme(nullptr, "test", 0); }, [&] {
        number = qxErrNum(qxExErrV);
        location = qxErrLocation(qxExErrV) != nullptr ? qxErrLocation(qxExErrV) : "(none)";
        text = qxErrText(qxExErrV);
        qxExDispose();
    });
    EXPECT_EQ(number, 4307);
    EXPECT_EQ(text, "not_there is not defined.");
    std::string place = "broken.ks, line 2";
    ASSERT_GE(location.size(), place.size()) << location;
    EXPECT_EQ(location.substr(location.size() - place.size()), place) << location;
}

TEST_F(vcFacTest, ScriptCreationLoadsAtOnceAndPackagesAreNotLoaded) {
    dir = scriptDir("create", {{"made.ks", noteName}, {"pkg.ks", noteName}});
    // vcFac.Create from a script runs made.ks at once; CreateFromPackage does not run pkg.ks, and
    // neither does the later vcFacLoadScheme.
    EXPECT_EQ(Script("m := vcFac.Create (\"made\", qxIntVT); trace;"), "`(\"made\")");
    vscmRegisterPackage("pkgenv");
    EXPECT_EQ(Script("p := vcFac.CreateFromPackage (\"pkg\", qxStringVT, pkgenv);"
                     " vcFac.Typespec (p);"),
              "#<qxTypespecVT qxStringVT>");
    EXPECT_EQ(Script("pkgenv.fac == p;"), "TRUE");
    vcFacLoadScheme(nullptr, "test", 0);
    EXPECT_EQ(Script("trace;"), "`(\"made\")");
    // The script's references and the registry's.
    EXPECT_EQ(vcFacFind("made")->refCount, 3u);
}

TEST_F(vcFacTest, CopyPrefsTakesTypespecHelpAndDefault) {
    vcFacility* from = vcFacCreate("from", qxIntVT);
    vcFacility* to = vcFacCreate("to", qxIntVT);
    // The source preference has default "plain" and current value "fancy"; the copy takes the
    // default, and the copied preference does not count as changed.
    qxWord def = reinterpret_cast<qxWord>("plain");
    qxPrefAdd(vcFacPreferences(from), "style", qxStringVT, "~~the style", &def);
    qxWord now = reinterpret_cast<qxWord>("fancy");
    qxPrefSetval(vcFacPreferences(from), "style", &now);
    EXPECT_EQ(Script("vcFac.CopyPrefs (from.fac, to.fac);"), "nil");
    EXPECT_STREQ(reinterpret_cast<const char*>(qxPrefVal(vcFacPreferences(to), "style")), "plain");
    EXPECT_EQ(qxPrefTypespec(vcFacPreferences(to), "style"), qxStringVT);
    EXPECT_FALSE(qxPrefChanged(vcFacPreferences(to), "style"));
}

TEST_F(vcFacTest, AnExceptionInALoopProcedureEndsTheWalk) {
    vcFacCreate("a1", qxIntVT);
    vcFacCreate("a2", qxIntVT);
    // car (1) throws E4005 on the first facility, so n stays 1 and no second facility is visited.
    EXPECT_EQ(Script("n := 0; vcFac.Loop (func (f) { n = n + 1; car (1); });"), "E4005");
    EXPECT_EQ(Script("n;"), "1");
}

/*
 * The terminal progress line, on a pseudo terminal in raw mode so that
 * the bytes arrive as written: each line followed by the blanks that
 * erase a longer previous one and a carriage return; one newline at the
 * end.  A facility without script file is counted but not loaded.
 */
QX_PROBE(progressLine) {
    // Three facilities are counted (alphabet, pkg, b), but the directory holds only alphabet.ks
    // and b.ks, so pkg, number 2 of 3, never gets a line; the brackets mark where the load's
    // output starts and ends.
    vcTestStart();
    vcFacCreate("alphabet", qxIntVT);
    vscmRegisterPackage("pkgenv");
    Script("vcFac.CreateFromPackage (\"pkg\", qxIntVT, pkgenv);");
    vcFacCreate("b", qxIntVT);
    fputs("[", stdout);
    vcFacLoadScheme(nullptr, "test", 0);
    fputs("]", stdout);
    vcTestStop();
    return 0;
}

// Runs the probe with standard output on a pseudo terminal (or a pipe)
// and TERM as given; everything written comes back.
static std::string progressOn(bool terminal, const char* term, const fs::path& dir) {
    int master = -1, slave = -1;
    int pipes[2] = {-1, -1};
    if (terminal) {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "openpty failed";
        struct termios raw;
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
    } else if (pipe(pipes) != 0) {
        return "pipe failed";
    }
    char self[4096];
    // readlink writes no terminator, and a failure (n of -1) leaves an empty name.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = '\0';
    // Buffers are flushed before fork so the child does not write the parent's pending output a
    // second time.
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(terminal ? slave : pipes[1], 1);
        setenv("TERM", term, 1);
        setenv("WDIR", dir.c_str(), 1);
        // The child runs this same test binary again, which starts the probe named after
        // --qx-probe.
        execl(self, self, "--qx-probe", "progressLine", static_cast<char*>(nullptr));
        _exit(127);
    }
    int readEnd = terminal ? master : pipes[0];
    // The parent closes its copy of the child's end so that the read loop ends once the child
    // exits.
    close(terminal ? slave : pipes[1]);
    std::string out;
    char buf[512];
    for (;;) {
        ssize_t got = read(readEnd, buf, sizeof buf);
        if (got <= 0) break;   // EIO on the master once the child has gone
        out.append(buf, size_t(got));
    }
    close(readEnd);
    int status = 0;
    waitpid(pid, &status, 0);
    // A failed or killed child adds its status to the output, so the comparison shows it.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "<status " + std::to_string(status) + ">";
    return out;
}

TEST(vcFacLoadScheme, TheProgressLineOverwritesItself) {
    fs::path dir = fs::temp_directory_path() / ("vcFac-progress-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "alphabet.ks") << "1;\n";
    std::ofstream(dir / "b.ks") << "2;\n";
    std::string first = "Loading (1/3 modules) alphabet.ks";
    std::string last = "Loading (3/3 modules) b.ks";
    // The first line has 33 characters and the last 26, so 33 - 26 + 1 = 8 blanks are written over
    // the rest of the longer line.
    std::string blanks(first.size() - last.size() + 1, ' ');
    EXPECT_EQ(progressOn(true, "xterm", dir), "[" + first + "\r" + last + blanks + "\r\n]");
    // With TERM set to emacs, or with output on a pipe, no progress line is written at all.
    EXPECT_EQ(progressOn(true, "emacs", dir), "[]");
    EXPECT_EQ(progressOn(false, "xterm", dir), "[]");
    fs::remove_all(dir);
}
