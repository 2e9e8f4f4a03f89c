// vipcIsock.cc -- Internet-socket end points: the address record, host and
// port lookups, and the broadcast address of an interface.

#include "vipcIsock.h"
#include "vipcOld.h"

#include "vipcBuff.h"
#include "vipcCntx.h"
#include "vipcEvent.h"
#include "vipcFrame.h"
#include "vipcMsg.h"
#include "vipcWire.h"

#include "qxErrReport.h"
#include "qxMem.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sstream>
#include <string>
#include <sys/uio.h>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

static int vipc_HostKept;             // vipc_HostAddr holds this host's address
static uint32_t vipc_HostAddr;        // this host's Internet address, network order
static uint32_t vipc_BroadAddr;       // the broadcast address found last

/*
 * ----------------------------------------------------------------------
 * Address records
 * ----------------------------------------------------------------------
 */

vipcIsockAddr* vipcIsockAddrMalloc() {
    return static_cast<vipcIsockAddr*>(
        qxMemCalloc(1, sizeof(vipcIsockAddr), "Ipc Isock Address"));
}

/*
 * vipcIsockAddrCreate --
 *     A new address record: both families Internet, length 16, state 0.
 * Results:
 *     The record (owned by the caller).
 */
vipcIsockAddr* vipcIsockAddrCreate(int localPort,      // host order
                                   uint32_t localAddr,  // network order
                                   int peerPort,        // host order
                                   uint32_t peerAddr,   // network order
                                   int kind)            // IsockSTREAM or IsockDGRAM
{
    vipcIsockAddr* a = vipcIsockAddrMalloc();
    a->local.sin_family = AF_INET;
    a->local.sin_port = htons(uint16_t(localPort));
    a->local.sin_addr.s_addr = localAddr;
    a->peer.sin_family = AF_INET;
    a->peer.sin_port = htons(uint16_t(peerPort));
    a->peer.sin_addr.s_addr = peerAddr;
    a->length = sizeof(struct sockaddr_in);
    a->kind = kind;
    a->state = IsockUNCONNECTED;
    return a;
}

/*
 * vipcIsockAddrCopy --
 *     A new record with the same addresses, length and kind, unconnected.
 *     Null gives null.
 */
vipcIsockAddr* vipcIsockAddrCopy(vipcIsockAddr* a) {
    if (a == nullptr) return nullptr;
    vipcIsockAddr* copy = vipcIsockAddrMalloc();
    *copy = *a;
    copy->state = IsockUNCONNECTED;
    return copy;
}

void vipcIsockAddrDestroy(vipcIsockAddr* a) {
    qxMemFree(a);
}

void vipcIsockAddrClose(vipcIsockAddr*) {}

static const char* familyName(int family) {
    return family == AF_INET ? "Internet address family"
           : family == AF_UNIX ? "Unix domain address family"
                               : "Unknown address family";
}

/*
 * vipcIsockAddrOutput --
 *     Dumps the record, one line at a time, to output(data, line).
 */
void vipcIsockAddrOutput(vipcIsockAddr* a, vipcOutputProc output, qxWord data) {
    if (a == nullptr) {
        output(data, "Ipc Inet Address: NULL\n");
        return;
    }
    static const char* const kinds[] = {"Unknown type", "Stream", "Datagram"};
    static const char* const states[] = {"Unconnected", "Connected", "Accepting"};
    char local[INET_ADDRSTRLEN], peer[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &a->local.sin_addr, local, sizeof local);
    inet_ntop(AF_INET, &a->peer.sin_addr, peer, sizeof peer);
    output(data, "Ipc Inet Address:\n");
    output(data, "  Inet socket address:\n");
    vipcDumpLine(output, data, "    Sin_family:             %d (%s)\n", a->local.sin_family,
             familyName(a->local.sin_family));
    vipcDumpLine(output, data, "    Sin_port:               %d\n", ntohs(a->local.sin_port));
    vipcDumpLine(output, data, "    Sin_addr.s_addr:        %s (%s)\n", local,
             vipcIsockInetToHnm(&a->local.sin_addr));
    vipcDumpLine(output, data, "    R_sin_addr.s_addr:      %s (%s)\n", peer,
             vipcIsockInetToHnm(&a->peer.sin_addr));
    vipcDumpLine(output, data, "  Address length:           %d\n", a->length);
    vipcDumpLine(output, data, "  Address type:             %d (%s)\n", a->kind,
             a->kind == IsockSTREAM || a->kind == IsockDGRAM ? kinds[a->kind] : kinds[0]);
    vipcDumpLine(output, data, "  Address state:            %s\n",
             a->state >= 0 && a->state <= 2 ? states[a->state] : "Unknown state");
}

void vipcIsockAddrLog(int level, vipcIsockAddr* a) {
    if (level > vipcLogLevelV) return;
    vipcIsockAddrOutput(a, vipcLogOutput, level);
}

/*
 * ----------------------------------------------------------------------
 * Lookups
 * ----------------------------------------------------------------------
 */

/*
 * vipcIsockPortNum --
 *     The port of a service: the environment variable SERVICE_DFMLIO (the
 *     service name upper-cased, at most 80 characters), else the services
 *     data base, else the default.
 * Results:
 *     The port, host order.
 */
int vipcIsockPortNum(const char* service,    // e.g. "vnsd"
                     const char* protocol,   // e.g. "tcp"
                     int dflt)               // when neither knows the service
{
    if (service == nullptr) return dflt;
    char upper[81];
    size_t n = 0;
    for (; service[n] != '\0' && n < 80; n++) {
        upper[n] = char(toupper(static_cast<unsigned char>(service[n])));
    }
    upper[n] = '\0';
    char name[96];
    snprintf(name, sizeof name, "%s_DFMLIO", upper);
    const char* value = getenv(name);
    if (value != nullptr) return atoi(value);
    struct servent* entry = getservbyname(service, protocol);
    if (entry != nullptr) return ntohs(uint16_t(entry->s_port));
    return dflt;
}

/*
 * lookupInet --
 *     The first IPv4 address of a host name or dotted number.
 * Results:
 *     true and the address (network order); false with error 1115.
 */
