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

// Reads one framed record of at most size bytes from fd, waiting for it.
int vipcFrameRead(int fd, char* buffer, int size, int whole, const vipcFrameErrs* errs);

// What vipcFrameGather gives while the record has not arrived whole; no
// error is added.
enum { vipcFrameMORE = -3 };

// Gathers one framed record on a stream channel without ever blocking: each
// call reads what the descriptor holds of the current record (never beyond
// it, so a following record keeps the descriptor readable), and the record
// is handed out once complete.  A record started and not finished within
// vipcTimeOutHandshakeV seconds makes the channel's input handler run, and
// the read then reports the stalled peer (vipcFrameLATE).
struct vipcChan;
int vipcFrameGather(struct vipcChan* chan, char* buffer, int size, const vipcFrameErrs* errs);
// Starts the channel's time-out now (a handshake must arrive whole within it).
void vipcFrameArm(struct vipcChan* chan);
// Bytes the channel's stream has given so far.
unsigned long long vipcFrameTaken(struct vipcChan* chan);
// Forgets the record being gathered and its time-out; channels call it when
// they are closed or destroyed.
void vipcFrameDrop(struct vipcChan* chan);

