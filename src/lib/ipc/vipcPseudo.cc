// vipcPseudo.cc -- pseudo-terminal end points and terminal control.
//
// Linux has no stream modules: the slave is a terminal as soon as it is
// opened, so the module pushes count as done.  Modes go through termios,
// with the control characters named VMIN and VTIME.

#include "vipcPseudo.h"

#include "qxMem.h"
#include "vipcBuff.h"
#include "vipcFrame.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#define PSEUDO_ADDR 256

/*
 * ----------------------------------------------------------------------
 * Addresses
 * ----------------------------------------------------------------------
 */

char* vipcPseudoAddrMalloc() {
    return static_cast<char*>(qxMemCalloc(1, PSEUDO_ADDR, "Ipc Pseudo Address"));
}

char* vipcPseudoAddrCreate(const char* name) {
    char* addr = vipcPseudoAddrMalloc();
    snprintf(addr, PSEUDO_ADDR, "%s", name != nullptr ? name : "");
    return addr;
}

char* vipcPseudoAddrCopy(const char* addr) {
    return addr != nullptr ? vipcPseudoAddrCreate(addr) : nullptr;
}

void vipcPseudoAddrDestroy(char* addr) {
    qxMemFree(addr);
}

void vipcPseudoAddrClose(char*) {}

void vipcPseudoAddrOutput(const char* addr, vipcOutputProc output, qxWord data) {
    if (addr == nullptr) {
        output(data, "Ipc Inet Address: NULL\n");
        return;
    }
    vipcDumpLine(output, data, "Ipc Pseudo Address:         %s\n", addr);
}

void vipcPseudoAddrLog(int level, const char* addr) {
    if (level > vipcLogLevelV) return;
    vipcPseudoAddrOutput(addr, vipcLogOutput, level);
}

/*
 * ----------------------------------------------------------------------
 * Terminals
 * ----------------------------------------------------------------------
 */

/*
 * vipcTtyPseudoMaster --
 *     Opens a new pseudo-terminal master (close-on-exec).
 * Results:
 *     The master descriptor with a new copy of the slave's name in *name
 *     (256 bytes), or -1 with error 1189 (no out argument) or 1190 pending
 *     and *name NULL.
 */
int vipcTtyPseudoMaster(char** name) {
    if (name == nullptr) {
        vipcErrAdd(1189, 0);
        return -1;
    }
    *name = nullptr;
    int fd = open("/dev/ptmx", O_RDWR | O_NOCTTY | O_CLOEXEC);
    char slave[PSEUDO_ADDR];
    if (fd < 0 || grantpt(fd) != 0 || unlockpt(fd) != 0 ||
        ptsname_r(fd, slave, sizeof slave) != 0) {
        int saved = errno;
        if (fd >= 0) close(fd);
        errno = saved;
        vipcErrAdd(1190, 1);
        return -1;
    }
    *name = vipcPseudoAddrCreate(slave);
    return fd;
}

/*
 * vipcTtyPseudoSlave --
 *     Opens the named slave read-write; without O_NOCTTY it becomes the
 *     controlling terminal of a session leader that has none.
 * Results:
 *     The descriptor, or -1 with error 1191 (no name) or 1192 pending.
 */
int vipcTtyPseudoSlave(const char* name) {
    if (name == nullptr || *name == '\0') {
        vipcErrAdd(1191, 0);
        return -1;
    }
    int fd = open(name, O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        vipcErrAdd(1192, 1);
        return -1;
    }
    return fd;
}

vipcTtyMode* vipcTtyGetMode(int fd) {
    struct termios tio;
    if (tcgetattr(fd, &tio) != 0) {
        vipcErrAdd(1193, 1);
        return nullptr;
    }
    vipcTtyMode* mode = static_cast<vipcTtyMode*>(
        qxMemCalloc(1, sizeof(vipcTtyMode), "Ipc tty mode"));
    mode->tio = tio;
    return mode;
}

int vipcTtySetMode(int fd, const vipcTtyMode* mode) {
    if (mode == nullptr || tcsetattr(fd, TCSANOW, &mode->tio) != 0) {
        vipcErrAdd(1195, 1);
        return -1;
    }
    return 0;
}

int vipcTtyEcho(int fd, int on) {
    struct termios tio;
    if (tcgetattr(fd, &tio) != 0) {
        vipcErrAdd(1197, 1);
        return -1;
    }
    if (on == 1) {
        tio.c_lflag |= ECHO;
    } else {
        tio.c_lflag &= ~tcflag_t(ECHO);
    }
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        vipcErrAdd(1198, 1);
        return -1;
    }
    return 0;
}

