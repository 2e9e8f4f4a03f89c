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
#define VIPC_SUBP_SIGCHLD 1241 /* "[E]Cannot catch the end of child processes: %s." */
// string system error text
#define VIPC_SUBP_STDIO 1257 /* "[E]Cannot open a terminal for the standard input and\
 output of %s." */
// string program path
#define VIPC_SUBP_STDERR 1263 /* "[E]Cannot open a terminal for the error output of %s." */
// string program path
#define VIPC_SUBP_NOOUTFN 1276 /* "[E]%s cannot have a terminal without an output\
 function." */
// string program path
#define VIPC_SUBP_NOERRFN 1277 /* "[E]%s cannot have an error terminal without an error\
 function." */
// string program path
#define VIPC_SUBP_PIPE 1280 /* "[E]Cannot make the pipe that reports the end of %s." */
// string program path
#define VIPC_SUBP_PIPEWATCH 1281 /* "[E]Cannot watch the pipe that reports the end of %s." */
// string program path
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
#define VIPC_ISOCK_REFUSED 1340 /* "[W]Refused a connection from %s: that host is not\
 allowed (see VIPC_HOSTS)." */
// string the peer's address
#define VIPC_ISOCK_QUEUEFULL 1341 /* "[E]More than %ld bytes waited unsent for %s; its\
 connection was closed (see VIPC_QUEUE_MAX)." */
// long limit, string the peer's context
#define VIPC_ISOCK_REFUSEDMORE 1342 /* "[W]Refused %ld more connections from %s since the\
 report at %s: that host is not allowed (see VIPC_HOSTS)." */
// long count, string the peer's address, string the time of the host's last report
#define VIPC_ISOCK_REFUSEDONEMORE 1343 /* "[W]Refused one more connection from %s since the\
 report at %s: that host is not allowed (see VIPC_HOSTS)." */
// string the peer's address, string the time of the host's last report
// The error chain.
#define VIPC_NO_REASON 1324 /* "[E]An inter-tool call failed without giving a reason." */

// Channels and end points.
#define VIPC_CHAN_READNULL 1048 /* "[E]No channel was given to read or write." */
#define VIPC_CHAN_READTYPE 1049 /* "[E]Cannot read a channel of this end-point type." */
#define VIPC_CHAN_WRITETYPE 1050 /* "[E]Cannot write a channel of this end-point type." */
#define VIPC_CHAN_NOCNTX 1055 /* "[E]No channel was given to take the context of." */
#define VIPC_CHAN_NOENDPNT 1056 /* "[E]No channel was given to take the end point of." */
#define VIPC_CHAN_NOFD 1057 /* "[E]No channel or end point was given to take the\
 descriptor of." */
#define VIPC_CHAN_IDNULL 1058 /* "[E]No channel was given to take the input id of." */
#define VIPC_CHAN_IDNOHNDLR 1059 /* "[E]The channel has no input handler." */
#define VIPC_CHAN_IDNONE 1060 /* "[E]The channel's input handler is not watching." */
#define VIPC_CHAN_COPYNULL 1061 /* "[E]No channel was given to copy." */
#define VIPC_CHAN_HARDCOPY 1063 /* "[E]Cannot copy the channel." */
#define VIPC_CHAN_CREATE 1069 /* "[E]A channel needs a context and an end point." */
#define VIPC_ENDPNT_CREATE 1166 /* "[E]Bad end point: type, mode, descriptor or address." */
#define VIPC_ENDPNT_COPY 1167 /* "[E]Cannot copy the end point." */

