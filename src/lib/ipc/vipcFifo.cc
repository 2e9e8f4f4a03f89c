// vipcFifo.cc -- named-pipe (FIFO) end points: their file names and address
// records.

#include "vipcFifo.h"
#include "vitc.h"

#include "vipcBuff.h"
#include "vipcCntx.h"
#include "vipcEvent.h"
#include "vipcFrame.h"
#include "vipcMsg.h"

#include "qxMem.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

/*
 * ----------------------------------------------------------------------
 * File names
 * ----------------------------------------------------------------------
 */

/*
 * vipcFifoFullPath --
 *     The full file name of a FIFO: "/tmp/fifo<pid>" for an empty name, a
 *     directory name or ".." without a slash; an absolute name as it is;
 *     "./rest" and "../rest" below the current directory or its parent;
 *     any other name in "/tmp" (inTmp 1) or the current directory.
 * Results:
 *     The name in a buffer valid until the next call; a name too long for
 *     it is cut.
 */
const char* vipcFifoFullPath(const char* name,   // as given; null is empty
                             int inTmp)          // 1: plain names go to /tmp
{
    static char path[2 * PATH_MAX];
    if (name == nullptr) name = "";
    size_t n = strlen(name);
    bool dflt = n == 0 || name[n - 1] == '/' || strcmp(name, ".") == 0 ||
                (strncmp(name, "..", 2) == 0 && name[2] != '/');
    bool dotted = strncmp(name, "./", 2) == 0 || strncmp(name, "../", 3) == 0;
    char cwd[PATH_MAX];
    if (!dflt && name[0] != '/' && (dotted || inTmp != 1) && getcwd(cwd, sizeof cwd) == nullptr) {
        dflt = true;
    }
    if (dflt) {
        snprintf(path, sizeof path, "/tmp/fifo%d", int(getpid()));
    } else if (name[0] == '/') {
        snprintf(path, sizeof path, "%s", name);
    } else if (strncmp(name, "../", 3) == 0) {
        *strrchr(cwd, '/') = '\0';   // "/a/b" -> "/a"; "/a" and "/" -> ""
        snprintf(path, sizeof path, "%s/%s", cwd, name + 3);
    } else if (dotted || inTmp != 1) {
        snprintf(path, sizeof path, "%s/%s", strcmp(cwd, "/") == 0 ? "" : cwd,
                 dotted ? name + 2 : name);
    } else {
        snprintf(path, sizeof path, "/tmp/%s", name);
    }
    return path;
}

/*
 * ----------------------------------------------------------------------
 * Address records
 * ----------------------------------------------------------------------
 */

char* vipcFifoAddrMalloc() {
    return static_cast<char*>(qxMemCalloc(1, vipcFifoPATH, "Ipc Fifo Address"));
}

/*
 * vipcFifoAddrCreate --
 *     A new address holding path.
 * Results:
 *     The address, or null for a missing path or one of 256 characters or
 *     more.
 */
char* vipcFifoAddrCreate(const char* path) {
    if (path == nullptr || strlen(path) >= vipcFifoPATH) return nullptr;
    char* addr = vipcFifoAddrMalloc();
    strcpy(addr, path);
    return addr;
}

char* vipcFifoAddrCopy(const char* path) {
    return vipcFifoAddrCreate(path);
}

void vipcFifoAddrDestroy(char* path) {
    qxMemFree(path);
}

// Releases the address's outside resource: the FIFO's file.
void vipcFifoAddrClose(const char* path) {
    if (path != nullptr && path[0] != '\0') unlink(path);
}

void vipcFifoAddrOutput(const char* path, vipcOutputProc output, qxWord data) {
    if (path == nullptr) {
        output(data, "Ipc Fifo Address: NULL\n");
        return;
    }
    char line[vipcFifoPATH + 40];
    snprintf(line, sizeof line, "Ipc Fifo Address:           %s\n", path);
    output(data, line);
}