// The mode a terminal had before vipcTtyRaw switched it to raw, by fd 0..2.
static struct termios ttyBeforeRawV[3];
static bool ttySavedV[3];

/*
 * vipcTtyRaw --
 *     With on 1 puts the terminal into raw mode (8 bits, no input or output
 *     processing, no signals, no echo, reads of at least 1 byte or 0.1 s),
 *     first saving its whole mode; with on 0 gives it that mode back (a
 *     terminal never made raw gets a sane cooked mode).
 * Results:
 *     0, or -1 with error 1200 (reading the mode) or 1201 (writing it).
 */
int vipcTtyRaw(int fd, int on) {
    struct termios tio;
    if (tcgetattr(fd, &tio) != 0) {
        vipcErrAdd(1200, 1);
        return -1;
    }
    bool slot = fd >= 0 && fd < 3;
    if (on == 1) {
        if (slot) {
            ttyBeforeRawV[fd] = tio;
            ttySavedV[fd] = true;
        }
        tio.c_iflag = 0;
        tio.c_oflag &= ~tcflag_t(OPOST);
        tio.c_cflag = (tio.c_cflag & ~tcflag_t(CSIZE | PARENB)) | CS8;
        tio.c_lflag &= ~tcflag_t(ISIG | ICANON | ECHO);
        tio.c_cc[VMIN] = 1;
        tio.c_cc[VTIME] = 1;
    } else if (slot && ttySavedV[fd]) {
        tio = ttyBeforeRawV[fd];
        ttySavedV[fd] = false;
    } else {
        tio.c_iflag = IGNBRK | ICRNL;
        tio.c_oflag |= OPOST;
        tio.c_lflag |= ISIG | ICANON | ECHO;
        tio.c_cc[VMIN] = 1;
        tio.c_cc[VTIME] = 0;
    }
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        vipcErrAdd(1201, 1);
        return -1;
    }
    return 0;
}

int vipcTtyDisassociate() {
    return setsid() < 0 ? -1 : 0;
}

/*
 * vipcTtyNoReacquire --
 *     Ignores SIGHUP and forks; the parent exits with status 0 and the
 *     child, which can never reacquire a controlling terminal by accident,
 *     returns.
 */
int vipcTtyNoReacquire() {
    signal(SIGHUP, SIG_IGN);
    pid_t pid = fork();
    if (pid < 0) {
        vipcErrAdd(1187, 1);
        return -1;
    }
    if (pid > 0) _exit(0);
    return 0;
}

/*
 * ----------------------------------------------------------------------
 * End points and channels
 * ----------------------------------------------------------------------
 */

/*
 * vipcPseudoCreate --
 *     A terminal end point: mode 0 a new master, mode 1 the named slave.
 * Results:
 *     The end point, or NULL with error 1133 (bad mode), 1134 (the terminal
 *     did not open) or 1135 pending.
 */
vipcEndpnt* vipcPseudoCreate(int mode, const char* slaveName) {
    if (mode != ModeSERVER && mode != ModeCLIENT) {
        vipcErrAdd(1133, 0);
        return nullptr;
    }
    char* name = nullptr;
    int fd;
    if (mode == ModeSERVER) {
        fd = vipcTtyPseudoMaster(&name);
    } else {
        fd = vipcTtyPseudoSlave(slaveName);
        if (fd >= 0) name = vipcPseudoAddrCreate(slaveName);
    }
    if (fd < 0) {
        vipcErrAdd(1134, 0);
        return nullptr;
    }
    vipcEndpnt* e = vipcEndpntCreate(EndpntPSEUDO, mode, fd, nullptr, name);
    if (e == nullptr) {
        close(fd);
        vipcPseudoAddrDestroy(name);
        vipcErrAdd(1135, 0);
    }
    return e;
}

/*
 * vitcPseudoOpen --
 *     A channel on a pseudo terminal, first in vipcChanLst; with a handler
 *     function it is watched with the mode as condition, the handler
 *     getting the channel itself when flags are FlgCHAN_ARG.
 * Results:
 *     The channel, or NULL with the reason pending.
 */
