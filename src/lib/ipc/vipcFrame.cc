// vipcFrame.cc -- records framed by a 4-byte length on byte streams (stream
// sockets, FIFOs, pseudo terminals): the one reader they share.

#include "vipcFrame.h"

#include "qxMem.h"
#include "vipcChan.h"
#include "vipcErr.h"
#include "vipcEvent.h"
#include "vipcMsg.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

int vipcTimeOutHandshakeV = 18;
int vipcTimeOutReplyV = 12;

// The time by which the rest of a record must have arrived.
typedef struct vipc_Deadline {
    int armed;                  // 0 until the clock runs
    struct timespec end;        // CLOCK_MONOTONIC
} vipc_Deadline;

static void deadlineArm(vipc_Deadline* d) {
    if (d->armed) return;
    clock_gettime(CLOCK_MONOTONIC, &d->end);
    d->end.tv_sec += vipcTimeOutHandshakeV > 0 ? vipcTimeOutHandshakeV : 0;
    d->armed = 1;
}

// Milliseconds left, -1 for no limit (not armed), 0 once passed.
static int deadlineLeft(const vipc_Deadline* d) {
    if (!d->armed) return -1;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    int64_t ms = int64_t(d->end.tv_sec - now.tv_sec) * 1000 +
                 (d->end.tv_nsec - now.tv_nsec) / 1000000;
    return ms <= 0 ? 0 : ms > INT32_MAX ? INT32_MAX : int(ms);
}

enum { ReadCLOSED = 0, ReadERROR = -1, ReadLATE = -2 };

/*
 * readSome --
 *     Reads at most n bytes within the deadline, which starts running with
 *     the first byte.  Before that the read itself waits; after it a socket
 *     is read without waiting and polled only when it has nothing.
 * Results:
 *     The bytes read (above 0), ReadCLOSED at end of file, ReadERROR with
 *     errno, ReadLATE when the deadline passed.
 */
static int readSome(int fd, char* dest, size_t n, vipc_Deadline* d) {
    bool mustPoll = false;
    for (;;) {
        ssize_t got;
        if (mustPoll) {
            struct pollfd p = {fd, POLLIN, 0};
            int left = deadlineLeft(d);
            if (left == 0) return ReadLATE;
            int ready = poll(&p, 1, left);
            if (ready < 0) {
                if (errno == EINTR) continue;
                return ReadERROR;
            }
            if (ready == 0) return ReadLATE;
            got = read(fd, dest, n);
        } else if (!d->armed) {
            got = read(fd, dest, n);
        } else {
            got = recv(fd, dest, n, MSG_DONTWAIT);
            if (got < 0 && errno == ENOTSOCK) {
                mustPoll = true;
                continue;
            }
        }
        if (got > 0) {
            deadlineArm(d);
            return int(got);
        }
        if (got == 0 || errno == EIO) return ReadCLOSED;   // EIO: a terminal's end
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return ReadERROR;
        mustPoll = true;
    }
}

/*
 * readFull --
 *     Reads exactly n bytes (see readSome for the results; a full read
 *     gives 1).
 */
static int readFull(int fd, char* dest, size_t n, vipc_Deadline* d) {
    while (n > 0) {
        int got = readSome(fd, dest, n, d);
        if (got <= 0) return got;
        dest += got;
        n -= size_t(got);
    }
    return 1;
}

/*
 * readFailed --
 *     Reports why a record could not be read: a peer that closed is 1204;
 *     one that stalled past the deadline is the kind's read error with the
 *     time-out text, then 1204 too, so that its channel is closed as a
 *     closed one.
 */
static int readFailed(int how, const vipcFrameErrs* errs) {
    if (how == ReadLATE) {
        errno = ETIMEDOUT;
        vipcErrAdd(errs->readErr, 1);
        vipcErrAdd(VIPC_PEER_CLOSED, 0);
        return vipcFrameLATE;
    } else if (how == ReadCLOSED) {
        vipcErrAdd(VIPC_PEER_CLOSED, 0);
    } else {
        vipcErrAdd(errs->readErr, 1);
    }
    return -1;
}