// Contexts.
#define VIPC_CNTX_COPY 1070 /* "[E]Cannot copy the context." */
#define VIPC_CNTX_GETPID 1071 /* "[E]No context was given to take the process id of." */
#define VIPC_CNTX_GETHNM 1072 /* "[E]No context was given to take the host name of." */
#define VIPC_CNTX_HOSTNAME 1170 /* "[E]Cannot read this host's name: %s." */
// string system error text
#define VIPC_CNTX_SETTID 1218 /* "[E]No context was given to set the tool id of." */
#define VIPC_CNTX_SETGID 1224 /* "[E]No context was given to set the group id of." */
#define VIPC_CNTX_SETUID 1225 /* "[E]No context was given to set the user id of." */
#define VIPC_CNTX_SETFID 1226 /* "[E]No context was given to set the frame id of." */
#define VIPC_CNTX_SETHNM 1227 /* "[E]No context was given to set the host name of." */
#define VIPC_CNTX_SETPID 1228 /* "[E]No context was given to set the process id of." */
#define VIPC_CNTX_SETCID 1229 /* "[E]No context was given to set the channel id of." */
#define VIPC_CNTX_GETTID 1234 /* "[E]No context was given to take the tool id of." */
#define VIPC_CNTX_GETGID 1250 /* "[E]No context was given to take the group id of." */
#define VIPC_CNTX_GETUID 1251 /* "[E]No context was given to take the user id of." */
#define VIPC_CNTX_GETFID 1252 /* "[E]No context was given to take the frame id of." */
#define VIPC_CNTX_GETCID 1255 /* "[E]No context was given to take the channel id of." */
#define VIPC_CNTX_SETNAME 1315 /* "[E]No context was given to set the name of." */

// Handlers, watches, timers and signals.
#define VIPC_HNDLR_CREATE 1073 /* "[E]An input handler needs a function." */
#define VIPC_EVENT_ADDARGS 1074 /* "[E]Cannot watch: a descriptor or channel, a condition\
 of 0 to 2 and a function are needed." */
#define VIPC_EVENT_TWICE 1075 /* "[E]The descriptor is already watched for this\
 condition." */
#define VIPC_EVENT_DELNULL 1076 /* "[E]No input id was given to stop watching." */
#define VIPC_EVENT_CHANHNDLR 1077 /* "[E]Cannot make the channel's input handler." */
#define VIPC_EVENT_CREATE 1078 /* "[E]Bad watch: descriptor, condition or function." */
#define VIPC_EVENT_HNDLR 1079 /* "[E]Cannot make the watch's input handler." */
#define VIPC_SIG_SET 1243 /* "[E]Cannot catch a signal: %s." */
// string system error text
#define VIPC_TIMER_OVERFLOW 1304 /* "[E]The timer's expiry is too far away." */
#define VIPC_TIMER_HNDLR 1305 /* "[E]Cannot make the timer's handler." */
#define VIPC_TIMER_DELNULL 1306 /* "[E]No timer was given to delete." */
#define VIPC_TIMER_ARGS 1308 /* "[E]A timer needs a time that is not negative and a\
 function." */
#define VIPC_TIMER_CLOCK 1309 /* "[E]Cannot read the time of day." */

// Pseudo terminals.
#define VIPC_PSEUDO_OPENARGS 1128 /* "[E]Cannot open a terminal channel: the channel id\
 must be above 0 and the mode 0 or 1." */
#define VIPC_PSEUDO_CNTX 1129 /* "[E]Cannot make the terminal channel's context." */
#define VIPC_PSEUDO_OPEN 1130 /* "[E]Cannot open the terminal channel." */
#define VIPC_PSEUDO_CHAN 1131 /* "[E]Cannot make the terminal channel." */
#define VIPC_PSEUDO_WATCH 1132 /* "[E]Cannot watch the terminal channel." */
#define VIPC_PSEUDO_MODE 1133 /* "[E]A terminal end point's mode must be 0 or 1." */
#define VIPC_PSEUDO_NOTTY 1134 /* "[E]Cannot open the pseudo terminal." */
#define VIPC_PSEUDO_ENDPNT 1135 /* "[E]Cannot make the terminal's end point." */
#define VIPC_PSEUDO_READARGS 1136 /* "[E]Cannot read a terminal: a channel, a buffer and\
 a size that is not negative are needed." */
