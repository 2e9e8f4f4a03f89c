// vipcFrame.h -- records framed by a 4-byte length on byte streams (stream
// sockets, FIFOs, pseudo terminals): the one reader they share.
//
// A record is its length as a big-endian word, then that many bytes.  The
// reader keeps a deadline so that a peer that stops half-way cannot hold
// the process: for a handshake it covers the whole record from the call,
// for any other record it runs from the record's first byte.

#pragma once

#include "qxlib.h"

// Seconds a peer has for a handshake record and, from its first byte, for
// any other record; seconds to wait for a reply and for output to drain.
// The tool layer's start-up sets them from the environment.
extern int vipcTimeOutHandshakeV;
extern int vipcTimeOutReplyV;

// The error numbers of one kind of end point.
typedef struct vipcFrameErrs {
    int readErr;    // the read failed (with the system error text)
    int tooLong;    // the record was longer than the buffer and was dropped
} vipcFrameErrs;

// What vipcFrameRead gives for a peer that stalled past the deadline.
enum { vipcFrameLATE = -2 };

// Reads one framed record of at most size bytes from fd.
int vipcFrameRead(int fd, char* buffer, int size, int whole, const vipcFrameErrs* errs);