/*
 * vipcFrameRead --
 *     Reads one record: its length word, then its bytes into buffer.  A
 *     record longer than size is read and dropped, so that the stream stays
 *     in step.
 * Results:
 *     The record's length, or -1 with an error on the pending chain
 *     (vipcFrameLATE for a stalled peer): 1204 for a peer that closed or
 *     stalled, errs->tooLong for a record that was
 *     dropped, errs->readErr for a failed read.
 */
int vipcFrameRead(int fd,                      // a stream socket, FIFO or terminal
                  char* buffer,                // room for size bytes
                  int size,                    // the longest record taken
                  int whole,                   // 1: the deadline covers the whole wait
                  const vipcFrameErrs* errs)   // the numbers of the end point's kind
{
    vipc_Deadline d = {0, {0, 0}};
    if (whole) deadlineArm(&d);
    uint32_t net;
    int how = readFull(fd, reinterpret_cast<char*>(&net), 4, &d);
    if (how <= 0) return readFailed(how, errs);
    uint32_t length = ntohl(net);
    if (size < 0 || length > uint32_t(size)) {
        while (length > 0) {
            size_t piece = size > 0 && uint32_t(size) < length ? size_t(size) : length;
            char scrap[4096];
            char* into = size > 0 ? buffer : scrap;
            if (size <= 0 && piece > sizeof scrap) piece = sizeof scrap;
            how = readSome(fd, into, piece, &d);
            if (how <= 0) return readFailed(how, errs);
            length -= uint32_t(how);
        }
        vipcErrAdd(errs->tooLong, 0);
        return -1;
    }
    how = readFull(fd, buffer, length, &d);
    if (how <= 0) return readFailed(how, errs);
    return int(length);
}

/*
 * ----------------------------------------------------------------------
 * Gathering records without blocking
 * ----------------------------------------------------------------------
 */

// The record being gathered on one stream channel.
typedef struct vipcFrameIn {
    unsigned char head[4];      // the length word as it arrives
    uint32_t headHave;
    int sized;                  // the length is known
    uint32_t length;            // the record's length
    uint32_t have;              // bytes of the record read
    int fits;                   // the record fits the reader's buffer
    char* body;                 // what has come of a record that came in pieces, or null
    int late;                   // the time-out passed before the record was whole
    int whole;                  // the time-out was started for a whole handshake
    qxWord timer;               // the running time-out, 0 when none
    unsigned long long taken;   // bytes the stream has given
} vipcFrameIn;

static vipcFrameIn* frameIn(vipcChan* chan) {
    if (chan->in == nullptr) {
        chan->in = static_cast<vipcFrameIn*>(qxMemCalloc(1, sizeof(vipcFrameIn), "Ipc Record In"));
    }
    return chan->in;
}

static void frameStopTimer(vipcFrameIn* in) {
    if (in->timer != 0) vipcEventTimerDel(in->timer);
    in->timer = 0;
}

// Makes ready for the next record; the byte count stays.
static void frameReset(vipcFrameIn* in) {
    frameStopTimer(in);
    qxMemFree(in->body);
    unsigned long long taken = in->taken;
    memset(in, 0, sizeof *in);
    in->taken = taken;
}

/*
 * frameLate --
 *     The time-out of a record: marks it late and runs the channel's input
 *     handler, whose read then reports the stalled peer.
 */
static void frameLate(qxWord word) {
    vipcChan* chan = reinterpret_cast<vipcChan*>(word);
    if (chan->in == nullptr) return;
    chan->in->timer = 0;
    chan->in->late = 1;
    if (chan->hndlr != nullptr && chan->hndlr->fn != nullptr) chan->hndlr->fn(chan->hndlr->data);
}

static void frameStartTimer(vipcChan* chan, vipcFrameIn* in) {
    if (in->timer != 0) return;
    long ms = vipcTimeOutHandshakeV > 0 ? long(vipcTimeOutHandshakeV) * 1000 : 0;
    in->timer = vipcEventTimerAdd(ms, frameLate, qxWord(chan));
}

void vipcFrameArm(vipcChan* chan) {
    if (chan == nullptr) return;
    vipcFrameIn* in = frameIn(chan);
    in->whole = 1;
    frameStartTimer(chan, in);
}

unsigned long long vipcFrameTaken(vipcChan* chan) {
    return chan != nullptr && chan->in != nullptr ? chan->in->taken : 0;
}