void vipcFifoAddrLog(int level, const char* path) {
    if (level > vipcLogLevelV) return;
    vipcFifoAddrOutput(path, vipcLogOutput, level);
}

/*
 * ----------------------------------------------------------------------
 * End points and channels
 * ----------------------------------------------------------------------
 */

static const vipcFrameErrs vipc_FifoErrs = {VIPC_FIFO_READ, VIPC_FIFO_TOOLONG};

/*
 * fifoMake --
 *     Makes the named pipe, or accepts an existing one only when it is a
 *     FIFO of this user (a symbolic link is not followed).
 * Results:
 *     0, or -1 with errno.
 */
static int fifoMake(const char* path) {
    if (mkfifo(path, 0666) == 0) return 0;
    if (errno != EEXIST) return -1;
    struct stat st;
    if (lstat(path, &st) != 0) return -1;
    if (!S_ISFIFO(st.st_mode) || st.st_uid != getuid()) {
        errno = EEXIST;
        return -1;
    }
    return 0;
}

/*
 * fifoTempName --
 *     Makes a new named pipe under a name of its own in /tmp.
 * Results:
 *     0 and the name in path, or -1 with errno.
 */
static int fifoTempName(char* path, size_t size) {
    static unsigned serial;
    for (int attempt = 0; attempt < 100; attempt++) {
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        snprintf(path, size, "/tmp/vfifo%d.%u.%lx", int(getpid()), ++serial,
                 static_cast<unsigned long>(now.tv_nsec) ^ (unsigned long)(uintptr_t)path);
        if (mkfifo(path, 0600) == 0) return 0;
        if (errno != EEXIST) return -1;
    }
    return -1;
}

/*
 * vipcFifoCreate --
 *     A FIFO end point: the named pipe made (or an existing FIFO of this
 *     user taken) and opened without blocking, for reading in mode 0 and
 *     for blocking writes in mode 1.  Without a path the pipe gets a new
 *     name of its own.
 * Results:
 *     The end point, or null with an error (1288 bad mode, 1289 the pipe,
 *     1290 the open, 1292 blocking writes, 1293 the end point).
 */
vipcEndpnt* vipcFifoCreate(int mode,             // 0 reader, 1 writer
                           const char* path)     // name, see vipcFifoFullPath; or null
{
    if (mode != ModeSERVER && mode != ModeCLIENT) {
        vipcErrAdd(VIPC_FIFO_MODE, 0);
        return nullptr;
    }
    char name[vipcFifoPATH];
    bool temporary = path == nullptr;
    if (temporary) {
        if (fifoTempName(name, sizeof name) != 0) {
            vipcErrAdd(VIPC_FIFO_MAKE, 1);
            return nullptr;
        }
    } else {
        const char* full = vipcFifoFullPath(path, 1);
        if (strlen(full) >= sizeof name) {
            errno = ENAMETOOLONG;
            vipcErrAdd(VIPC_FIFO_MAKE, 1);
            return nullptr;
        }
        strcpy(name, full);
        if (fifoMake(name) != 0) {
            vipcErrAdd(VIPC_FIFO_MAKE, 1);
            return nullptr;
        }
    }
    int flags = (mode == ModeSERVER ? O_RDONLY : O_WRONLY) | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
    int fd = open(name, flags);
    if (fd < 0) {
        vipcErrAdd(VIPC_FIFO_OPEN, 1);
        if (temporary) unlink(name);
        return nullptr;
    }
    if (mode == ModeCLIENT && vipcFdNonBlock(fd, 0) != 0) {
        vipcErrAdd(VIPC_FIFO_BLOCK, 1);
        close(fd);
        if (temporary) unlink(name);
        return nullptr;
    }
    vipcEndpnt* e = vipcEndpntCreate(EndpntFIFO, mode, fd, nullptr, vipcFifoAddrCreate(name));
    if (e == nullptr) {
        vipcErrAdd(VIPC_FIFO_ENDPNT, 0);
        close(fd);
        if (temporary) unlink(name);
    }
    return e;
}

