// vipcPseudo.h -- pseudo-terminal end points and terminal control: the
// channels on which child processes talk to this process.

#pragma once

#include "qxlib.h"
#include "vipcChan.h"

#include <termios.h>

// A saved terminal mode: the whole termios of the terminal.
typedef struct vipcTtyMode {
    struct termios tio;
} vipcTtyMode;

// Channels.
vipcChan* vitcPseudoOpen(const char* tid, const char* name, int cid, int mode,
                         const char* slaveName, vipcHndlrProc fn, qxWord data, int flags);
vipcEndpnt* vipcPseudoCreate(int mode, const char* slaveName);
int vipcPseudoRead(vipcChan* chan, char* buffer, int size, int flags);
int vipcPseudoWrite(vipcChan* chan, const char* data, int length, int flags);
void vipcPseudoClose(vipcChan* chan);

// Addresses: the slave's device name in 256 bytes.
char* vipcPseudoAddrCreate(const char* name);
char* vipcPseudoAddrCopy(const char* addr);
void vipcPseudoAddrDestroy(char* addr);
char* vipcPseudoAddrMalloc();
void vipcPseudoAddrClose(char* addr);
void vipcPseudoAddrOutput(const char* addr, vipcOutputProc output, qxWord data);
void vipcPseudoAddrLog(int level, const char* addr);

// Terminals.
int vipcTtyPseudoMaster(char** name);
int vipcTtyPseudoSlave(const char* name);
vipcTtyMode* vipcTtyGetMode(int fd);
int vipcTtySetMode(int fd, const vipcTtyMode* mode);
int vipcTtyEcho(int fd, int on);
int vipcTtyRaw(int fd, int on);
int vipcTtyDisassociate();
int vipcTtyNoReacquire();
