// Path names: splitting, joining, absolute and relative paths, the current
// directory, and name checks.

#include "vsPath.h"

#include "qxTestProbe.h"
#include "vsTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// Checks the vsPath calls that split, join, normalize and check path names, mostly through tables
// of inputs and expected outputs. Outputs go into PathBuf buffers that start with a marker, so a
// test can see whether a call wrote its output or left it alone, as failures are expected to.
// Calls that depend on the current directory, its cached value or HOME run as QX_PROBE bodies in a
// fresh process whose current directory is a new temporary one, and Tilde starts its probe once
// per HOME setting. Lengths 255, 256 and 257 probe the limit of a VS_PATH_SIZE buffer.
static const char kUntouched[] = "untouched";

// A buffer of VS_PATH_SIZE bytes holding a marker, to see what is written.
struct PathBuf {
    char text[VS_PATH_SIZE];
    // snprintf cuts an init longer than the buffer, so a PathBuf always holds a terminated string.
    PathBuf(const char* init = kUntouched) { snprintf(text, sizeof text, "%s", init); }
    // Converting to char* lets a PathBuf be passed straight as an output argument.
    operator char*() { return text; }
    std::string str() const { return text; }
};

/*
 * Splitting
 */

TEST(vsPath, ParseTable) {
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
        const char* nameExt;
    } cases[] = {
        {"/a/b/c.tar.Z", "/a/b/", "c.tar", "Z", "c.tar.Z"},
        {"/a/b/", "/a/b/", "", "", ""},
        {"..", "", "..", "", ".."},
        {".", "", ".", "", "."},
        {".profile", "", ".profile", "", ".profile"},
        {"dir/.hidden.txt", "dir/", ".hidden", "txt", ".hidden.txt"},
        {"..x", "", ".", "x", "..x"},
        {"a.", "", "a", "", "a."},
        {"plain", "", "plain", "", "plain"},
        {"", "", "", "", ""},
        {"/", "/", "", "", ""},
        {"a.b/c", "a.b/", "c", "", "c"},
    };
    // The cases set out the splitting: the extension follows the last dot of the last component,
    // so "..x" gives name "." and extension "x", while "..", "." and ".profile" have none, and
    // "a." loses its trailing dot.
    for (const Case& c : cases) {
        PathBuf node, dir, name, ext, nameExt;
        // Every case expects an empty node.
        EXPECT_EQ(vsParse(c.path, node, dir, name, ext), vsOk) << c.path;
        EXPECT_EQ(node.str(), "") << c.path;
        EXPECT_EQ(dir.str(), c.dir) << c.path;
        EXPECT_EQ(name.str(), c.name) << c.path;
        EXPECT_EQ(ext.str(), c.ext) << c.path;
        // vsParse2 takes null for unwanted parts and gives name and extension together with the
        // dot between them.
        EXPECT_EQ(vsParse2(c.path, nullptr, nullptr, nameExt), vsOk);
        EXPECT_EQ(nameExt.str(), c.nameExt) << c.path;
    }
}

TEST(vsPath, ParseLengthsAndNulls) {
    // A path of len characters needs len + 1 bytes with its terminator, so len < VS_PATH_SIZE
    // tells whether it fits the buffer.
    for (size_t len : {255u, 256u, 257u}) {
        // The prefix "/d/" makes the whole path exactly len characters long.
        std::string path = "/d/" + std::string(len - 3, 'n');
        PathBuf name;
        int rc = vsParse(path.c_str(), nullptr, nullptr, name, nullptr);
        if (len < VS_PATH_SIZE) {
            EXPECT_EQ(rc, vsOk);
            EXPECT_EQ(name.str(), path.substr(3));
        } else {
            EXPECT_EQ(rc, vsBadPath) << len;
            EXPECT_EQ(name.str(), kUntouched) << "written on failure";
        }
    }
    // With a null path every output may be null too, and the call still reports vsBadPath.
    EXPECT_EQ(vsParse(nullptr, nullptr, nullptr, nullptr, nullptr), vsBadPath);
    // The outputs may share the input's buffer.
    PathBuf inPlace("/x/y.z");
    EXPECT_EQ(vsParse(inPlace, nullptr, nullptr, inPlace, nullptr), vsOk);
    EXPECT_EQ(inPlace.str(), "y");
}

/*
 * Joining
 */

