// vcShellTest.cc -- subprocess shells without a window: runs served by the
// inter-tool layer's own loop, the transcript read back from the child
// shell's editor.

#include <gtest/gtest.h>

#include "vcShell.h"
#include "vcTxShell.h"

#include "vtxBuf.h"
#include "vtxPub.h"

#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcSys.h"
#include "vcTestUtil.h"

#include "vipcEvent.h"

#include "vscmPkg.h"

#include "qxStr.h"

#include <chrono>
#include <string>

namespace {

vcBrastile shellV;

struct vcShellT : vcUi {
    void SetUp() override {
        vcUi::SetUp();
        vcRegionTestInit(&shellV);
        vtxInit();
        vcTxShellInit();
        vcSysInit(vscmRegisterPackage("vcSys"));
        vcShellInit();
    }
    void TearDown() override {
        vcBrastileV = nullptr;
        vcUi::TearDown();
    }
    static std::string text(vcRegion* r) {
        vcRegion* child = vcShellData(r)->txshell;
        char* b = vtxGetBuffer(vcTxShellData(child)->editor);
        std::string s = b != nullptr ? b : "";
        qxStrFree(b);
        return s;
    }
    static vcShell* vcShellData(vcRegion* r) {
        vcRegionData(r, vcShellVT);
        return reinterpret_cast<vcShell*>(qxTypeReturnDataV);
    }
    // Serves the child until the run has ended, 20 s at most.
    static bool ended(vcRegion* r) {
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (vcShellSys(r) != nullptr) {
            if (std::chrono::steady_clock::now() > limit) return false;
            struct timeval step = {0, 100000};
            vipcEvSaStep(&step);
        }
        return true;
    }
};

// Nothing but the shell holds the subprocess: its end frees it once.
TEST_F(vcShellT, ARunIsFramedAndARestartAppendsTheNextOne) {
    qxWord command = reinterpret_cast<qxWord>("echo one");
    vcRegion* r = vcRegionCreate("one", vcShellFacV, qxStringVT, &command, "prompt",
                                 reinterpret_cast<qxWord>("% "), static_cast<const char*>(nullptr));
    ASSERT_TRUE(ended(r));
    EXPECT_EQ(text(r), "[\"echo one\"]\none\n\n[\"echo one\" exited with status 0]\n% ");
    vcShellRestart(r, "exit 3", nullptr);
    ASSERT_TRUE(ended(r));
    EXPECT_EQ(text(r), "[\"echo one\"]\none\n\n[\"echo one\" exited with status 0]\n"
                       "[\"exit 3\"]\n\n[\"exit 3\" exited with status 3]\n% ");
    vcRegionDestroy(r);
}

// Output of any bytes reaches the transcript with what the editor shows
// (it drops control bytes and a carriage return next to a line feed
// goes); typed lines with line feeds go out as one line.
TEST_F(vcShellT, AnyBytesOfOutputAndTypedLinesWithLineFeeds) {
    qxWord command = reinterpret_cast<qxWord>("printf 'x\\001\\377\\033[1mz\\r\\n'; head -1");
    vcRegion* r = vcRegionCreate("bytes", vcShellFacV, qxStringVT, &command,
                                 static_cast<const char*>(nullptr));
    vcShellTypeIn(r, "a\nb", 1);
    ASSERT_TRUE(ended(r));
    std::string t = text(r);
    EXPECT_NE(t.find("\nx[1mz\n"), std::string::npos) << t;
    EXPECT_NE(t.find("\na b\n"), std::string::npos) << t;
    EXPECT_NE(t.find("exited with status 0]"), std::string::npos) << t;
    vcRegionDestroy(r);
}

}  // namespace