/*
 * vipcFifoOpen --
 *     A channel on a FIFO, first in vipcChanLst; with a handler function
 *     it is watched with the mode as condition (a reader for reading, a
 *     writer for writing), the handler getting the channel itself when
 *     flags are FlgCHAN_ARG.
 * Results:
 *     The channel, or null with an error (1283 bad arguments, 1284 context,
 *     1285 end point, 1286 channel, 1287 watch).
 */
vipcChan* vipcFifoOpen(const char* tid,      // the peer's tool id
                       const char* name,     // the peer's name
                       int cid,              // channel id, above 0
                       int mode,             // 0 reader, 1 writer
                       const char* path,     // the FIFO, or null for a new one
                       vipcHndlrProc fn,     // input handler, or null
                       qxWord data,          // its data
                       int flags)            // FlgCHAN_ARG or 0
{
    if (cid <= 0 || (mode != ModeSERVER && mode != ModeCLIENT)) {
        vipcErrAdd(VIPC_FIFO_OPENARGS, 0);
        return nullptr;
    }
    vipcCntx* cntx = vitcCntxCreate(-1, -1, -1, tid, name, "vhnmDFLT", -1, cid);
    if (cntx == nullptr) {
        vipcErrAdd(VIPC_FIFO_OPENCNTX, 0);
        return nullptr;
    }
    vipcEndpnt* e = vipcFifoCreate(mode, path);
    if (e == nullptr) {
        vipcCntxDestroy(cntx);
        vipcErrAdd(VIPC_FIFO_OPENENDPNT, 0);
        return nullptr;
    }
    vipcChan* chan = vipcChanCreate(cntx, e, nullptr);
    if (chan == nullptr) {
        vipcFifoAddrClose(static_cast<char*>(e->addr));
        vipcEndpntClose(e);
        vipcEndpntDestroy(e);
        vipcCntxDestroy(cntx);
        vipcErrAdd(VIPC_FIFO_OPENCHAN, 0);
        return nullptr;
    }
    vipcChanLink(&vipcChanLst, chan);
    if (fn != nullptr) {
        qxWord arg = flags == FlgCHAN_ARG ? qxWord(chan) : data;
        if (vipcEventAddChan(chan, mode, fn, arg) == 0) {
            vipcFifoClose(chan);
            vipcErrAdd(VIPC_FIFO_OPENWATCH, 0);
            return nullptr;
        }
    }
    return chan;
}

/*
 * fifoGone --
 *     The peer of a FIFO has gone: a started tool tells itself with
 *     "Connection Closed" carrying the channel's context (the name server
 *     tells its broadcast channel), then the channel is closed.
 */
static void fifoGone(vipcChan* chan) {
    qxErr* pending = vipcErrGet();   // the send must not disturb the read's errors
    if (vipcVnsdProcess == 0 && vipcMsgChanV != nullptr && vipcCntxDflt != nullptr) {
        vitcSend("Connection Closed", vipcCntxDflt, vipcMsgChanV->cntx, 0, DTypeCNTX,
                 qxWord(chan->cntx), FlgMULTI);
    } else if (vipcVnsdProcess != 0 && vipcBrdChanV != nullptr && vipcCntxDflt != nullptr) {
        vitcSend("Connection Closed", vipcCntxDflt, vipcBrdChanV->cntx, 0, DTypeCNTX,
                 qxWord(chan->cntx), FlgDIRECT);
    }
    vipcErrClear(0);
    vipcErrV = pending;
    vipcFifoClose(chan);
}

/*
 * vipcFifoRead --
 *     With FlgRECORD what has arrived of one framed record, never waiting
 *     (see vipcFrameGather), else what one read brings, at most size bytes.
 *     When the writer has gone the channel is closed.
 * Results:
 *     The bytes read, vipcFrameMORE while a record is not complete, or -1
 *     with an error (1294 bad arguments, 1295 failed,
 *     1296 a record longer than size, dropped; 1204 the writer has gone or
 *     stalled, the channel closed).
 */
