// Terminal channels: both sides of one pseudo terminal, framed records
// through them, the errors of bad calls and of a side that has gone, and
// the dumps.

#include "vipcChan.h"
#include "vipcErr.h"
#include "vipcName.h"
#include "vipcPseudo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Appends each dump line to the std::string whose address was passed as the word, so one call to
// the dump collects the whole text.
void collect(qxWord data, const char* line) {
    reinterpret_cast<std::string*>(data)->append(line);
}

// Gives the number at the head of the pending error chain, or 0 when nothing is pending, so a test
// can check the last failure without walking the chain.
int lastError() {
    return vipcErrV != nullptr ? vipcErrV->number : 0;
}

// Opens the master as a server, takes its /dev/pts path from the end point, and opens the slave as
// a client on that path. The list checks show that each open is put at the head of vipcChanLst:
// the slave first, then the master.
struct vipcPseudo : ::testing::Test {
    vipcChan* master = nullptr;
    vipcChan* slave = nullptr;
    void SetUp() override {
        vipcErrClear(0);
        master = vitcPseudoOpen("vtest", "m", CidEXEC, ModeSERVER, nullptr, nullptr, 0, 0);
        ASSERT_NE(master, nullptr);
        const char* name = static_cast<const char*>(master->endpnt->addr);
        ASSERT_EQ(std::string(name).rfind("/dev/pts/", 0), 0u) << name;
        slave = vitcPseudoOpen("vtest", "s", CidEXEC, ModeCLIENT, name, nullptr, 0, 0);
        ASSERT_NE(slave, nullptr);
        ASSERT_EQ(vipcTtyRaw(slave->endpnt->fd, 1), 0);   // bytes pass unchanged
        EXPECT_EQ(vipcChanLst, slave);
        EXPECT_EQ(slave->next, master);
    }
    // Closes the slave before the master, then expects the channel list to be empty again. A test
    // that closes the slave itself must set it to nullptr first.
    void TearDown() override {
        vipcPseudoClose(slave);
        vipcPseudoClose(master);
        EXPECT_EQ(vipcChanLst, nullptr);
        vipcErrClear(0);
    }
};

}  // namespace

// The 300-byte record does not fit the 100-byte read. That read fails with 1139 but still takes
// the whole record off the terminal, so the next framed read starts cleanly at "hello". buf has
// one byte more than is read, which leaves room for the terminator the string checks expect.
TEST_F(vipcPseudo, FramedRecordsAndOneTooLong) {
    std::string big(300, 'x');
    ASSERT_EQ(vipcChanWrite(slave, big.c_str(), int(big.size()), FlgRECORD), 300);
    ASSERT_EQ(vipcChanWrite(slave, "hello", 5, FlgRECORD), 5);
    char buf[101];
    EXPECT_EQ(vipcChanRead(master, buf, 100, FlgRECORD), -1);   // consumed and dropped
    EXPECT_EQ(lastError(), 1139);
    EXPECT_EQ(vipcChanRead(master, buf, 100, FlgRECORD), 5);    // the next is intact
    EXPECT_STREQ(buf, "hello");
    // Without FlgRECORD the bytes go as they are, and the read on the other side gets exactly the
    // five written.
    ASSERT_EQ(vipcChanWrite(master, "plain", 5, 0), 5);
    EXPECT_EQ(vipcChanRead(slave, buf, 100, 0), 5);
    EXPECT_STREQ(buf, "plain");
}

// The array is built in order, so each failed call adds its error in turn. The chain's head is the
// newest error, which is why the loop walks cases backwards: 1048 first, then 1141, 1136 and 1136.
TEST_F(vipcPseudo, BadCallsAndAGoneSide) {
    char buf[8];
    struct Case {
        int result;
        int number;
    } cases[] = {
        {vipcPseudoRead(nullptr, buf, 4, 0), 1136},
        {vipcPseudoRead(master, buf, -1, 0), 1136},
        {vipcPseudoWrite(master, "x", 0, 0), 1141},
        {vipcChanRead(nullptr, buf, 4, 0), 1048},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, -1);
    qxErr* chain = vipcErrGet();
    int i = 4;
    for (qxErr* e = chain; e != nullptr; e = e->next) EXPECT_EQ(e->number, cases[--i].number);
    qxErrDestroy(chain);
    // A zero-length read returns 0 and is no error, unlike the zero-length write above.
    EXPECT_EQ(vipcPseudoRead(master, buf, 0, 0), 0);
    EXPECT_EQ(vitcPseudoOpen("t", "n", 0, ModeSERVER, nullptr, nullptr, 0, 0), nullptr);
    EXPECT_EQ(lastError(), 1128);
    EXPECT_EQ(vitcPseudoOpen("t", "n", CidEXEC, ModeCLIENT, "/dev/pts/nonexistent", nullptr, 0,
                             0),
              nullptr);
    EXPECT_EQ(lastError(), 1130);
    vipcErrClear(0);
    // The slave gone, the master reads EIO: the other end has closed.
    vipcPseudoClose(slave);
    slave = nullptr;
    EXPECT_EQ(vipcChanRead(master, buf, 4, 0), -1);
    EXPECT_EQ(lastError(), 1204);
}

TEST_F(vipcPseudo, CopiesAccessorsAndDumps) {
    EXPECT_EQ(vipcChanGetEndpntFd(master), master->endpnt->fd);
    // Pseudo channels report input id 0 together with error 1059.
    EXPECT_EQ(vipcChanGetInputId(master), 0);
    EXPECT_EQ(lastError(), 1059);
    // A counted copy shares the one channel and only raises refCount. A hard copy is a separate
    // channel with its own copy of the address string and a count of 1.
    vipcChan* counted = vipcChanCopy(master);
    EXPECT_EQ(master->refCount, 2);
    vipcChanDestroy(counted);
    EXPECT_EQ(master->refCount, 1);
    vipcChan* hard = vipcChanHardCopy(master);
    ASSERT_NE(hard, nullptr);
    EXPECT_NE(hard->endpnt->addr, master->endpnt->addr);
    EXPECT_STREQ(static_cast<char*>(hard->endpnt->addr),
                 static_cast<char*>(master->endpnt->addr));
    EXPECT_EQ(hard->refCount, 1);
    vipcChanDestroy(hard);   // the descriptor stays the original's
    std::string dump;
    vipcChanOutput(master, collect, qxWord(&dump));
    EXPECT_EQ(dump.rfind("Ipc Channel:\nIpc Context:\n", 0), 0u) << dump;
    EXPECT_NE(dump.find("  Type:                       4 (Pseudo Terminal)\n"), std::string::npos);
    EXPECT_NE(dump.find("  Mode:                       0 (Server)\n"), std::string::npos);
    EXPECT_NE(dump.find("Ipc Pseudo Address:         /dev/pts/"), std::string::npos);
    EXPECT_NE(dump.find("Ipc Handler:                  (vipcHndlrNULL)\n"), std::string::npos);
    EXPECT_NE(dump.find("Reference Count:              1\n"), std::string::npos);
    dump.clear();
    // A null channel and a null end point each dump a single line naming the null value.
    vipcChanOutput(nullptr, collect, qxWord(&dump));
    vipcEndpntOutput(nullptr, collect, qxWord(&dump));
    EXPECT_EQ(dump, "Ipc Channel: vipcChanNULL\nIpc End Point: vipcEndpntNULL\n");
}
