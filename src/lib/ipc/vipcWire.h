// vipcWire.h -- the byte form of every record one tool hands to another:
// the writers (vipcXchange*) and their twin readers (vipcXtract*).
//
// A record on the wire is a run of items without gaps or alignment.  A word
// is 4 bytes, most significant first; a string is a length word L (the text
// length plus one, rounded up to a multiple of 4, at least 4), the text, its
// NUL and zero bytes up to L; a text list is a count word and that many
// strings.  A writer given no record writes the record's empty form.
//
// Writers take (value, buffer or null, position or null) and return the
// buffer.  Without a buffer they allocate their own (zero-filled, at least
// the capacity of their kind, larger when the record needs it) and the
// caller frees it with qxMemFree.  A buffer handed in must hold what is
// written from the position on: the *Len routines measure it.  The position
// word, when given, holds where writing starts and, after the call, the end.
//
// Readers take (buffer, position or null, length): they read at the
// position (0 when none), never past length, move the position past what
// they read and return a new record, block or value.  Whatever does not fit
// the record or the field it fills, a missing buffer included, fails: error
// 1169 on the pending chain, the position unmoved, nothing left allocated,
// and null (the scalar readers -1, vipcXtractUShort 65535).  A message of
// another protocol version is null without an error of its own; nested in
// a message it leaves that message's data empty.

#pragma once

#include "qxlib.h"

#include <cstdint>

// Capacities of the writers' own buffers.
enum {
    vipcXbufMSG = 8192,     // messages, exec records, text lists
    vipcXbufREC = 4096,     // channels, contexts, end points, addresses, entries
    vipcXbufPATH = 256      // FIFO, pseudo-terminal and file paths
};

// Items.
char* vipcXchangeLong(int32_t value, char* buffer, uint32_t* position);
char* vipcXchangeULong(uint32_t value, char* buffer, uint32_t* position);
char* vipcXchangeInt(int32_t value, char* buffer, uint32_t* position);
char* vipcXchangeUInt(uint32_t value, char* buffer, uint32_t* position);
char* vipcXchangeShort(int32_t value, char* buffer, uint32_t* position);
char* vipcXchangeUShort(uint32_t value, char* buffer, uint32_t* position);
char* vipcXchangeChar(int32_t value, char* buffer, uint32_t* position);
char* vipcXchangeString(const char* text, char* buffer, uint32_t* position);
char* vipcXchangeStrArray(char* const* list, char* buffer, uint32_t* position);
void vipcXchangeVoid();

int32_t vipcXtractLong(const char* buffer, uint32_t* position, uint32_t length);
uint32_t vipcXtractULong(const char* buffer, uint32_t* position, uint32_t length);
int32_t vipcXtractInt(const char* buffer, uint32_t* position, uint32_t length);
uint32_t vipcXtractUInt(const char* buffer, uint32_t* position, uint32_t length);
int32_t vipcXtractShort(const char* buffer, uint32_t* position, uint32_t length);
uint32_t vipcXtractUShort(const char* buffer, uint32_t* position, uint32_t length);
int32_t vipcXtractChar(const char* buffer, uint32_t* position, uint32_t length);
// A new block of L bytes (tag "Ipc Network String"), or for L = 0 the
// 12-byte block "Null string"; freed with qxMemFree.
char* vipcXtractString(const char* buffer, uint32_t* position, uint32_t length);
// A new null-terminated array (vipcStrArrayDestroy).
char** vipcXtractStrArray(const char* buffer, uint32_t* position, uint32_t length);
void vipcXtractVoid();

// Records.
struct vipcMsg;
struct vipcExec;
struct vipcChan;
struct vipcCntx;
struct vipcEndpnt;
struct vipcIsockAddr;
struct vipcDsptch;

char* vipcXchangeMsg(vipcMsg* m, char* buffer, uint32_t* position);
char* vipcXchangeExec(vipcExec* e, char* buffer, uint32_t* position);
char* vipcXchangeChan(vipcChan* ch, char* buffer, uint32_t* position);
char* vipcXchangeCntx(vipcCntx* c, char* buffer, uint32_t* position);
char* vipcXchangeEndpnt(vipcEndpnt* e, char* buffer, uint32_t* position);
char* vipcXchangeIsockAddr(vipcIsockAddr* a, char* buffer, uint32_t* position);
char* vipcXchangeUsockAddr(void* a, char* buffer, uint32_t* position);   // always empty
char* vipcXchangeDsptch(vipcDsptch* d, char* buffer, uint32_t* position);
char* vipcXchangeFifoAddr(const char* path, char* buffer, uint32_t* position);
char* vipcXchangePseudoAddr(const char* path, char* buffer, uint32_t* position);
char* vipcXchangeFileAddr(const char* path, char* buffer, uint32_t* position);
// What the message and context writers write, in bytes.
uint32_t vipcXchangeMsgLen(vipcMsg* m);
uint32_t vipcXchangeCntxLen(vipcCntx* c);

vipcMsg* vipcXtractMsg(const char* buffer, uint32_t* position, uint32_t length);
vipcExec* vipcXtractExec(const char* buffer, uint32_t* position, uint32_t length);
vipcChan* vipcXtractChan(const char* buffer, uint32_t* position, uint32_t length);
vipcCntx* vipcXtractCntx(const char* buffer, uint32_t* position, uint32_t length);
vipcEndpnt* vipcXtractEndpnt(const char* buffer, uint32_t* position, uint32_t length);
vipcIsockAddr* vipcXtractIsockAddr(const char* buffer, uint32_t* position, uint32_t length);
void* vipcXtractUsockAddr(const char* buffer, uint32_t* position, uint32_t length);
vipcDsptch* vipcXtractDsptch(const char* buffer, uint32_t* position, uint32_t length);
// Paths of FIFOs, pseudo terminals and files: new 256-byte blocks (qxMemFree).
char* vipcXtractFifoAddr(const char* buffer, uint32_t* position, uint32_t length);
char* vipcXtractPseudoAddr(const char* buffer, uint32_t* position, uint32_t length);
char* vipcXtractFileAddr(const char* buffer, uint32_t* position, uint32_t length);