int vipcFifoRead(vipcChan* chan, char* buffer, int size, int flags) {
    if (chan == nullptr || chan->endpnt == nullptr || buffer == nullptr || size < 0) {
        vipcErrAdd(VIPC_FIFO_READARGS, 0);
        return -1;
    }
    if (size == 0) return 0;
    if (flags & FlgRECORD) {
        int n = vipcFrameGather(chan, buffer, size, &vipc_FifoErrs);
        if (n < 0 && n != vipcFrameMORE && vipcErrV != nullptr &&
            vipcErrV->number == VIPC_PEER_CLOSED) {
            fifoGone(chan);
        }
        return n;
    }
    ssize_t got;
    while ((got = read(chan->endpnt->fd, buffer, size_t(size))) < 0 && errno == EINTR) {}
    if (got < 0) {
        vipcErrAdd(VIPC_FIFO_READ, 1);
        return -1;
    }
    return int(got);
}

/*
 * writeNoSignal --
 *     write(2) with SIGPIPE held back, so that a reader that has gone is
 *     EPIPE whatever the signal's disposition.
 */
static ssize_t writeNoSignal(int fd, const void* data, size_t n) {
    sigset_t pipeSet, saved, pendingSet;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    sigpending(&pendingSet);
    bool wasPending = sigismember(&pendingSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &saved);
    ssize_t put;
    while ((put = write(fd, data, n)) < 0 && errno == EINTR) {}
    int err = errno;
    if (put < 0 && err == EPIPE && !wasPending) {
        struct timespec zero = {0, 0};
        while (sigtimedwait(&pipeSet, nullptr, &zero) < 0 && errno == EINTR) {}
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    errno = err;
    return put;
}

/*
 * vipcFifoWrite --
 *     Writes length bytes (with FlgRECORD behind their 4-byte length) in
 *     one write.  When the reader has gone the channel is closed.
 * Results:
 *     length, or -1 with an error (1297 bad arguments, 1298 failed, 1204
 *     the reader has gone).
 */
int vipcFifoWrite(vipcChan* chan, const char* data, int length, int flags) {
    if (chan == nullptr || chan->endpnt == nullptr || data == nullptr || length < 1) {
        vipcErrAdd(VIPC_FIFO_WRITEARGS, 0);
        return -1;
    }
    const char* block = data;
    size_t n = size_t(length);
    char* staged = nullptr;
    if (flags & FlgRECORD) {
        staged = static_cast<char*>(qxMemMalloc(n + 4, "Ipc Write Buf"));
        uint32_t net = htonl(uint32_t(length));
        memcpy(staged, &net, 4);
        memcpy(staged + 4, data, n);
        block = staged;
        n += 4;
    }
    ssize_t put = writeNoSignal(chan->endpnt->fd, block, n);
    int err = errno;
    qxMemFree(staged);
    if (put == ssize_t(n)) return length;
    if (err == EPIPE || err == ECONNREFUSED) {
        fifoGone(chan);
        vipcErrAdd(VIPC_PEER_CLOSED, 0);
        return -1;
    }
    errno = put >= 0 ? EAGAIN : err;
    vipcErrAdd(VIPC_FIFO_WRITE, 1);
    return -1;
}

/*
 * vipcFifoClose --
 *     Removes the channel's watch and pending output, unlinks it from
 *     vipcChanLst, closes its descriptor, removes the FIFO's file and drops
 *     the channel.
 */
void vipcFifoClose(vipcChan* chan) {
    if (chan == nullptr) return;
    if (chan->endpnt != nullptr) vipcFifoAddrClose(static_cast<char*>(chan->endpnt->addr));
    vipcChan_Release(chan);
}