static bool lookupInet(const char* host, uint32_t* addr) {
    struct in_addr dotted;
    if (inet_aton(host, &dotted) != 0) {
        *addr = dotted.s_addr;
        return true;
    }
    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    struct addrinfo* found = nullptr;
    int rc = getaddrinfo(host, nullptr, &hints, &found);
    if (rc != 0 || found == nullptr) {
        vipcErrAddVa(VIPC_ISOCK_NOHOST, host, rc == EAI_SYSTEM ? vipcErrSysMsg()
                                                              : gai_strerror(rc));
        if (found != nullptr) freeaddrinfo(found);
        return false;
    }
    *addr = reinterpret_cast<struct sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

/*
 * vipcIsockHnmToInet --
 *     The Internet address of a host (a dotted number or a name); null asks
 *     for this host, whose address is looked up once and kept.
 * Results:
 *     A pointer to the address (network order), valid until the next call;
 *     null with error 1114 or 1115.
 */
const uint32_t* vipcIsockHnmToInet(const char* host) {
    static uint32_t result;
    if (host != nullptr) {
        return lookupInet(host, &result) ? &result : nullptr;
    }
    if (!vipc_HostKept) {
        char name[256];
        if (gethostname(name, sizeof name) != 0) {
            vipcErrAdd(VIPC_ISOCK_NOHOSTNAME, 1);
            return nullptr;
        }
        name[sizeof name - 1] = '\0';
        if (!lookupInet(name, &vipc_HostAddr)) return nullptr;
        vipc_HostKept = 1;
    }
    result = vipc_HostAddr;
    return &result;
}

/*
 * vipcIsockInetToHnm --
 *     The official name of the host of a 4-byte address (network order).
 * Results:
 *     The name in a buffer valid until the next call, or "Unknown Host"
 *     for address 0 or an address no name is known for.
 */
const char* vipcIsockInetToHnm(const void* addr) {
    static char name[NI_MAXHOST];
    struct sockaddr_in sin;
    memset(&sin, 0, sizeof sin);
    sin.sin_family = AF_INET;
    if (addr != nullptr) memcpy(&sin.sin_addr.s_addr, addr, 4);
    if (sin.sin_addr.s_addr == 0 ||
        getnameinfo(reinterpret_cast<struct sockaddr*>(&sin), sizeof sin, name, sizeof name,
                    nullptr, 0, NI_NAMEREQD) != 0) {
        return "Unknown Host";
    }
    return name;
}

/*
 * vipcIsockInetToBroad --
 *     The broadcast address of the local interface that carries the given
 *     address (4 bytes, network order).
 * Results:
 *     A pointer to the kept broadcast address, or null with an error
 *     (1106 no address, 1107 to 1113 on the way).
 * Side effects:
 *     Opens and closes a datagram socket; sends nothing.
 */
const uint32_t* vipcIsockInetToBroad(const void* addr) {
    uint32_t want = 0;
    if (addr != nullptr) memcpy(&want, addr, 4);
    if (want == 0) {
        vipcErrAdd(VIPC_ISOCK_BROADADDR, 0);
        return nullptr;
    }
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        vipcErrAdd(VIPC_ISOCK_BROADSOCK, 1);
        return nullptr;
    }
    const uint32_t* result = nullptr;
    struct sockaddr_in any;
    memset(&any, 0, sizeof any);
    any.sin_family = AF_INET;
    char buf[4096];
    struct ifconf conf;
    conf.ifc_len = sizeof buf;
    conf.ifc_buf = buf;
    if (bind(fd, reinterpret_cast<struct sockaddr*>(&any), sizeof any) != 0) {
        vipcErrAdd(VIPC_ISOCK_BROADBIND, 1);
    } else if (ioctl(fd, SIOCGIFCONF, &conf) != 0) {
        vipcErrAdd(VIPC_ISOCK_BROADCONF, 1);
    } else {
        struct ifreq* found = nullptr;
        int count = conf.ifc_len / int(sizeof(struct ifreq));
        for (int i = 0; i < count && found == nullptr; i++) {
            struct ifreq* r = &conf.ifc_req[i];
            if (r->ifr_addr.sa_family != AF_INET) continue;
            struct sockaddr_in sin;
            memcpy(&sin, &r->ifr_addr, sizeof sin);
            if (sin.sin_addr.s_addr == want) found = r;
        }
        struct ifreq req;
        if (found == nullptr) {
            vipcErrAdd(VIPC_ISOCK_BROADNOIF, 0);
        } else if (memcpy(&req, found, sizeof req), ioctl(fd, SIOCGIFFLAGS, &req) != 0) {
            vipcErrAdd(VIPC_ISOCK_BROADFLAGS, 1);
        } else if ((req.ifr_flags & IFF_BROADCAST) == 0) {
            vipcErrAdd(VIPC_ISOCK_NOBROAD, 0);
        } else if (memcpy(&req, found, sizeof req), ioctl(fd, SIOCGIFBRDADDR, &req) != 0) {
            vipcErrAdd(VIPC_ISOCK_BROADGET, 1);
        } else {
            struct sockaddr_in sin;
            memcpy(&sin, &req.ifr_broadaddr, sizeof sin);
            vipc_BroadAddr = sin.sin_addr.s_addr;
            result = &vipc_BroadAddr;
        }
    }
    close(fd);
    return result;
}

static void acceptRestore();
static void refusedRestore();

void vipcRestoreIisock() {
    acceptRestore();
    refusedRestore();
    vipc_HostKept = 0;
    vipc_HostAddr = 0;
}

/*
 * ----------------------------------------------------------------------
 * Sockets
 * ----------------------------------------------------------------------
 */

vipcCntx* vitcCntxInt;

static const vipcFrameErrs vipc_IsockErrs = {VIPC_ISOCK_RECV, VIPC_ISOCK_TOOLONG};

static int handshakeOffer(vipcChan* chan);
static int handshakeAnswer(vipcChan* chan, const char* record, int length);

static vipcIsockAddr* isockAddr(vipcChan* chan) {
    return static_cast<vipcIsockAddr*>(chan->endpnt->addr);
}

/*
 * vipcIsockCreate --
 *     A socket and its end point: a stream or datagram socket; a server or
 *     a datagram socket bound to its local address (port 0: the system
 *     chooses), a stream server listening, a stream client connected to
 *     its peer.
 * Results:
 *     The end point, or null with an error (1085 bad arguments, 1086 end
 *     point, 1087 to 1093 the system calls, 1114 or 1115 this host).
 */
vipcEndpnt* vipcIsockCreate(int mode,             // ModeSERVER, ModeCLIENT
                            int localPort,        // host order, 0 for any
                            uint32_t localAddr,   // network order, 0 for any
                            int peerPort,         // host order
                            uint32_t peerAddr,    // network order
                            int kind)             // IsockSTREAM, IsockDGRAM
{
    if ((mode != ModeSERVER && mode != ModeCLIENT) || localPort < 0 || localPort > 65535 ||
        peerPort < 0 || peerPort > 65535 || (kind != IsockSTREAM && kind != IsockDGRAM)) {
        vipcErrAdd(VIPC_ISOCK_BADCREATE, 0);
        return nullptr;
    }
    int fd = socket(AF_INET, (kind == IsockSTREAM ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        vipcErrAdd(VIPC_ISOCK_SOCKET, 1);
        return nullptr;
    }
    vipcIsockAddr* a = vipcIsockAddrCreate(localPort, localAddr, peerPort, peerAddr, kind);
    vipcEndpnt* e = vipcEndpntCreate(EndpntISOCK, mode, fd, nullptr, a);
    if (e == nullptr) {
        vipcIsockAddrDestroy(a);
        close(fd);
        vipcErrAdd(VIPC_ISOCK_ENDPNT, 0);
        return nullptr;
    }
    int failed = 0;
    int on = 1;
    socklen_t len = sizeof a->local;
    if (kind == IsockSTREAM && mode == ModeSERVER) {
        // A server started again takes its port back at once.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    if (kind == IsockDGRAM || mode == ModeSERVER) {
        const uint32_t* host;
        if (bind(fd, reinterpret_cast<struct sockaddr*>(&a->local), sizeof a->local) != 0) {
            failed = VIPC_ISOCK_BIND;
        } else if (getsockname(fd, reinterpret_cast<struct sockaddr*>(&a->local), &len) != 0) {
            failed = VIPC_ISOCK_NAME;
        } else if ((host = vipcIsockHnmToInet(nullptr)) == nullptr) {
            failed = -1;
        } else {
            a->local.sin_addr.s_addr = *host;
        }
    }
    if (failed == 0 && kind == IsockSTREAM) {
        if (mode == ModeSERVER) {
            if (listen(fd, 5) != 0) failed = VIPC_ISOCK_LISTEN;
            a->state = IsockACCEPTING;
        } else {
            int rc;
            while ((rc = connect(fd, reinterpret_cast<struct sockaddr*>(&a->peer),
                                 sizeof a->peer)) != 0 && errno == EINTR) {}
            // A connect that a signal interrupted goes on by itself.
            if (rc != 0 && errno == EALREADY) {
                struct pollfd p = {fd, POLLOUT, 0};
                int err = 0;
                socklen_t errLen = sizeof err;
                while (poll(&p, 1, -1) < 0 && errno == EINTR) {}
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &errLen);
                errno = err;
                rc = err == 0 ? 0 : -1;
            }
            if (rc != 0 && errno != EISCONN) failed = VIPC_ISOCK_CONNECT;
            a->state = IsockCONNECTED;
        }
    }
    if (failed == 0 && setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        failed = VIPC_ISOCK_OPTION;
    }
    if (failed != 0) {
        if (failed > 0) vipcErrAdd(failed, 1);
        vipcIsockDestroy(e);
        return nullptr;
    }
    return e;
}