TEST(vsPath, MergeTable) {
    struct Case {
        const char *node, *dir, *name, *ext, *want;
    } cases[] = {
        {"", "/a", "b", "c", "/a/b.c"},
        {"", "/a/", "b", "", "/a/b"},
        {nullptr, nullptr, "b", nullptr, "b"},
        {"", "", "b", "c", "b.c"},
        {" ", "  /a/ \t", " b ", " c\n", "/a/b.c"},
        {"", "rel", "", "", "rel/"},
        {"", "", "", "e", ".e"},
    };
    // The cases show that blanks, tabs and newlines around every part are dropped, null parts
    // count as empty, a "/" is added after a directory lacking one, and an empty extension adds no
    // dot.
    for (const Case& c : cases) {
        PathBuf out;
        EXPECT_EQ(vsMerge(out, c.node, c.dir, c.name, c.ext), vsOk) << c.want;
        EXPECT_EQ(out.str(), c.want);
    }
}

TEST(vsPath, MergeLimit) {
    // "/d/" + name + ".e": 255 characters fit, 256 and 257 do not.
    for (size_t len : {255u, 256u, 257u}) {
        // The other five characters are "/d/" and ".e", so for len 255 the name has 250.
        std::string name(len - 5, 'n');
        PathBuf out;
        int rc = vsMerge(out, "", "/d", name.c_str(), "e");
        EXPECT_EQ(rc, len < VS_PATH_SIZE ? vsOk : vsBadPath) << len;
        // On failure out still holds the marker, so its length is that of kUntouched.
        EXPECT_EQ(out.str().size(), len < VS_PATH_SIZE ? len : strlen(kUntouched));
    }
    // A null output buffer is refused.
    EXPECT_EQ(vsMerge(nullptr, "", "/a", "b", "c"), vsBadPath);
}

TEST(vsPath, DnpathUppath) {
    struct Dn {
        const char *path, *component, *want;
        int rc;
    } dn[] = {
        {"/a", "b", "/a/b/", vsOk},
        {"/a/", "b", "/a/b/", vsOk},
        {"", "52", "52/", vsOk},
        {"/a", "", "/a", vsOk},
        {"/a", "b/c/", "/a/b/c/", vsOk},
    };
    // vsDnpath appends the component and a closing "/" in place, and adds nothing at all for an
    // empty component.
    for (const Dn& c : dn) {
        PathBuf p(c.path);
        EXPECT_EQ(vsDnpath(p, c.component), c.rc);
        EXPECT_EQ(p.str(), c.want);
    }
    PathBuf full(std::string(250, 'x').c_str());
    EXPECT_EQ(vsDnpath(full, "abc"), vsOk);   // 250 + "/" + "abc" + "/"
    EXPECT_EQ(full.str().size(), 255u);
    // Adding "y/" would make 257 characters, so the call fails and leaves the 255 characters as
    // they were.
    EXPECT_EQ(vsDnpath(full, "y"), vsBadPath);
    EXPECT_EQ(full.str().size(), 255u);

    struct Up {
        const char *path, *want, *last;
        int rc;
    } up[] = {
        {"/a/b/c/", "/a/b/", "c", vsOk},
        {"/a/b/c", "/a/b/", "c", vsOk},
        {"/a", "/", "a", vsOk},
        {"a/", "", "a", vsOk},
        {"", "", kUntouched, vsNotFound},
        {"/", "/", kUntouched, vsNotFound},
    };
    // vsUppath cuts the last component off into last and keeps the parent with its "/"; an empty
    // path or "/" has no component, gives vsNotFound and leaves last untouched.
    for (const Up& c : up) {
        PathBuf p(c.path), last;
        EXPECT_EQ(vsUppath(p, last), c.rc) << c.path;
        EXPECT_EQ(p.str(), c.want) << c.path;
        EXPECT_EQ(last.str(), c.last) << c.path;
    }
}

TEST(vsPath, ConvPath) {
    PathBuf out;
    // Backslashes become "/" and any run of mixed separators shrinks to one.
    EXPECT_EQ(vsConvPath("a\\b//c\\\\/d", out), vsOk);
    EXPECT_EQ(out.str(), "a/b/c/d");
    PathBuf same("\\\\srv\\x");
    // Input and output may be the same buffer.
    EXPECT_EQ(vsConvPath(same, same), vsOk);
    EXPECT_EQ(same.str(), "/srv/x");
    EXPECT_EQ(vsConvPath(nullptr, out), vsBadPath);
    EXPECT_EQ(vsConvPath("a", nullptr), vsBadPath);
    // An input of 256 characters does not fit a buffer and is refused.
    EXPECT_EQ(vsConvPath(std::string(256, 'a').c_str(), out), vsBadPath);
}

