// The demo script (what "./run demo" runs once the build is done) on a
// root whose programs are stand-ins: the script lays the sample out and
// ends with the status of the installer, or of the window run.

#include "qxinstallSupport.h"

#include <gtest/gtest.h>

using namespace qxe2e;

namespace {

// A root with the sample's files (empty), an installer that prints its
// arguments and ends with $INSTALLER_STATUS, and a qxxrun that makes the
// installation directory beside the driver it is given and ends with
// $XRUN_STATUS.
fs::path standInRoot(const fs::path& dir) {
    fs::path root = dir / "root";
    fs::path sample = root / "build-demo/samples/distribution";
    for (const char* f : {"tape1.zbicf", "tape2.zbicf", "tape1.zbiff", "tape2.zbiff",
                          "global.zbiff", "tape1.tar", "tape2.tar"}) {
        put(sample / f, "");
    }
    put(root / "tests/e2e/window/probe.ks", "");
    put(root / "tests/e2e/window/drive.sh", "");
    fs::perms exec = fs::perms(0755);
    put(root / "build-demo/bin/qxinstall",
        "#!/bin/sh\necho \"installer $* in $(basename \"$PWD\")\"\nexit \"$INSTALLER_STATUS\"\n", exec);
    put(root / "build-demo/bin/ksrun", "#!/bin/sh\nexit 0\n", exec);
    put(root / "build-demo/bin/qxxrun",
        "#!/bin/sh\nfor a; do last=$a; done\n"
        "mkdir -p \"$(dirname \"$last\")/installed/core\"\nexit \"$XRUN_STATUS\"\n",
        exec);
    return root;
}

}  // namespace

TEST(demoScript, EndsWithTheStatusOfTheRun) {
    Scratch s;
    fs::path root = standInRoot(s.dir);
    std::string demo = std::string(QX_E2E_DIR) + "/demo.sh";
    struct Case {
        const char* what;
        std::vector<std::string> words;
        const char* installerStatus;
        const char* xrunStatus;
        int status;
        const char* shown;
    } cases[] = {
        {"terminal, installed", {}, "0", "0", 0, "qxinstall ended with status 0."},
        {"terminal, stopped", {}, "3", "0", 3, "qxinstall ended with status 3."},
        {"window run, installed", {"--xvfb"}, "0", "0", 0, "    ./core"},
        {"window run, unfinished", {"--xvfb"}, "0", "1", 1, ""},
    };
    for (const Case& k : cases) {
        std::vector<std::string> argv = {"/bin/bash", demo, root.string()};
        argv.insert(argv.end(), k.words.begin(), k.words.end());
        qxTestProbeOpts opts;
        opts.env = {"DISPLAY", "TMPDIR=" + s.dir.string(),
                    std::string("INSTALLER_STATUS=") + k.installerStatus,
                    std::string("XRUN_STATUS=") + k.xrunStatus};
        qxTestProbeResult r = qxRunCommand(argv, "\n", opts);
        EXPECT_EQ(r.status, k.status) << k.what << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find(k.shown), std::string::npos) << k.what << "\n" << r.out;
        if (k.words.empty()) {
            EXPECT_NE(r.out.find("installer cdrom -noxui in cdrom"), std::string::npos) << r.out;
        }
    }
}