/*
 * vipcIsockDestroy --
 *     Closes the end point's descriptor and stream and frees its address
 *     and itself.
 */
void vipcIsockDestroy(vipcEndpnt* e) {
    if (e == nullptr) return;
    vipcEndpntClose(e);
    vipcEndpntDestroy(e);
}

/*
 * vitcIsockOpen --
 *     An Internet-socket channel.  A client runs the handshake as the
 *     connecting side and goes to the head of vipcChanLst; with a handler
 *     function the channel is watched for reading (a listening one with
 *     vipcIsockAccept), the handler getting the channel itself when flags
 *     are FlgCHAN_ARG.
 * Results:
 *     The channel, or null with an error (1080 bad arguments, 1081 to 1084,
 *     1220 the handshake).
 */
vipcChan* vitcIsockOpen(const char* tid,      // the peer's tool id
                        const char* name,     // the peer's name
                        int cid,              // channel id, above 0
                        int mode,             // ModeSERVER, ModeCLIENT
                        int localPort,        // host order
                        uint32_t localAddr,   // network order
                        int peerPort,         // host order
                        uint32_t peerAddr,    // network order
                        int kind,             // IsockSTREAM, IsockDGRAM
                        vipcHndlrProc fn,     // input handler; a server needs one
                        qxWord data,          // its data
                        int flags,            // FlgCHAN_ARG or 0
                        int version)          // a client's peer: 520, or 501
{
    if (cid <= 0 || (mode != ModeSERVER && mode != ModeCLIENT) || localPort < 0 ||
        peerPort < 0 || (kind != IsockSTREAM && kind != IsockDGRAM) ||
        (mode == ModeSERVER && fn == nullptr)) {
        vipcErrAdd(VIPC_ISOCK_BADOPEN, 0);
        return nullptr;
    }
    vipcCntx* cntx = vitcCntxCreate(-1, -1, -1, tid, name, "vhnmDFLT", -1, cid);
    if (cntx == nullptr) {
        vipcErrAdd(VIPC_ISOCK_OPENCNTX, 0);
        return nullptr;
    }
    vipcEndpnt* e = vipcIsockCreate(mode, localPort, localAddr, peerPort, peerAddr, kind);
    if (e == nullptr) {
        vipcCntxDestroy(cntx);
        vipcErrAdd(VIPC_ISOCK_OPENENDPNT, 0);
        return nullptr;
    }
    vipcChan* chan = vipcChanCreate(cntx, e, nullptr);
    if (chan == nullptr) {
        vipcCntxDestroy(cntx);
        vipcIsockDestroy(e);
        vipcErrAdd(VIPC_ISOCK_OPENCHAN, 0);
        return nullptr;
    }
    if (mode == ModeCLIENT) {
        chan->version = version == vipcOldVERSION ? vipcOldVERSION : chan->version;
        int shaken = (flags & IsockANSWER_LATER) != 0 ? handshakeOffer(chan)
                                                      : vipcIsockHandshake(1, chan);
        if (shaken != 0) {
            vipcErrAdd(VIPC_HS_FAILED, 0);
            vipcEndpntClose(chan->endpnt);
            vipcChanDestroy(chan);
            return nullptr;
        }
        vipcChanLink(&vipcChanLst, chan);
    }
    if (fn != nullptr) {
        qxWord arg = (flags & ~IsockANSWER_LATER) == FlgCHAN_ARG ? qxWord(chan) : data;
        if (vipcEventAddChan(chan, ModeREAD, fn, arg) == 0) {
            vipcErrAdd(VIPC_ISOCK_OPENWATCH, 0);
            if (mode == ModeCLIENT) vipcChanUnlink(&vipcChanLst, chan);
            vipcEndpntClose(chan->endpnt);
            vipcChanDestroy(chan);
            return nullptr;
        }
    }
    return chan;
}

/*
 * ----------------------------------------------------------------------
 * Who may connect
 * ----------------------------------------------------------------------
 */

// The hosts VIPC_HOSTS lets in, parsed from the value seen last.
static std::string vipc_HostsText;
static int vipc_HostsSet;             // vipc_HostsText holds a parsed value
static int vipc_HostsAll;             // "+": every host
static std::vector<uint32_t> vipc_HostsAddrs;   // network order
static std::vector<uint32_t> vipc_LocalAddrs;   // this host's interface addresses
static int vipc_LocalKept;

// Every IPv4 address of a host name or dotted number.
static void hostAddrs(const char* host, std::vector<uint32_t>* out) {
    struct in_addr dotted;
    if (inet_aton(host, &dotted) != 0) {
        out->push_back(dotted.s_addr);
        return;
    }
    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    struct addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0) return;
    for (struct addrinfo* f = found; f != nullptr; f = f->ai_next) {
        out->push_back(reinterpret_cast<struct sockaddr_in*>(f->ai_addr)->sin_addr.s_addr);
    }
    freeaddrinfo(found);
}

static bool listed(const std::vector<uint32_t>& addrs, uint32_t addr) {
    return std::find(addrs.begin(), addrs.end(), addr) != addrs.end();
}

/*
 * vipcIsockHostAllowed --
 *     Whether a peer at the address may connect.  Without VIPC_HOSTS only
 *     this host may: loopback, the address of this host's name and the
 *     addresses of its interfaces.  VIPC_HOSTS, when set, is the whole list
 *     instead: host names or dotted addresses separated by blanks, "+"
 *     alone letting every host in.
 * Results:
 *     1 when allowed, else 0.
 */
int vipcIsockHostAllowed(uint32_t addr)   // network order
{
    const char* hosts = getenv("VIPC_HOSTS");
    if (hosts != nullptr) {
        if (!vipc_HostsSet || vipc_HostsText != hosts) {
            vipc_HostsText = hosts;
            vipc_HostsSet = 1;
            vipc_HostsAll = 0;
            vipc_HostsAddrs.clear();
            std::istringstream words(vipc_HostsText);
            std::string word;
            while (words >> word) {
                if (word == "+") {
                    vipc_HostsAll = 1;
                } else {
                    hostAddrs(word.c_str(), &vipc_HostsAddrs);
                }
            }
        }
        return vipc_HostsAll || listed(vipc_HostsAddrs, addr) ? 1 : 0;
    }
    return vipcIsockIsLocal(addr);
}