/*
 * Absolute paths of absolute inputs (no current directory involved)
 */

TEST(vsPath, AbsPathTable) {
    struct Case {
        const char *in, *want2, *wantInPlace;
        int rc;
    } cases[] = {
        {"/a/b/../c", "/a/c", "/a/c", vsOk},
        {"/..", "/", "/", vsOk},
        {"/../../x", "/x", "/x", vsOk},
        {"/a/../..", "/", "/", vsOk},
        {"/a/./b/", "/a/b/", "/a/b/", vsOk},
        {"/a/b/.", "/a/b", "/a/b", vsOk},
        {"//a//b", "/a/b", "/a/b", vsOk},
        {"\\a\\b\\..\\c", "/a/c", "/a/c", vsOk},
        {"/a/b.", "/a/b.", "/a/b.", vsOk},
        {"/a/ b . c ", "/a/b.c", "/a/b.c", vsOk},
        {"/", "/", "/", vsOk},
    };
    // Each input goes through vsAbsPath2 into a separate buffer and through vsAbsPath in place,
    // with the same results: ".." at the root stays there, "." and doubled separators go, a
    // trailing "/" stays, blanks around components and dots are dropped, and a trailing dot after
    // a name stays.
    for (const Case& c : cases) {
        PathBuf out, inPlace(c.in);
        EXPECT_EQ(vsAbsPath2(c.in, out), c.rc) << c.in;
        EXPECT_EQ(out.str(), c.want2) << c.in;
        EXPECT_EQ(vsAbsPath(inPlace), c.rc) << c.in;
        EXPECT_EQ(inPlace.str(), c.wantInPlace) << c.in;
    }
}

TEST(vsPath, AbsPathLengths) {
    for (size_t len : {255u, 256u, 257u}) {
        // The leading "/" makes the input exactly len characters and already absolute, so it
        // normalizes to itself.
        std::string in = "/" + std::string(len - 1, 'p');
        PathBuf out;
        int rc = vsAbsPath2(in.c_str(), out);
        EXPECT_EQ(rc, len < VS_PATH_SIZE ? vsOk : vsBadPath) << len;
        EXPECT_EQ(out.str(), len < VS_PATH_SIZE ? in : kUntouched);
    }
    // A long input whose ".." bring it back under the limit.
    std::string in = "/" + std::string(200, 'a') + "/" + std::string(40, 'b') + "/../c";
    PathBuf out;
    EXPECT_EQ(vsAbsPath2(in.c_str(), out), vsOk);
    // The ".." cancels the 40-character component before it.
    EXPECT_EQ(out.str(), "/" + std::string(200, 'a') + "/c");
    EXPECT_EQ(vsAbsPath2(nullptr, out), vsBadPath);
    EXPECT_EQ(vsAbsPath2("/a", nullptr), vsBadPath);
}

/*
 * Relative paths, the current directory and "~": each in a new process
 * whose current directory is a fresh temporary one.
 */