vipcChan* vitcPseudoOpen(const char* tid,        // the peer's tool id
                         const char* name,       // the peer's name
                         int cid,                // channel id, above 0
                         int mode,               // 0 new master, 1 the named slave
                         const char* slaveName,  // the slave for mode 1
                         vipcHndlrProc fn,       // input handler, or NULL
                         qxWord data,            // its data
                         int flags)              // FlgCHAN_ARG or 0
{
    if (cid <= 0 || (mode != ModeSERVER && mode != ModeCLIENT)) {
        vipcErrAdd(1128, 0);
        return nullptr;
    }
    vipcCntx* cntx = vitcCntxCreate(-1, -1, -1, tid, name, "vhnmDFLT", -1, cid);
    if (cntx == nullptr) {
        vipcErrAdd(1129, 0);
        return nullptr;
    }
    vipcEndpnt* e = vipcPseudoCreate(mode, slaveName);
    if (e == nullptr) {
        vipcCntxDestroy(cntx);
        vipcErrAdd(1130, 0);
        return nullptr;
    }
    vipcChan* chan = vipcChanCreate(cntx, e, nullptr);
    if (chan == nullptr) {
        vipcEndpntClose(e);
        vipcEndpntDestroy(e);
        vipcCntxDestroy(cntx);
        vipcErrAdd(1131, 0);
        return nullptr;
    }
    vipcChanLink(&vipcChanLst, chan);
    if (fn != nullptr) {
        qxWord arg = flags == FlgCHAN_ARG ? qxWord(chan) : data;
        if (vipcEventAddChan(chan, mode, fn, arg) == 0) {
            vipcPseudoClose(chan);
            vipcErrAdd(1132, 0);
            return nullptr;
        }
    }
    return chan;
}

// The error of a failed terminal read: 1204 when the other side has gone.
static int pseudoReadFailed() {
    vipcErrAdd(errno == EIO ? 1204 : 1138, errno == EIO ? 0 : 1);
    return -1;
}

/*
 * vipcPseudoRead --
 *     Reads what the terminal holds, up to size bytes (with FlgRECORD one
 *     record framed by a 4-byte big-endian length), into buffer, which holds
 *     size + 1 bytes, and ends the text with a NUL.
 *     A record is gathered without waiting (see vipcFrameGather).
 * Results:
 *     The byte count (0 at the end), vipcFrameMORE while a record is not
 *     complete, or -1 with error 1136 (bad arguments),
 *     1204 (the other side has gone), 1138 or 1139 (a record longer than
 *     size, consumed and dropped).
 */
int vipcPseudoRead(vipcChan* chan, char* buffer, int size, int flags) {
    if (chan == nullptr || chan->endpnt == nullptr || buffer == nullptr || size < 0) {
        vipcErrAdd(1136, 0);
        return -1;
    }
    if (size == 0) return 0;
    int fd = chan->endpnt->fd;
    if (flags & FlgRECORD) {
        static const vipcFrameErrs errs = {1138, 1139};
        int length = vipcFrameGather(chan, buffer, size, &errs);
        if (length >= 0) buffer[length] = '\0';
        return length;
    }
    ssize_t r;
    while ((r = read(fd, buffer, size_t(size))) < 0 && errno == EINTR) {}
    if (r < 0) return pseudoReadFailed();
    buffer[r] = '\0';
    return int(r);
}

/*
 * vipcPseudoWrite --
 *     Writes length bytes (with FlgRECORD behind their 4-byte length, in
 *     one write).
 * Results:
 *     length, or -1 with error 1141 (bad arguments) or 1143 (short write).
 */
int vipcPseudoWrite(vipcChan* chan, const char* data, int length, int flags) {
    if (chan == nullptr || chan->endpnt == nullptr || data == nullptr || length < 1) {
        vipcErrAdd(1141, 0);
        return -1;
    }
    std::string framed;
    const char* out = data;
    size_t n = size_t(length);
    if (flags & FlgRECORD) {
        uint32_t len = uint32_t(length);
        const char prefix[4] = {char(len >> 24), char(len >> 16), char(len >> 8), char(len)};
        framed.assign(prefix, 4);
        framed.append(data, n);
        out = framed.data();
        n = framed.size();
    }
    ssize_t put;
    while ((put = write(chan->endpnt->fd, out, n)) < 0 && errno == EINTR) {}
    if (put != ssize_t(n)) {
        if (put >= 0) errno = EAGAIN;
        vipcErrAdd(1143, 1);
        return -1;
    }
    return length;
}

/*
 * vipcPseudoClose --
 *     Removes the channel's watch and pending output, unlinks it from
 *     vipcChanLst, closes its descriptor and drops the channel.
 */
void vipcPseudoClose(vipcChan* chan) {
    vipcChan_Release(chan);
}