void vipcFrameDrop(vipcChan* chan) {
    if (chan == nullptr || chan->in == nullptr) return;
    frameReset(chan->in);
    qxMemFree(chan->in);
    chan->in = nullptr;
}

/*
 * readNow --
 *     Reads at most n bytes without blocking: a socket with MSG_DONTWAIT,
 *     any other descriptor only when poll finds it readable (or at its end).
 * Results:
 *     The bytes read, 0 at the end, -1 with errno (EAGAIN: nothing there).
 */
static ssize_t readNow(int fd, char* dest, size_t n, bool socket) {
    for (;;) {
        ssize_t got;
        if (socket) {
            got = recv(fd, dest, n, MSG_DONTWAIT);
        } else {
            struct pollfd p = {fd, POLLIN, 0};
            int ready = poll(&p, 1, 0);
            if (ready == 0) {
                errno = EAGAIN;
                return -1;
            }
            got = ready < 0 ? -1 : read(fd, dest, n);
        }
        if (got >= 0 || errno != EINTR) return got;
    }
}

/*
 * vipcFrameGather --
 *     Reads what has arrived of the channel's current record, without
 *     blocking and without reading past the record's end.  A record longer
 *     than size is read and dropped as it arrives, so that the stream stays
 *     in step.
 * Results:
 *     The record's length with the record in buffer; vipcFrameMORE while it
 *     is not complete (no error); -1 with an error as vipcFrameRead gives
 *     (1204 for a peer that closed, errs->tooLong once a record too long has
 *     been dropped, errs->readErr); vipcFrameLATE with the read error and
 *     1204 once the time-out has passed.
 * Side effects:
 *     Starts the record's time-out with its first byte and stops it when
 *     the record is complete or the read fails.
 */
int vipcFrameGather(vipcChan* chan,               // a stream channel
                    char* buffer,                 // room for size bytes
                    int size,                     // the longest record taken
                    const vipcFrameErrs* errs)    // the numbers of the end point's kind
{
    vipcFrameIn* in = frameIn(chan);
    if (in->late) {
        frameReset(in);
        return readFailed(ReadLATE, errs);
    }
    int fd = chan->endpnt->fd;
    bool socket = chan->endpnt->type == EndpntISOCK;
    for (;;) {
        char* into;
        size_t want;
        char scrap[4096];
        if (in->headHave < 4) {
            into = reinterpret_cast<char*>(in->head) + in->headHave;
            want = 4 - in->headHave;
        } else {
            if (!in->sized) {
                uint32_t net;
                memcpy(&net, in->head, 4);
                in->length = ntohl(net);
                in->sized = 1;
                in->fits = size >= 0 && in->length <= uint32_t(size);
            }
            if (in->have == in->length) break;
            want = in->length - in->have;
            if (in->fits && in->body == nullptr) {
                into = buffer;   // the usual case: the whole record at once, not copied
            } else if (in->body != nullptr) {
                into = in->body + in->have;
            } else {
                into = scrap;
                if (want > sizeof scrap) want = sizeof scrap;
            }
        }
        ssize_t got = readNow(fd, into, want, socket);
        if (got > 0) {
            in->taken += (unsigned long long)got;
            if (in->headHave < 4) {
                in->headHave += uint32_t(got);
                continue;
            }
            if (into == buffer && uint32_t(got) < in->length) {
                // Only part of it: kept until the rest comes.
                in->body = static_cast<char*>(qxMemMalloc(in->length, "Ipc Record"));
                memcpy(in->body, buffer, size_t(got));
            }
            in->have += uint32_t(got);
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (in->headHave > 0) frameStartTimer(chan, in);
            return vipcFrameMORE;
        }
        int how = got == 0 || errno == EIO ? ReadCLOSED : ReadERROR;   // EIO: a terminal's end
        int keep = errno;
        frameReset(in);
        errno = keep;
        return readFailed(how, errs);
    }
    bool fits = in->fits;
    uint32_t length = in->length;
    if (in->body != nullptr) memcpy(buffer, in->body, length);
    frameReset(in);
    if (!fits) {
        vipcErrAdd(errs->tooLong, 0);
        return -1;
    }
    return int(length);
}