#define VIPC_PSEUDO_READ 1138 /* "[E]Cannot read the terminal: %s." */
// string system error text
#define VIPC_PSEUDO_TOOLONG 1139 /* "[E]A record longer than the buffer was read and\
 dropped." */
#define VIPC_PSEUDO_WRITEARGS 1141 /* "[E]Cannot write a terminal: a channel with a\
 terminal, data and a length above 0 are needed." */
#define VIPC_PSEUDO_WRITE 1143 /* "[E]Cannot write the whole text to the terminal: %s." */
// string system error text
#define VIPC_TTY_DETACH 1187 /* "[E]Cannot fork to leave the terminal: %s." */
// string system error text
#define VIPC_TTY_MASTERARG 1189 /* "[E]No place was given for the slave's name." */
#define VIPC_TTY_MASTER 1190 /* "[E]Cannot open a pseudo-terminal master: %s." */
// string system error text
#define VIPC_TTY_SLAVENAME 1191 /* "[E]No pseudo-terminal slave name was given." */
#define VIPC_TTY_SLAVE 1192 /* "[E]Cannot open the pseudo-terminal slave: %s." */
// string system error text
#define VIPC_TTY_GETMODE 1193 /* "[E]Cannot read the terminal's mode: %s." */
// string system error text
#define VIPC_TTY_SETMODE 1195 /* "[E]Cannot set the terminal's mode: %s." */
// string system error text
#define VIPC_TTY_ECHOGET 1197 /* "[E]Cannot read the terminal's mode to set echo: %s." */
// string system error text
#define VIPC_TTY_ECHOSET 1198 /* "[E]Cannot set echo on the terminal: %s." */
// string system error text
#define VIPC_TTY_RAWGET 1200 /* "[E]Cannot read the terminal's mode to set raw mode:\
 %s." */
// string system error text
#define VIPC_TTY_RAWSET 1201 /* "[E]Cannot set raw mode on the terminal: %s." */
// string system error text

// Dispatch entries.
#define VIPC_DSPTCH_BADCREATE 1037 /* "[E]A dispatch entry needs a message id and its own\
 context." */
#define VIPC_DSPTCH_NOCOPY 1038 /* "[E]The dispatch entry could not be copied." */

// Channel waits and end points.
#define VIPC_CHAN_WAITARGS 1051 /* "[E]Cannot wait: no channel, or a condition other than\
 0, 1 and 2." */
#define VIPC_CHAN_WAITFLAGS 1052 /* "[E]Cannot switch the channel's descriptor for a wait:\
 %s." */
// string system error text
#define VIPC_CHAN_WAITTIME 1053 /* "[E]The channel was not ready in time." */
#define VIPC_CHAN_WAITFAIL 1054 /* "[E]Cannot wait for the channel: %s." */
// string system error text
#define VIPC_CHAN_ENDPNTARGS 1064 /* "[E]Cannot make an end point: a type of 1 to 6 and a\
 mode of 0 or 1 are needed." */
#define VIPC_CHAN_ENDPNT 1065 /* "[E]Cannot make the end point." */

// Named pipes.
#define VIPC_FIFO_OPENARGS 1283 /* "[E]Cannot open a FIFO channel: the channel id must\
 be above 0 and the mode 0 or 1." */
#define VIPC_FIFO_OPENCNTX 1284 /* "[E]Cannot make the FIFO channel's context." */
#define VIPC_FIFO_OPENENDPNT 1285 /* "[E]Cannot make the FIFO channel's end point." */
#define VIPC_FIFO_OPENCHAN 1286 /* "[E]Cannot make the FIFO channel." */
#define VIPC_FIFO_OPENWATCH 1287 /* "[E]Cannot watch the FIFO channel." */
#define VIPC_FIFO_MODE 1288 /* "[E]A FIFO end point's mode must be 0 or 1." */
#define VIPC_FIFO_MAKE 1289 /* "[E]Cannot make the FIFO, or the name is taken by\
 something else: %s." */
