// The installer's window interface on a real X server (Xvfb through
// qxxrun): with a display it opens its main window instead of the
// terminal interface.

#include "qxinstallSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace qxe2e;

namespace {

std::string binDir() {
    const char* dir = getenv("QX_BIN_DIR");
    return dir != nullptr ? dir : "";
}

TEST(qxinstallWindow, ADisplayGetsTheMainWindow) {
    Scratch s;
    ASSERT_EQ(sh("cp " + quote(binDir() + "/../samples/distribution") + "/* " + quote(s.dir.string())), 0);
    // The driver waits for the window (at most 20 s), records it, ends
    // the installer and reports whether it saw it.
    put(s.dir / "drive.sh",
        "cd " + quote(s.dir.string()) + "\n" +
        quote(installer()) + " cdrom > out.txt 2> err.txt &\n"
        "p=$!\n"
        "for i in $(seq 1 200); do\n"
        "  xwininfo -root -tree 2>/dev/null | grep '\"qxinstall\"' > win.txt && break\n"
        "  sleep 0.1\n"
        "done\n"
        "kill $p; wait $p\n"
        "test -s win.txt\n");
    int status = sh("ASAN_OPTIONS=detect_leaks=0 " + quote(binDir() + "/qxxrun") +
                    " --timeout 60 -- sh " + quote((s.dir / "drive.sh").string()) +
                    " > /dev/null 2>&1");
    EXPECT_EQ(status, 0) << slurp(s.dir / "err.txt");
    EXPECT_NE(slurp(s.dir / "win.txt").find("(\"qxinstall\""), std::string::npos);
    // The terminal interface did not run: no menu on standard output.
    std::string out = slurp(s.dir / "out.txt");
    EXPECT_NE(out.find("NOTE: Recording program output in install.log"), std::string::npos) << out;
    EXPECT_EQ(out.find("Installation Completed"), std::string::npos) << out;
}

}   // namespace
