// vipcFrame.cc -- records framed by a 4-byte length on byte streams (stream
// sockets, FIFOs, pseudo terminals): the one reader they share.

#include "vipcFrame.h"

#include "vipcErr.h"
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