QX_PROBE(vsPathRelative) {
    vsTestDir tmp;
    VS_PCHECK(chdir(tmp.path.c_str()) == 0);
    // cwd carries the trailing "/" that vsGetdef gives.
    std::string cwd = tmp.path + "/";
    PathBuf out;
    VS_PEQ(vsGetdef(out), vsOk);
    VS_PEQS(out.text, cwd);

    struct Case {
        const char* in;
        std::string want;
    } cases[] = {
        {"x/../y/./z", cwd + "y/z"},
        {"", cwd},
        {".", tmp.path},
        {"..", "/tmp"},
        {"a/", cwd + "a/"},
        {"../../../../..", "/"},
        {"x..", cwd + "x.."},          // names of dots only at the end stay
        {"/....", "/...."},
        {"/a/x.", "/a/x."},
    };
    // A relative name is put after cwd, "." and ".." give a directory without a trailing "/", and
    // ".." above the root stops at "/".
    for (const Case& c : cases) {
        VS_PEQ(vsAbsPath2(c.in, out), vsOk);
        VS_PEQS(out.text, c.want);
    }
    // In place, a trailing "/" only when the input had one.
    PathBuf empty("");
    VS_PEQ(vsAbsPath(empty), vsOk);
    VS_PEQS(empty.text, tmp.path);

    // Results of 255, 256 and 257 characters.
    for (size_t len : {255u, 256u, 257u}) {
        // The relative part is sized so that cwd plus it is len characters; for 256 and 257 only
        // the return code is checked.
        std::string rel(len - cwd.size(), 'r');
        PathBuf res;
        VS_PEQ(vsAbsPath2(rel.c_str(), res), len < VS_PATH_SIZE ? vsOk : vsBadPath);
        if (len < VS_PATH_SIZE) VS_PEQS(res.text, cwd + rel);
    }

    // Relative forms.
    VS_PEQ(vsRelPath2((cwd + "a/b").c_str(), out), vsOk);
    VS_PEQS(out.text, "a/b");
    VS_PEQ(vsRelPath2("/etc/x", out), vsOk);
    VS_PEQS(out.text, "/etc/x");
    PathBuf rel("sub/./f/../g");
    // In place, a relative path is normalized but stays relative.
    VS_PEQ(vsRelPath(rel), vsOk);
    VS_PEQS(rel.text, "sub/g");

    // vsSetdef changes directory and the cached current directory.
    VS_PCHECK(mkdir((tmp / "sub").c_str(), 0777) == 0);
    VS_PEQ(vsSetdef("sub"), vsOk);
    VS_PEQ(vsGetdef(out), vsOk);
    VS_PEQS(out.text, cwd + "sub/");
    char sys[4096];
    VS_PCHECK(getcwd(sys, sizeof sys) != nullptr);
    VS_PEQS(sys, tmp / "sub");
    VS_PEQ(vsAbsPath2("f", out), vsOk);
    VS_PEQS(out.text, cwd + "sub/f");
    VS_PEQ(vsAbsSysPath2("f", out), vsOk);
    VS_PEQS(out.text, cwd + "sub/f");
    // An empty name is refused, while a name of blanks is accepted and, as the later vsGetdef
    // shows, leaves the directory where it was.
    VS_PEQ(vsSetdef(""), vsDenied);
    VS_PEQ(vsSetdef("  "), vsOk);
    VS_PEQ(vsSetdef("no/such/dir"), vsDenied);
    // A missing directory and a 300-character name are both vsDenied, and the current directory
    // stays unchanged.
    VS_PEQ(vsSetdef(std::string(300, 'x').c_str()), vsDenied);
    VS_PEQ(vsGetdef(out), vsOk);
    VS_PEQS(out.text, cwd + "sub/");
    VS_PEQ(vsSetdef(".."), vsOk);
    VS_PEQ(vsGetdef(out), vsOk);
    VS_PEQS(out.text, cwd);
    // A change made behind the library's back shows once the cache is dropped.
    VS_PCHECK(chdir("sub") == 0);
    // The cached directory still answers after the real chdir, so vsGetdef gives the old value.
    VS_PEQ(vsGetdef(out), vsOk);
    VS_PEQS(out.text, cwd);
    vs_ForgetCwd();
    VS_PEQ(vsGetdef(out), vsOk);
    VS_PEQS(out.text, cwd + "sub/");
    return 0;
}

TEST(vsPath, RelativeToCurrentDirectory) {
    VS_EXPECT_PROBE("vsPathRelative");
}

QX_PROBE(vsPathTilde) {
    vsTestDir tmp;
    VS_PCHECK(chdir(tmp.path.c_str()) == 0);
    PathBuf out;
    const char* home = getenv("HOME");
    if (home == nullptr) {   // the probe runs with HOME unset or empty
        VS_PEQ(vsAbsPath2("~", out), vsNotFound);
        VS_PEQ(vsAbsPath2("~/x", out), vsNotFound);
        // The failed calls leave the output buffer holding its marker.
        VS_PEQS(out.text, kUntouched);
    } else if (*home == '\0') {
        VS_PEQ(vsAbsPath2("~/x", out), vsNotFound);
    } else {
        VS_PEQ(vsAbsPath2("~", out), vsOk);
        VS_PEQS(out.text, home);
        VS_PEQ(vsAbsPath2("~/a/../b/", out), vsOk);
        VS_PEQS(out.text, std::string(home) + "/b/");
        // A home that makes the path too long.
        std::string rest = "~/" + std::string(250, 'q');
        VS_PEQ(vsAbsPath2(rest.c_str(), out), vsBadPath);
    }
    // "~user" from the password database, whatever HOME says.
    struct passwd* pw = getpwuid(getuid());
    VS_PCHECK(pw != nullptr);
    std::string user = std::string("~") + pw->pw_name + "/f";
    VS_PEQ(vsAbsPath2(user.c_str(), out), vsOk);
    PathBuf want;
    // The expected path is normalized the same way, so a pw_dir with a trailing "/" or other loose
    // form still compares equal.
    VS_PEQ(vsAbsPath2((std::string(pw->pw_dir) + "/f").c_str(), want), vsOk);
    VS_PEQS(out.text, want.text);
    // An unknown user gives vsBadPath rather than vsNotFound.
    VS_PEQ(vsAbsPath2("~no_such_user_qx/f", out), vsBadPath);
    return 0;
}

