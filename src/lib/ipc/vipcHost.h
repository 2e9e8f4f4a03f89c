// vipcHost.h -- host names of contexts turned into Internet addresses for
// comparison, without letting a peer's message hold a tool up on the
// resolver: names that cannot be host names are never looked up, answers
// (failures too) are kept a while, and a look-up is waited for a bounded
// time.

#pragma once

#include <cstdint>

// A resolver: 0 and the first IPv4 address (network order) of a host
// name, else non-zero.  May block; runs on a helper thread.
typedef int (*vipcHostResolveProc)(const char* host, uint32_t* addr);

// The resolver in use (getaddrinfo by default); tests put their own here.
extern vipcHostResolveProc vipcHostResolveP;
// How long a look-up is waited for, in milliseconds.
extern int vipcHostWaitMs;
// How long an answer is kept, in milliseconds.
extern int vipcHostKeepMs;

int vipcHostNameValid(const char* host);
int vipcHostAddr(const char* host, uint32_t* addr);
int vipcHostKnown(const char* host);
void vipcHostForget();
int vipcHostWaitIdle(int ms);
