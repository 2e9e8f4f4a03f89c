// Named-pipe end points: file names, address records, records over real
// FIFOs.

#include "vipcErr.h"
#include "vipcFifo.h"

#include "qxMem.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <unistd.h>

TEST(vipcFifo, FullPathCases) {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string here = cwd;
    std::string parent = here.substr(0, here.rfind('/'));
    std::string dflt = "/tmp/fifo" + std::to_string(getpid());
    struct {
        const char* name;
        int inTmp;
        std::string path;
    } cases[] = {
        {"pipe", 1, "/tmp/pipe"},
        {"pipe", 0, here + "/pipe"},
        {".x", 1, "/tmp/.x"},
        {".x", 0, here + "/.x"},
        {"", 1, dflt},
        {nullptr, 0, dflt},
        {"dir/", 1, dflt},
        {"/", 0, dflt},
        {".", 1, dflt},
        {"..", 1, dflt},
        {"..x", 0, dflt},
        {"/var/run/p", 1, "/var/run/p"},
        {"./p", 1, here + "/p"},
        {"../p", 1, parent + "/p"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vipcFifoFullPath(c.name, c.inTmp), c.path)
            << (c.name ? c.name : "(null)") << " " << c.inTmp;
    }
    // A name longer than the buffer is cut, not overrun.
    std::string longName = "/" + std::string(3 * PATH_MAX, 'n');
    EXPECT_EQ(std::string(vipcFifoFullPath(longName.c_str(), 1)).size(), size_t(2 * PATH_MAX - 1));
}

TEST(vipcFifo, AddressRecords) {
    char* a = vipcFifoAddrCreate("/tmp/x");
    char* c = vipcFifoAddrCopy(a);
    EXPECT_STREQ(c, "/tmp/x");
    std::string dump;
    vipcFifoAddrOutput(c, [](qxWord d, const char* line) { *reinterpret_cast<std::string*>(d) += line; },
                       qxWord(&dump));
    EXPECT_EQ(dump, "Ipc Fifo Address:           /tmp/x\n");
    EXPECT_EQ(vipcFifoAddrCreate(std::string(256, 'p').c_str()), nullptr);
    vipcFifoAddrDestroy(a);
    vipcFifoAddrDestroy(c);
}
