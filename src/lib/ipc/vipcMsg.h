#define VIPC_M_VERSION 0 /* "5.0.0" */
// vipcMsg.h -- the messages of the inter-tool layer: the source of the
// message file "vipc.vmb" (compiled by qxmsgc) and the numbers that the
// layer adds to its pending error chain.  The version line above must stay
// the first line.
//
// Each text begins with its severity; the comment after it names the
// arguments a caller passes, in order.

#pragma once

#define VIPC_M_TOOL -1 /* "vipc" */
#define VIPC_M_TOOLVERSION -2 /* "5.0" */

// Child processes.
#define VIPC_SUBP_NOSTART 1232 /* "[E]Cannot start the child process: %s." */
// string system error text
#define VIPC_SUBP_NOWAIT 1235 /* "[E]No child process had ended when it was waited for." */
#define VIPC_SUBP_NOPATH 1266 /* "[E]Cannot search for %s: the environment variable\
 PATH is not set." */
// string program name
#define VIPC_SUBP_BADJOIN 1267 /* "[E]Cannot search for %s: its name cannot be joined\
 to a directory of PATH." */
// string program name
#define VIPC_SUBP_NOTFOUND 1268 /* "[E]%s was not found along PATH." */
// string program name
#define VIPC_SUBP_NORECORD 1279 /* "[E]No subprocess record was given." */

// Wire format.
#define VIPC_WIRE_BADREC 1169 /* "[E]A received record cannot be read: it is missing,\
 cut short or malformed." */

// Message records.
#define VIPC_MSG_NULL 1033 /* "[E]No message was given." */
#define VIPC_MSG_BADCREATE 1034 /* "[E]A message needs a message id and a source\
 context." */
#define VIPC_MSG_NOCOPY 1035 /* "[E]The message could not be copied." */

// Internet sockets.
#define VIPC_ISOCK_BADOPEN 1080 /* "[E]Cannot open a socket channel: it needs a channel id\
 above 0, mode 0 or 1, ports not negative, kind 1 or 2 and, for a server, a handler." */
#define VIPC_ISOCK_OPENCNTX 1081 /* "[E]Cannot make the context of a socket channel." */
#define VIPC_ISOCK_OPENENDPNT 1082 /* "[E]Cannot make the end point of a socket channel." */
#define VIPC_ISOCK_OPENCHAN 1083 /* "[E]Cannot make a socket channel." */
#define VIPC_ISOCK_OPENWATCH 1084 /* "[E]Cannot watch a socket channel for input." */
#define VIPC_ISOCK_BADCREATE 1085 /* "[E]Cannot create a socket: bad mode, port or kind." */
#define VIPC_ISOCK_ENDPNT 1086 /* "[E]Cannot make the end point of a socket." */
#define VIPC_ISOCK_SOCKET 1087 /* "[E]Cannot open a socket: %s." */
// string system error text
#define VIPC_ISOCK_BIND 1088 /* "[E]Cannot bind a socket to its address: %s." */
// string system error text
#define VIPC_ISOCK_NAME 1089 /* "[E]Cannot read the name of a socket: %s." */
// string system error text
#define VIPC_ISOCK_LISTEN 1090 /* "[E]Cannot listen on a socket: %s." */
// string system error text
#define VIPC_ISOCK_CONNECT 1091 /* "[E]Cannot connect a socket: %s." */
// string system error text
#define VIPC_ISOCK_OPTION 1093 /* "[E]Cannot set an option of a socket: %s." */
// string system error text
#define VIPC_ISOCK_BADREAD 1094 /* "[E]Cannot read a socket: no channel, no buffer or a\
 size below 1." */
#define VIPC_ISOCK_RECV 1096 /* "[E]Cannot receive from a socket: %s." */
// string system error text
#define VIPC_ISOCK_TOOLONG 1098 /* "[E]A received record was longer than the reader's\
 buffer; it was dropped." */
#define VIPC_ISOCK_BADWRITE 1100 /* "[E]Cannot write a socket: no channel, no data or a\
 length below 1." */
#define VIPC_ISOCK_ACCEPTCHAN 1103 /* "[E]Cannot make the channel of an accepted\
 connection." */
#define VIPC_ISOCK_ACCEPTWATCH 1104 /* "[E]Cannot watch an accepted connection for input." */
#define VIPC_ISOCK_ACCEPT 1105 /* "[E]Cannot accept a connection: %s." */
// string system error text
#define VIPC_ISOCK_BROADADDR 1106 /* "[E]No address was given to find the broadcast address\
 of." */
#define VIPC_ISOCK_BROADSOCK 1107 /* "[E]Cannot open a socket to find a broadcast address:\
 %s." */
// string system error text
#define VIPC_ISOCK_BROADBIND 1108 /* "[E]Cannot bind a socket to find a broadcast address:\
 %s." */
// string system error text
#define VIPC_ISOCK_BROADCONF 1109 /* "[E]Cannot list the network interfaces: %s." */
// string system error text
#define VIPC_ISOCK_BROADFLAGS 1110 /* "[E]Cannot read the flags of a network interface: %s." */
// string system error text
#define VIPC_ISOCK_NOBROAD 1111 /* "[E]The network interface of the address has no\
 broadcast address." */
#define VIPC_ISOCK_BROADGET 1112 /* "[E]Cannot read the broadcast address of a network\
 interface: %s." */
// string system error text
#define VIPC_ISOCK_BROADNOIF 1113 /* "[E]No network interface carries the address." */
#define VIPC_ISOCK_NOHOSTNAME 1114 /* "[E]Cannot read the name of this host: %s." */
// string system error text
#define VIPC_ISOCK_NOHOST 1115 /* "[E]Cannot find the Internet address of host %s: %s." */
// string host name, string reason
#define VIPC_ISOCK_DGRAMLONG 1117 /* "[E]A datagram of more than 4096 bytes cannot be\
 sent." */
#define VIPC_ISOCK_NBIO 1127 /* "[E]Cannot switch a socket between blocking and\
 non-blocking: %s." */
// string system error text
#define VIPC_PEER_CLOSED 1204 /* "[E]The other end has closed the connection." */
#define VIPC_HS_WRITE 1207 /* "[E]The handshake record could not be sent whole." */
#define VIPC_HS_READ 1208 /* "[E]The handshake record could not be received." */
#define VIPC_HS_TIMEOUT 1209 /* "[E]The peer did not answer the handshake in time." */
#define VIPC_HS_BADCNTX 1210 /* "[E]The context of the handshake record cannot be\
 read." */
#define VIPC_HS_FAILED 1220 /* "[E]The handshake of a new connection failed." */
#define VIPC_ISOCK_DRAINTIME 1326 /* "[E]The output of a socket did not drain before the\
 reply time-out." */
#define VIPC_ISOCK_DRAINSEL 1327 /* "[E]Cannot wait for a socket to take output: %s." */
// string system error text