// string system error text
#define VIPC_FIFO_OPEN 1290 /* "[E]Cannot open the FIFO: %s." */
// string system error text
#define VIPC_FIFO_BLOCK 1292 /* "[E]Cannot make the FIFO's writes blocking: %s." */
// string system error text
#define VIPC_FIFO_ENDPNT 1293 /* "[E]Cannot make the FIFO's end point." */
#define VIPC_FIFO_READARGS 1294 /* "[E]Cannot read a FIFO: a channel, a buffer and a size\
 that is not negative are needed." */
#define VIPC_FIFO_READ 1295 /* "[E]Cannot read the FIFO: %s." */
// string system error text
#define VIPC_FIFO_TOOLONG 1296 /* "[E]A record longer than the buffer was read from the\
 FIFO and dropped." */
#define VIPC_FIFO_WRITEARGS 1297 /* "[E]Cannot write a FIFO: a channel, data and a length\
 above 0 are needed." */
#define VIPC_FIFO_WRITE 1298 /* "[E]Cannot write the whole record to the FIFO: %s." */
// string system error text

// Opening channels through the name server.
#define VIPC_CHAN_OPENARGS 1039 /* "[E]Cannot open a channel: a type of 1 to 6, a mode of 0\
 or 1, a handler for a server and flags of 0 or 64 are needed." */
#define VIPC_CHAN_NOSERVER 1041 /* "[E]No name server knows a server channel of the\
 tool." */
#define VIPC_CHAN_OPENFAIL 1044 /* "[E]The channel could not be opened." */
#define VIPC_CHAN_REGNOREPLY 1046 /* "[E]The name server did not answer the channel's\
 registration." */
#define VIPC_CHAN_REGREFUSED 1047 /* "[E]The name server refused the channel's\
 registration." */
#define VIPC_CHAN_GETSRVARGS 1066 /* "[E]Cannot ask for a server channel: a context and\
 flags of 0 or 64, with or without 0x40000, are needed." */
#define VIPC_CHAN_GETSRVNOREPLY 1067 /* "[E]The name server did not answer the request for a\
 server channel." */
#define VIPC_CHAN_GETSRVNOCHAN 1068 /* "[E]The name server's answer carried no channel." */
#define VIPC_CHAN_REMOTEVNSD 1303 /* "[E]Cannot reach the name server on the other host." */

// The tool layer: start-up, dispatch, sending and calls.
#define VIPC_TOOL_SIGPIPE 1002 /* "[E]Cannot catch SIGPIPE for the tool layer." */
#define VIPC_TOOL_FIDCNTX 1003 /* "[E]Cannot make the frame pattern context." */
#define VIPC_TOOL_STDREG 1010 /* "[E]Cannot register a standard handler of the tool layer." */
#define VIPC_REG_ARGS 1011 /* "[E]A registration needs a message id, its own context and\
 a handler." */
#define VIPC_REG_HNDLR 1013 /* "[E]Cannot make the handler of a registration." */
#define VIPC_REG_ENTRY 1014 /* "[E]Cannot make the dispatch entry of a registration." */
#define VIPC_REG_ANNOUNCE 1015 /* "[E]The name server could not be told of the\
 registration; it was withdrawn." */
#define VIPC_UNREG_ARGS 1017 /* "[E]An unregistration needs a message id and its own\
 context." */
#define VIPC_UNREG_ANNOUNCE 1019 /* "[E]The name server could not be told of the\
 unregistration." */
#define VIPC_UNREG_NONE 1020 /* "[E]No such registration was found." */
#define VIPC_UNREG_TWICE 1322 /* "[E]This handler was unregistered already." */
#define VIPC_KS_UNBOUND 1323 /* "[E]The handler procedure of a `%s' message from %s is not\
 defined." */
#define VIPC_TOOL_INTCNTX 1021 /* "[E]Cannot make the internal context." */
#define VIPC_SEND_FLAGS 1022 /* "[E]A send needs one of the flags VNSD, MULTI, DIRECT,\
 BROADCAST or INC_SEQ_NUM, and DIRECT a destination." */