/*
 * vipcIsockIsLocal --
 *     Whether the address is one of this host's: loopback, the address of
 *     this host's name or that of one of its interfaces.
 * Results:
 *     1 or 0.
 */
int vipcIsockIsLocal(uint32_t addr)   // network order
{
    if ((ntohl(addr) >> 24) == 127) return 1;
    qxErr* keep = vipcErrV;   // a failed lookup leaves the caller's errors alone
    vipcErrV = nullptr;
    const uint32_t* own = vipcIsockHnmToInet(nullptr);
    vipcErrClear(0);
    vipcErrV = keep;
    if (own != nullptr && *own == addr) return 1;
    if (!vipc_LocalKept) {
        struct ifaddrs* list = nullptr;
        if (getifaddrs(&list) == 0) {
            for (struct ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
                if (i->ifa_addr != nullptr && i->ifa_addr->sa_family == AF_INET) {
                    vipc_LocalAddrs.push_back(
                        reinterpret_cast<struct sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
                }
            }
            freeifaddrs(list);
        }
        vipc_LocalKept = 1;
    }
    return listed(vipc_LocalAddrs, addr) ? 1 : 0;
}

std::string vipcIsockClockText(long seconds) {
    time_t t = time_t(seconds);
    struct tm local = {};
    char text[64] = "";
    if (localtime_r(&t, &local) == nullptr ||
        strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0) {
        return std::to_string(seconds);
    }
    return text;
}

/*
 * vipcIsockRefusedErr --
 *     The error that reports refused connections of a host: its first
 *     (last 0), one more since its report at last, or count more.  The
 *     pending error chain is left as it was.
 */
qxErr* vipcIsockRefusedErr(const char* peer, long count, long last) {
    qxErr* keep = vipcErrV;
    vipcErrV = nullptr;
    if (last == 0) {
        vipcErrAddVa(VIPC_ISOCK_REFUSED, peer);
    } else if (count == 1) {
        vipcErrAddVa(VIPC_ISOCK_REFUSEDONEMORE, peer, vipcIsockClockText(last).c_str());
    } else {
        vipcErrAddVa(VIPC_ISOCK_REFUSEDMORE, count, peer, vipcIsockClockText(last).c_str());
    }
    qxErr* error = vipcErrGet();
    vipcErrV = keep;
    return error;
}

// Reports refused connections in the program's error log.
static void refusedToErrLog(const char* peer, long count, long last) {
    qxErr* error = vipcIsockRefusedErr(peer, count, last);
    qxErrLog(error);
    qxErrDestroy(error);
}

vipcIsockRefusedProc vipcIsockRefusedFn = refusedToErrLog;

/*
 * A host that keeps trying fills no log: its first refusal is reported at
 * once, later ones are counted and the count reported at most once a
 * minute.  The table holds IsockREFUSED_HOSTS hosts; when it is full of
 * hosts reported within the minute, the others share one entry, address 0.
 */
typedef struct vipc_Refused {
    uint32_t addr;              // network order; 0 for the other hosts
    long reported;              // when its last report was made
    long since;                 // refusals not yet reported
} vipc_Refused;

static std::vector<vipc_Refused> vipc_RefusedV;
static qxWord vipc_RefusedTimer;   // reports the counts left, 0 when none

// Reports count refusals of a host last reported at last (0: never).
static void refusedReport(uint32_t addr, long count, long last) {
    char peer[INET_ADDRSTRLEN] = "other hosts";
    if (addr != 0) inet_ntop(AF_INET, &addr, peer, sizeof peer);
    vipcIsockRefusedFn(peer, count, last);
}

static void refusedTimer(qxWord) {
    vipc_RefusedTimer = 0;
    vipcIsockRefusedFlush(long(time(nullptr)));
}

/*
 * vipcIsockRefusedFlush --
 *     Reports the count of every host whose minute has passed by now, and
 *     forgets the hosts quiet for that long.
 * Side effects:
 *     While counts wait, a timer of the event environment calls it again.
 */
void vipcIsockRefusedFlush(long now) {
    bool waiting = false;
    for (auto at = vipc_RefusedV.begin(); at != vipc_RefusedV.end();) {
        if (now - at->reported < IsockREFUSED_SECS) {
            waiting |= at->since > 0;
            ++at;
        } else if (at->since > 0) {
            refusedReport(at->addr, at->since, at->reported);
            at->since = 0;
            at->reported = now;
            ++at;
        } else {
            at = vipc_RefusedV.erase(at);
        }
    }
    if (waiting && vipc_RefusedTimer == 0) {
        vipc_RefusedTimer = vipcEventTimerAdd(IsockREFUSED_SECS * 1000L, refusedTimer, 0);
    }
}

/*
 * vipcIsockRefused --
 *     Notes one refused connection (or datagram) from the host at the time
 *     now: the host's first is reported at once, with a count of 1 and no
 *     time of a last report; a later one is reported with the count since
 *     the last report and its time once a minute has passed, else kept for
 *     vipcIsockRefusedFlush.
 */
void vipcIsockRefused(uint32_t addr,   // network order
                      long now)        // seconds
{
    vipc_Refused* r = nullptr;
    for (vipc_Refused& o : vipc_RefusedV) if (o.addr == addr) r = &o;
    if (r == nullptr && vipc_RefusedV.size() >= IsockREFUSED_HOSTS) {
        vipcIsockRefusedFlush(now);
        if (vipc_RefusedV.size() >= IsockREFUSED_HOSTS) {
            addr = 0;
            for (vipc_Refused& o : vipc_RefusedV) if (o.addr == 0) r = &o;
        }
    }
    if (r == nullptr) {
        vipc_RefusedV.push_back({addr, now, 0});
        refusedReport(addr, 1, 0);
        return;
    }
    r->since++;
    if (now - r->reported >= IsockREFUSED_SECS) {
        refusedReport(addr, r->since, r->reported);
        r->since = 0;
        r->reported = now;
    } else {
        vipcIsockRefusedFlush(now);
    }
}

static void refusedRestore() {
    vipc_RefusedV.clear();
    if (vipc_RefusedTimer != 0) vipcEventTimerDel(vipc_RefusedTimer);
    vipc_RefusedTimer = 0;
}

/*
 * ----------------------------------------------------------------------
 * Accepting
 * ----------------------------------------------------------------------
 */

// An accepted connection whose handshake has not arrived yet.
typedef struct vipc_Accepting {
    vipcChan* chan;             // not yet in vipcChanLst; its handler reads the handshake
    vipcHndlrProc fn;           // the listener's handler, for the messages after it
} vipc_Accepting;

static std::vector<vipc_Accepting> vipc_AcceptingV;


// Forgets an accepted connection whose handshake has ended, one way or another.
static vipcHndlrProc acceptingDone(vipcChan* chan) {
    vipcHndlrProc fn = nullptr;
    for (auto at = vipc_AcceptingV.begin(); at != vipc_AcceptingV.end(); ++at) {
        if (at->chan == chan) {
            fn = at->fn;
            vipc_AcceptingV.erase(at);
            break;
        }
    }
    return fn;
}

/*
 * vipcIsockHandshakeInput --
 *     The input handler of an accepted connection until its handshake is
 *     done: gathers the peer's handshake record without waiting; once it is
 *     whole, answers, links the channel at the head of vipcChanLst and
 *     watches it with the listener's handler.  A peer that closes, sends a
 *     record that cannot be read or does not finish within the handshake
 *     time-out (counted from the accept) is dropped.
 */
void vipcIsockHandshakeInput(qxWord word)   // the accepted channel
{
    vipcChan* chan = reinterpret_cast<vipcChan*>(word);
    char record[4096];
    int length = vipcFrameGather(chan, record, sizeof record, &vipc_IsockErrs);
    if (length == vipcFrameMORE) return;
    vipcHndlrProc fn = acceptingDone(chan);
    if (length < 0 || handshakeAnswer(chan, record, length) != 0) {
        vipcErrAdd(length == vipcFrameLATE ? VIPC_HS_TIMEOUT : VIPC_HS_READ, 0);
        vipcErrAdd(VIPC_HS_FAILED, 0);
        vipcLog(3, "Dropped a connection whose handshake failed: %s\n", vipcErrGetStr());
        vipcChan_Release(chan);
        return;
    }
    vipcChanLink(&vipcChanLst, chan);
    if (fn == nullptr || vipcEventAddChan(chan, ModeREAD, fn, qxWord(chan)) == 0) {
        vipcErrAdd(VIPC_ISOCK_ACCEPTWATCH, 0);
        vipcChan_Release(chan);
    }
}

/*
 * vipcIsockHandshaking --
 *     The accepted connections whose handshake has not arrived yet, so that
 *     a wait outside the event loop can serve them (see
 *     vipcIsockHandshakeInput).
 * Results:
 *     Their count; the first max of them in chans.
 */
int vipcIsockHandshaking(vipcChan** chans, int max) {
    int n = 0;
    for (const vipc_Accepting& a : vipc_AcceptingV) {
        if (n < max) chans[n] = a.chan;
        n++;
    }
    return n;
}

// Drops every accepted connection whose handshake has not arrived.
void vipcIsockDropHandshaking() {
    while (!vipc_AcceptingV.empty()) {
        vipcChan* chan = vipc_AcceptingV.back().chan;
        vipc_AcceptingV.pop_back();
        vipcChan_Release(chan);
    }
}

/*
 * ----------------------------------------------------------------------
 * Accepting when descriptors have run out
 * ----------------------------------------------------------------------
 *
 * A listening socket whose accept fails for want of descriptors (or
 * kernel memory) stays readable: watched as usual, it would make the loop
 * spin.  Its watch is taken off instead and put back after a short pause,
 * at once when this process gives a descriptor back, and the failure is
 * reported once for the whole episode: failures not a minute apart belong
 * to one episode, however many accepts succeed between them.
 */

enum { AcceptPauseMS = 100, AcceptPauseMostMS = 1000, AcceptEpisodeSECS = 60 };

typedef struct vipc_Paused {
    vipcChan* listener;         // a listener whose accept has failed
    time_t lastFail;            // when it failed last
    int watched;                // 0 while its watch is off
    long pauseMs;               // the next pause
} vipc_Paused;

static std::vector<vipc_Paused> vipc_PausedV;
static qxWord vipc_PauseTimer;   // the timer that puts the watches back, 0 when none

static vipc_Paused* pausedOf(vipcChan* listener) {
    for (vipc_Paused& p : vipc_PausedV) if (p.listener == listener) return &p;
    return nullptr;
}

/*
 * reportToErrLog --
 *     Reports a failure that no caller collects in the program's error
 *     log, when a descriptor is free to open the log with: a failed open
 *     would switch the log off for good.
 * Results:
 *     1 when reported, 0 when it must wait for a free descriptor.
 */
static int reportToErrLog(qxErr* error) {
    int spare = fcntl(2, F_DUPFD_CLOEXEC, 0);
    if (spare < 0) return 0;
    close(spare);
    qxErrLog(error);
    return 1;
}

vipcIsockReportProc vipcIsockReportFn = reportToErrLog;
static qxErr* vipc_AcceptUnreported;   // the episode's failure, not reported yet

// Reports the episode's failure when it has not been and now can be.
static void acceptReport() {
    if (vipc_AcceptUnreported != nullptr && vipcIsockReportFn(vipc_AcceptUnreported)) {
        qxErrDestroy(vipc_AcceptUnreported);
        vipc_AcceptUnreported = nullptr;
    }
}

// Puts the watch of every paused listener back.
static void acceptResume(qxWord) {
    vipc_PauseTimer = 0;
    acceptReport();
    for (vipc_Paused& p : vipc_PausedV) {
        vipcChan* l = p.listener;
        if (p.watched || l->hndlr == nullptr || l->endpnt == nullptr) continue;
        qxErr* keep = vipcErrV;
        vipcErrV = nullptr;
        l->hndlr->inputId = vipcEventAdd(l->endpnt->fd, ModeREAD, vipcIsockAccept, qxWord(l));
        vipcErrClear(0);
        vipcErrV = keep;
        p.watched = l->hndlr->inputId != 0;
    }
}

/*
 * acceptPause --
 *     Takes the listener's read watch off after an accept failed for want
 *     of descriptors, and has it put back after a pause that doubles, up
 *     to a second, while accepts keep failing.
 * Side effects:
 *     At the episode's first failure, error 1105 with the system error goes
 *     to the pending chain and to vipcIsockReportFn; later failures of the
 *     same episode add nothing.
 */
static void acceptPause(vipcChan* lc) {
    time_t now = time(nullptr);
    vipc_Paused* p = pausedOf(lc);
    bool report = p == nullptr || now - p->lastFail >= AcceptEpisodeSECS;
    if (p == nullptr) {
        vipc_PausedV.push_back({lc, now, 1, AcceptPauseMS});
        p = &vipc_PausedV.back();
    }
    p->lastFail = now;
    if (report) {
        int err = errno;
        qxErr* keep = vipcErrV;
        vipcErrV = nullptr;
        if (vipc_AcceptUnreported == nullptr) vipc_AcceptUnreported = vipcErrAdd(VIPC_ISOCK_ACCEPT, 1);
        vipcErrV = keep;
        errno = err;
        vipcErrAdd(VIPC_ISOCK_ACCEPT, 1);
        acceptReport();
    }
    if (p->watched && lc->hndlr != nullptr && lc->hndlr->inputId != 0) {
        vipcEventDel(lc->hndlr->inputId);
        lc->hndlr->inputId = 0;
    }
    p->watched = 0;
    long ms = p->pauseMs;
    p->pauseMs = std::min<long>(ms * 2, AcceptPauseMostMS);
    if (vipc_PauseTimer == 0) vipc_PauseTimer = vipcEventTimerAdd(ms, acceptResume, 0);
}

static void acceptRestore() {
    vipc_PausedV.clear();
    qxErrDestroy(vipc_AcceptUnreported);
    vipc_AcceptUnreported = nullptr;
    if (vipc_PauseTimer != 0) vipcEventTimerDel(vipc_PauseTimer);
    vipc_PauseTimer = 0;
}

// An accept has succeeded: the next pause is short again.
static void acceptSucceeded(vipcChan* lc) {
    if (vipc_PausedV.empty()) return;
    vipc_Paused* p = pausedOf(lc);
    if (p != nullptr) p->pauseMs = AcceptPauseMS;
}

/*
 * vipcIsockAcceptPaused --
 *     Whether the listener's watch is off for want of descriptors, so that
 *     a wait outside the loop leaves it alone too.
 */
int vipcIsockAcceptPaused(vipcChan* listener) {
    vipc_Paused* p = pausedOf(listener);
    return p != nullptr && !p->watched;
}

// Forgets a listener that is being closed or freed.
void vipcIsockAcceptForget(vipcChan* chan) {
    if (vipc_PausedV.empty()) return;
    std::erase_if(vipc_PausedV, [chan](const vipc_Paused& p) { return p.listener == chan; });
}

/*
 * vipcIsockFdFreed --
 *     Called when a channel has given its descriptor back: every paused
 *     listener is watched again at once.
 */
void vipcIsockFdFreed() {
    bool paused = false;
    for (const vipc_Paused& p : vipc_PausedV) paused |= !p.watched;
    if (!paused) return;
    if (vipc_PauseTimer != 0) vipcEventTimerDel(vipc_PauseTimer);
    acceptResume(0);
}

/*
 * vipcIsockAccept --
 *     The input function of a listening stream channel: accepts one
 *     connection into a channel of its own.  A peer whose host may not
 *     connect (vipcIsockHostAllowed) is closed at once and reported once.
 *     The handshake is then read as it arrives, without holding up the
 *     loop (vipcIsockHandshakeInput); only after it is the channel linked
 *     at the head of vipcChanLst and watched with the listener's handler.
 * Side effects:
 *     A failure (1103, 1105, 1104) leaves no channel and no descriptor
 *     behind.
 */
void vipcIsockAccept(qxWord listener)   // the listening channel
{
    vipcChan* lc = reinterpret_cast<vipcChan*>(listener);
    vipcCntx* cntx = lc != nullptr ? vipcCntxCopy(lc->cntx) : nullptr;
    vipcEndpnt* e = lc != nullptr ? vipcEndpntCopy(lc->endpnt) : nullptr;
    vipcChan* chan = cntx != nullptr && e != nullptr ? vipcChanCreate(cntx, e, nullptr) : nullptr;
    if (chan == nullptr) {
        vipcCntxDestroy(cntx);
        vipcEndpntDestroy(e);
        vipcErrAdd(VIPC_ISOCK_ACCEPTCHAN, 0);
        return;
    }
    e->fd = 0;   // not the listener's descriptor, whatever happens
    vipcIsockAddr* a = isockAddr(chan);
    socklen_t len = sizeof a->local;
    int fd;
    while ((fd = accept4(lc->endpnt->fd, reinterpret_cast<struct sockaddr*>(&a->local), &len,
                         SOCK_CLOEXEC)) < 0 && errno == EINTR) {}
    if (fd < 0) {
        int err = errno;
        vipcChanDestroy(chan);
        if (err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM) {
            errno = err;
            acceptPause(lc);
        } else {
            errno = err;
            vipcErrAdd(VIPC_ISOCK_ACCEPT, 1);
        }
        return;
    }
    acceptSucceeded(lc);
    e->fd = fd;
    a->state = IsockCONNECTED;
    len = sizeof a->peer;
    getpeername(fd, reinterpret_cast<struct sockaddr*>(&a->peer), &len);
    if (!vipcIsockHostAllowed(a->peer.sin_addr.s_addr)) {
        vipcIsockRefused(a->peer.sin_addr.s_addr, long(time(nullptr)));
        vipcEndpntClose(e);
        vipcChanDestroy(chan);
        return;
    }
    vipc_AcceptingV.push_back({chan, lc->hndlr != nullptr ? lc->hndlr->fn : nullptr});
    chan->hndlr = vipcHndlrCreate(vipcIsockHandshakeInput, qxWord(chan));
    chan->hndlr->inputId = vipcEventAdd(fd, ModeREAD, vipcIsockHandshakeInput, qxWord(chan));
    if (chan->hndlr->inputId == 0) {
        acceptingDone(chan);
        vipcErrAdd(VIPC_ISOCK_ACCEPTWATCH, 0);
        vipcChan_Release(chan);
        return;
    }
    vipcFrameArm(chan);
}

/*
 * ----------------------------------------------------------------------
 * Handshake
 * ----------------------------------------------------------------------
 */

static const char vipc_HsTag[4] = {'5', '.', '2', '0'};

/*
 * vipcIsockHandshakeCntx --
 *     The context of a handshake record: "5.20" and the context's wire
 *     form, or any other record as a context of the earlier protocol.
 * Results:
 *     A new context, or null with error 1210.
 */
vipcCntx* vipcIsockHandshakeCntx(const char* record, int length) {
    vipcCntx* c = nullptr;
    if (record != nullptr && length >= 4 && memcmp(record, vipc_HsTag, 4) == 0) {
        uint32_t at = 4;
        c = vipcXtractCntx(record, &at, uint32_t(length));
    } else if (record != nullptr && length > 0) {
        vipcOldCntx* old = vipcOldXtractCntx(record, nullptr, uint32_t(length));
        c = vitcTransOldToNewCntx(old);
        vitcTransDestroyOldCntx(old);
    }
    if (c == nullptr) vipcErrAdd(VIPC_HS_BADCNTX, 0);
    return c;
}

// Sends "5.20" and the context as one framed record; to a peer of the
// earlier protocol, the context alone in its earlier form.
static int handshakeSend(vipcChan* chan, vipcCntx* c) {
    uint32_t length;
    char* record;
    if (chan->version == vipcOldVERSION) {
        vipcOldCntx* old = vitcTransNewToOldCntx(c);
        length = 0;
        record = vipcOldXchangeCntx(old, nullptr, &length);
        vitcTransDestroyOldCntx(old);
    } else {
        length = 4 + vipcXchangeCntxLen(c);
        record = static_cast<char*>(qxMemMalloc(length, "Ipc Network buffer"));
        memcpy(record, vipc_HsTag, 4);
        uint32_t at = 4;
        vipcXchangeCntx(c, record, &at);
    }
    int sent = vipcIsockWrite(chan, record, int(length), FlgRECORD);
    qxMemFree(record);
    if (sent != int(length)) {
        vipcErrAdd(VIPC_HS_WRITE, 0);
        return -1;
    }
    return 0;
}

// Overwrites the identity of the channel's context with the peer's.
static void handshakeTake(vipcCntx* to, const vipcCntx* from) {
    vipcCntxSetGid(to, from->gid);
    vipcCntxSetUid(to, from->uid);
    vipcCntxSetFid(to, from->fid);
    vitcCntxSetTid(to, from->tid);
    vitcCntxSetName(to, from->name);
    vipcCntxSetHnm(to, from->hnm);
    vipcCntxSetPid(to, from->pid);
    vipcCntxSetCid(to, from->cid);
}

/*
 * serveListenersUntilAnswer --
 *     While a connecting handshake waits for its answer, accepts the
 *     connections that arrive at this process's listening channels and
 *     serves the handshakes of those accepted: a peer connecting to this
 *     process at the same moment would otherwise wait for it as it waits
 *     for the peer, until both handshakes time out.
 *     Returns when the answer is there, or after the handshake time-out
 *     (the read then fails as usual).
 */
static void serveListenersUntilAnswer(vipcChan* chan) {
    time_t end = time(nullptr) + vipcTimeOutHandshakeV;
    for (;;) {
        enum { Most = 24 };
        struct pollfd p[Most];
        vipcChan* served[Most];
        int n = 0;
        p[n++] = {chan->endpnt->fd, POLLIN, 0};
        for (vipcChan* l = vipcChanServerLst; l != nullptr && n < 9; l = l->next) {
            if (l->endpnt != nullptr && l->endpnt->type == EndpntISOCK && l->endpnt->addr != nullptr &&
                isockAddr(l)->state == IsockACCEPTING && l->hndlr != nullptr &&
                !vipcIsockAcceptPaused(l)) {
                served[n] = l;
                p[n++] = {l->endpnt->fd, POLLIN, 0};
            }
        }
        int listeners = n;
        vipcChan* accepting[Most];
        int k = vipcIsockHandshaking(accepting, Most - n);
        for (int i = 0; i < k && n < Most; i++) {
            served[n] = accepting[i];
            p[n++] = {accepting[i]->endpnt->fd, POLLIN, 0};
        }
        if (n == 1) return;
        long left = long(end - time(nullptr));
        if (left <= 0) return;
        int ready = poll(p, nfds_t(n), int(left * 1000));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (p[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) return;
        for (int i = n - 1; i >= listeners; i--) {
            if (p[i].revents != 0) vipcIsockHandshakeInput(qxWord(served[i]));
        }
        for (int i = 1; i < listeners; i++) {
            if ((p[i].revents & POLLIN) != 0) vipcIsockAccept(qxWord(served[i]));
        }
        vipcErrClear(0);
    }
}

/*
 * handshakeTakeRecord --
 *     Takes the peer's handshake record into the channel: its context
 *     overwrites the channel's; on the accepting side (role 0) the answer
 *     follows, with the channel's context as it was, or, when the peer
 *     spoke the earlier protocol, the channel marked 501 and vipcCntxDflt.
 * Results:
 *     0, or -1 with an error (1207, 1210).
 */
static int handshakeTakeRecord(int role, vipcChan* chan, const char* record, int length) {
    vipcCntx* peer = vipcIsockHandshakeCntx(record, length);
    if (peer == nullptr) return -1;
    bool old = length < 4 || memcmp(record, vipc_HsTag, 4) != 0;
    vipcCntx* before = nullptr;
    if (role == 0 && old) {
        chan->version = vipcOldVERSION;
        before = vipcCntxDflt != nullptr ? vipcCntxCopy(vipcCntxDflt)
                                         : vitcCntxCreate(0, 0, 0, "*", "*", "", 0, 0);
        before->cid = chan->cntx->cid;
    } else if (role == 0) {
        before = vipcCntxCopy(chan->cntx);
    }
    handshakeTake(chan->cntx, peer);
    vipcCntxDestroy(peer);
    int rc = 0;
    if (role == 0) {
        rc = handshakeSend(chan, before);
        vipcCntxDestroy(before);
    }
    return rc;
}

// The connecting side's record: vitcCntxInt (vipcCntxDflt to a peer of the
// earlier protocol) with the channel's channel id.
static int handshakeOffer(vipcChan* chan) {
    vipcCntx* mine = chan->version == vipcOldVERSION ? vipcCntxDflt : vitcCntxInt;
    vipcCntx* own = mine != nullptr ? vipcCntxCopy(mine)
                                    : vitcCntxCreate(0, 0, 0, "*", "*", "", 0, 0);
    own->cid = chan->cntx->cid;
    int sent = handshakeSend(chan, own);
    vipcCntxDestroy(own);
    return sent;
}

/*
 * vipcIsockTakeAnswer --
 *     Takes the answer to a handshake offered without waiting (a client
 *     opened with IsockANSWER_LATER): the peer's context overwrites the
 *     channel's.
 * Results:
 *     0, or -1 with error 1210.
 */
int vipcIsockTakeAnswer(vipcChan* chan, const char* record, int length) {
    return handshakeTakeRecord(1, chan, record, length);
}

// The accepting side's end of the handshake, once the record is whole.
static int handshakeAnswer(vipcChan* chan, const char* record, int length) {
    return handshakeTakeRecord(0, chan, record, length);
}

/*
 * vipcIsockHandshake --
 *     Exchanges contexts on a new stream connection: the connecting side
 *     (role 1) sends vitcCntxInt (vipcCntxDflt to a peer of the earlier
 *     protocol, version 501) with the channel's channel id, then waits for
 *     the answer; the accepting side (role 0) waits for the peer's record
 *     and answers (see handshakeTakeRecord).  Either side's channel context
 *     then holds the peer's identity.  The whole received record must
 *     arrive within vipcTimeOutHandshakeV seconds.  Connections that the
 *     loop accepts do not wait here: vipcIsockAccept reads their record as
 *     it arrives.
 * Results:
 *     0, or -1 with an error (1207 to 1210).  Datagram channels succeed at
 *     once.
 */
int vipcIsockHandshake(int role,          // 1 connecting, 0 accepting
                       vipcChan* chan)    // the new channel
{
    if (chan == nullptr || chan->endpnt == nullptr || chan->cntx == nullptr) return -1;
    if (isockAddr(chan)->kind == IsockDGRAM) return 0;
    if (role == 1) {
        if (handshakeOffer(chan) != 0) return -1;
        serveListenersUntilAnswer(chan);
    }
    char record[4096];
    int length = vipcFrameRead(chan->endpnt->fd, record, sizeof record, 1, &vipc_IsockErrs);
    if (length < 0) {
        vipcErrAdd(length == vipcFrameLATE ? VIPC_HS_TIMEOUT : VIPC_HS_READ, 0);
        return -1;
    }
    return handshakeTakeRecord(role, chan, record, length);
}

/*
 * ----------------------------------------------------------------------
 * Reading and writing
 * ----------------------------------------------------------------------
 */

/*
 * vipcIsockRead --
 *     With FlgRECORD on a stream, what has arrived of one framed record,
 *     never waiting (see vipcFrameGather); otherwise what one receive
 *     brings, at most size bytes.  No NUL is added.  A datagram from a
 *     host that may not connect (vipcIsockHostAllowed) is dropped and
 *     reported, and the read gives vipcFrameMORE, as if nothing had come.
 * Results:
 *     The bytes read; vipcFrameMORE while a record is not complete; or -1
 *     with an error (1094 bad arguments, 1096 failed, 1098 too long, 1204
 *     the peer has closed or stalled).
 */
int vipcIsockRead(vipcChan* chan, char* buffer, int size, int flags) {
    if (chan == nullptr || chan->endpnt == nullptr || chan->endpnt->addr == nullptr ||
        buffer == nullptr || size < 1) {
        vipcErrAdd(VIPC_ISOCK_BADREAD, 0);
        return -1;
    }
    int fd = chan->endpnt->fd;
    bool stream = isockAddr(chan)->kind == IsockSTREAM;
    if (stream && (flags & FlgRECORD) != 0) {
        return vipcFrameGather(chan, buffer, size, &vipc_IsockErrs);
    }
    ssize_t got;
    struct sockaddr_in from = {};
    socklen_t fromLen = sizeof from;
    while ((got = recvfrom(fd, buffer, size_t(size), 0, reinterpret_cast<struct sockaddr*>(&from),
                           &fromLen)) < 0 && errno == EINTR) {}
    if (got < 0) {
        vipcErrAdd(VIPC_ISOCK_RECV, 1);
        return -1;
    }
    if (got == 0 && stream) {
        vipcErrAdd(VIPC_PEER_CLOSED, 0);
        return -1;
    }
    // A datagram from a host that may not connect is dropped unread.
    if (!stream && from.sin_family == AF_INET && !vipcIsockHostAllowed(from.sin_addr.s_addr)) {
        vipcIsockRefused(from.sin_addr.s_addr, long(time(nullptr)));
        return vipcFrameMORE;
    }
    return int(got);
}

/*
 * waitDrained --
 *     Sends what waits in the channel's output buffer until none is left,
 *     waiting for the socket to take more at most vipcTimeOutReplyV
 *     seconds each time.
 * Results:
 *     0, or -1 with error 1326 (time-out), 1327 (wait failed) or 1204.
 */
static int waitDrained(vipcChan* chan) {
    for (;;) {
        int state = vipcBufferWriteData(chan);
        if (state == 1) return 0;
        if (state == 2) {
            vipcBufferDestroy(chan);
            vipcErrAdd(VIPC_PEER_CLOSED, 0);
            return -1;
        }
        struct pollfd p = {chan->endpnt->fd, POLLOUT, 0};
        int ready = poll(&p, 1, vipcTimeOutReplyV * 1000);
        if (ready == 0) {
            vipcErrAdd(VIPC_ISOCK_DRAINTIME, 0);
            return -1;
        }
        if (ready < 0 && errno != EINTR) {
            vipcErrAdd(VIPC_ISOCK_DRAINSEL, 1);
            return -1;
        }
    }
}

/*
 * vipcIsockWrite --
 *     Writes length bytes (with FlgRECORD on a stream behind their 4-byte
 *     length) without blocking: what the socket does not take at once waits
 *     in the channel's output buffer, behind what waits already, and counts
 *     as written; with FlgCALL the write waits until the buffer is empty.
 *     An unconnected socket sends to its peer address.  Sends never block
 *     (MSG_DONTWAIT), so the descriptor itself stays blocking, and never
 *     raise SIGPIPE.
 *     Without FlgCALL, what would wait beyond vipcIsockQueueMax bytes is
 *     not queued: what waits is dropped and the write fails as if the peer
 *     had gone.
 * Results:
 *     length, or -1 with an error (1100 bad arguments, 1117 a datagram
 *     over 4096 bytes, 1204 the peer has gone, 1341 and 1204 too much
 *     waits, 1326, 1327).
 */
int vipcIsockWrite(vipcChan* chan, const char* data, int length, int flags) {
    if (chan == nullptr || chan->endpnt == nullptr || chan->endpnt->addr == nullptr ||
        data == nullptr || length < 1) {
        vipcErrAdd(VIPC_ISOCK_BADWRITE, 0);
        return -1;
    }
    int fd = chan->endpnt->fd;
    vipcIsockAddr* a = isockAddr(chan);
    bool stream = a->kind == IsockSTREAM;
    if (!stream && length > 4096) {
        vipcErrAdd(VIPC_ISOCK_DGRAMLONG, 0);
        return -1;
    }
    // The record: an optional length prefix, then the data.
    uint32_t net = htonl(uint32_t(length));
    struct iovec iov[2] = {{&net, 4}, {const_cast<char*>(data), size_t(length)}};
    struct msghdr msg = {};
    msg.msg_iov = stream && (flags & FlgRECORD) != 0 ? iov : iov + 1;
    msg.msg_iovlen = msg.msg_iov == iov ? 2 : 1;
    size_t prefix = msg.msg_iovlen == 2 ? 4 : 0;
    if (a->state != IsockCONNECTED) {
        msg.msg_name = &a->peer;
        msg.msg_namelen = sizeof a->peer;
    }
    ssize_t put = 0;
    int state = a->state == IsockCONNECTED ? vipcBufferWriteData(chan) : 1;
    if (state == 2) {
        vipcBufferDestroy(chan);
        vipcErrAdd(VIPC_PEER_CLOSED, 0);
        return -1;
    }
    if (state == 1) {
        while ((put = sendmsg(fd, &msg, MSG_DONTWAIT | MSG_NOSIGNAL)) < 0 && errno == EINTR) {}
        if (put < 0 && (errno == EPIPE || errno == ECONNREFUSED)) {
            vipcBufferDestroy(chan);
            vipcErrAdd(VIPC_PEER_CLOSED, 0);
            return -1;
        }
        if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            vipcErrAdd(VIPC_ISOCK_RECV, 1);
            return -1;
        }
        if (put < 0) put = 0;
        if (a->state != IsockCONNECTED) return length;   // a datagram goes whole or not at all
    }
    // What the socket did not take waits, in order, behind what waits
    // already, up to the limit: a peer that has stopped reading must not
    // make this process swell.  A write that waits for the output to drain
    // holds no more than one record beyond it.
    size_t sent = size_t(put);
    long unsent = long(prefix + size_t(length) - std::min(sent, prefix + size_t(length)));
    if (unsent > 0 && (flags & FlgCALL) == 0 &&
        vipcBufferPending(chan) + unsent > vipcIsockQueueMax()) {
        vipcBufferDestroy(chan);
        vipcErrAddVa(VIPC_ISOCK_QUEUEFULL, vipcIsockQueueMax(), vipcCntxToStr(chan->cntx));
        vipcErrAdd(VIPC_PEER_CLOSED, 0);
        return -1;
    }
    if (sent < prefix) vipcBufferData(chan, reinterpret_cast<char*>(&net) + sent, int(prefix - sent));
    size_t fromData = sent > prefix ? sent - prefix : 0;
    if (fromData < size_t(length)) vipcBufferData(chan, data + fromData, int(size_t(length) - fromData));
    if ((flags & FlgCALL) != 0 && waitDrained(chan) != 0) return -1;
    return length;
}

/*
 * vipcIsockQueueMax --
 *     The most bytes that may wait unsent for one stream channel: the
 *     environment variable VIPC_QUEUE_MAX when it holds a positive number
 *     that a long holds, else IsockQUEUE_MAX (4 MB).  A number too large
 *     is no way to lift the cap.
 */
long vipcIsockQueueMax() {
    const char* text = getenv("VIPC_QUEUE_MAX");
    if (text != nullptr) {
        char* end = nullptr;
        int saved = errno;   // the callers' write may still be looked at
        errno = 0;
        long n = strtol(text, &end, 10);
        bool range = errno == ERANGE;
        errno = saved;
        if (end != text && *end == '\0' && !range && n > 0) return n;
    }
    return IsockQUEUE_MAX;
}

/*
 * vipcIsockReadOnClient --
 *     Reads one framed record of at most 4096 bytes and drops it.
 */
void vipcIsockReadOnClient(vipcChan* chan) {
    char record[4096];
    vipcIsockRead(chan, record, sizeof record, FlgRECORD);
}

/*
 * vipcIsockClose --
 *     Removes the channel's watch and pending output, unlinks it from
 *     vipcChanLst, closes its descriptor and drops the channel.
 */
void vipcIsockClose(vipcChan* chan) {
    vipcChan_Release(chan);
}
