// vipcBuff.h -- the per-channel output buffer: what a descriptor did not
// take at once waits here, in 64 KB chunks, and a write watch drains it
// from the event loop, so that writes never block the loop.

#pragma once

#include "qxlib.h"

struct vipcChan;

// Queues length bytes behind what waits for the channel and makes sure a
// write watch exists.
void vipcBufferData(struct vipcChan* chan, const char* data, int length);
// Sends what waits, without blocking.  1: nothing left (the entry and its
// watch are gone); 2: the peer has gone (the entry is broken); 0: data
// remains.
int vipcBufferWriteData(struct vipcChan* chan);
// Bytes waiting for the channel.
long vipcBufferPending(struct vipcChan* chan);
void vipcBufferDestroy(struct vipcChan* chan);
void vipcRestoreIbuff();

// Switches the descriptor's non-blocking mode; 0, or -1 with errno set.
int vipcFdNonBlock(int fd, int on);