#define VIPC_CALL_NODEST 1026 /* "[E]A DIRECT call needs a destination." */
#define VIPC_RECV_NULL 1030 /* "[E]No channel was given to receive from." */
#define VIPC_RECV_NONE 1031 /* "[E]No message was read from the channel." */
#define VIPC_RECV_BAD 1032 /* "[E]The message read could not be decoded." */
#define VIPC_SEND_NOCHAN 1211 /* "[E]No channel leads to the destination." */
#define VIPC_SEND_SHORT 1212 /* "[E]The message could not be written whole." */
#define VIPC_CALL_SEND 1213 /* "[E]The call's message could not be sent." */
#define VIPC_CALL_TIMEOUT 1215 /* "[E]No reply came in time." */
#define VIPC_CALL_RECV 1216 /* "[E]The reply could not be received." */
#define VIPC_TOOL_VNSDCNTX 1223 /* "[E]Cannot take the name server's context." */
#define VIPC_SEND_BRDNOTVNSD 1244 /* "[E]Only the name server sends broadcasts." */
#define VIPC_SEND_NOBRD 1245 /* "[E]There is no broadcast channel." */
#define VIPC_CALL_BRDNOTVNSD 1246 /* "[E]Only the name server calls by broadcast." */
#define VIPC_CALL_NOBRD 1247 /* "[E]There is no broadcast channel to wait on." */
#define VIPC_TOOL_REPLYCNTX 1248 /* "[E]Cannot take the reply channel's context." */
#define VIPC_CALL_NOWAIT 1249 /* "[E]No channel to wait on for the reply." */
#define VIPC_PING_REPLY 1258 /* "[E]Cannot answer a Ping." */
#define VIPC_TOOL_REGPING 1259 /* "[E]Cannot register the Ping handler." */
#define VIPC_TOOL_REGPONG 1260 /* "[E]Cannot register the Pong handler." */
#define VIPC_TOOL_NOVNSD 1262 /* "[E]Cannot run the name server vnsd." */
#define VIPC_TOOL_REREGCHAN 1264 /* "[E]Cannot register the server channels again with\
 the name server." */
#define VIPC_TOOL_REREGDSPTCH 1265 /* "[E]The name server did not acknowledge a\
 registration made again." */
#define VIPC_TOOL_REGSTATUS 1278 /* "[E]Cannot register the Tool Status handler." */
#define VIPC_CALL_OPEN 1282 /* "[E]Cannot open a channel to the called tool." */
#define VIPC_SRC_NOTID 1316 /* "[E]A source context needs a tool id." */
#define VIPC_SRC_ANNOUNCE 1317 /* "[E]The name server could not be told of the source\
 context." */
#define VIPC_SRC_ALIAS 1318 /* "[E]Cannot record the alias of the source context." */
#define VIPC_SRC_NOINIT 1319 /* "[E]The tool layer did not start." */
#define VIPC_SRC_DESTROY 1320 /* "[E]The source context is not an alias of this tool." */
#define VIPC_SRC_COLON 1325 /* "[E]A tool id cannot contain ':'." */
#define VIPC_TOOL_OLDVNSD 1328 /* "[E]No name server of this version answers; the old one\
 could not be replaced." */
#define VIPC_TOOL_MSGCHAN 1329 /* "[E]Cannot open the tool's message channel." */
#define VIPC_SEND_TOOLONG 1330 /* "[E]A message of %d bytes is longer than the 4096 bytes\
 another tool reads." */
// int size
#define VIPC_TOOL_NOCONNECT 1332 /* "[E]The name server vnsd does not answer." */
#define VIPC_RAW_INIT 1313 /* "[E]Cannot open the raw-string channel of `%s'." */
// string tool id
#define VIPC_RAW_SEND 1314 /* "[E]Cannot send on the raw-string channel." */