TEST(vsPath, Tilde) {
    vsTestDir home;
    // The probe runs three times: with HOME set to a fresh directory, with HOME unset (the bare
    // name), and with HOME empty.
    for (std::string env : {"HOME=" + home.path, std::string("HOME"), std::string("HOME=")}) {
        VS_EXPECT_PROBE("vsPathTilde", {{env}});
    }
}

/*
 * Name checks
 */

TEST(vsPath, ValidNames) {
    std::string long255(255, 'n'), long256(256, 'n');
    struct Case {
        const char* name;
        int plain;    // vsValidFile with the switch off
        int compat;   // with the switch on
    } files[] = {
        {"readme", vsOk, vsOk},
        {"a_b$c-d", vsOk, vsOk},
        {"toolongname", vsOk, vsDenied},
        {"-dash", vsOk, vsDenied},
        {"a.b", vsOk, vsDenied},
        {"a/b", vsDenied, vsDenied},
        {"", vsDenied, vsDenied},
        {long255.c_str(), vsOk, vsDenied},
        {long256.c_str(), vsDenied, vsDenied},
    };
    for (const Case& c : files) {
        // vcZbFnamesCompatibleV switches the stricter name rules on or off for every later call.
        vcZbFnamesCompatibleV = 0;
        EXPECT_EQ(vsValidFile(c.name), c.plain) << c.name;
        vcZbFnamesCompatibleV = 1;
        EXPECT_EQ(vsValidFile(c.name), c.compat) << c.name;
    }
    // The last loop pass left the switch on, so these checks use the stricter rules: "text" is too
    // long as an extension, "toolongname" as a name, and a spec ending in "/" has no name.
    EXPECT_EQ(vsValidExt("txt"), vsOk);
    EXPECT_EQ(vsValidExt("text"), vsDenied);
    EXPECT_EQ(vsValidSpec("/any/dir/name.c"), vsOk);
    EXPECT_EQ(vsValidSpec("/any/dir/toolongname.c"), vsDenied);
    EXPECT_EQ(vsValidSpec("/any/dir/"), vsDenied);

    struct Repair {
        const char* in;
        const char* plain;
        const char* compat;
    } repairs[] = {
        {"--ab", "--ab", "$$ab"},
        {"a b+c", "a b+c", "a$b$c"},
        {"abcdefghijk", "abcdefghijk", "abcdefgh"},
        {"x", "x", "x"},
    };
    // With the switch on, the repair turns the dashes of "--ab" and any blank or "+" into "$" and
    // cuts the name to eight characters, as "abcdefghijk" becoming "abcdefgh" shows; with it off
    // the name is kept.
    for (const Repair& c : repairs) {
        PathBuf a(c.in), b(c.in);
        vcZbFnamesCompatibleV = 0;
        EXPECT_EQ(vsMakeValidFile(a), vsOk);
        EXPECT_EQ(a.str(), c.plain);
        vcZbFnamesCompatibleV = 1;
        EXPECT_EQ(vsMakeValidFile(b), vsOk);
        EXPECT_EQ(b.str(), c.compat);
        EXPECT_EQ(vsValidFile(b), vsOk) << "repaired name is valid";
    }
    // Still under the stricter rules, the name "-my file" becomes "$my$file" and the extension
    // "text" is cut to three letters.
    PathBuf spec("/d/-my file.text");
    EXPECT_EQ(vsMakeValidSpec(spec), vsOk);
    EXPECT_EQ(spec.str(), "/d/$my$file.tex");
    EXPECT_EQ(vsMakeValidFile(nullptr), vsBadPath);
    PathBuf empty("");
    // An empty extension cannot be repaired.
    EXPECT_EQ(vsMakeValidExt(empty), vsBadPath);
    // The switch is turned off again so later tests see the default rules.
    vcZbFnamesCompatibleV = 0;
}
