// vipcIsock.cc -- Internet-socket end points: the address record, host and
// port lookups, and the broadcast address of an interface.

#include "vipcIsock.h"

#include "vipcMsg.h"

#include "qxMem.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <net/if.h>
#include <netdb.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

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

static void dumpLine(vipcOutputProc output, qxWord data, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

static void dumpLine(vipcOutputProc output, qxWord data, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    output(data, line);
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
    dumpLine(output, data, "    Sin_family:             %d (%s)\n", a->local.sin_family,
             familyName(a->local.sin_family));
    dumpLine(output, data, "    Sin_port:               %d\n", ntohs(a->local.sin_port));
    dumpLine(output, data, "    Sin_addr.s_addr:        %s (%s)\n", local,
             vipcIsockInetToHnm(&a->local.sin_addr));
    dumpLine(output, data, "    R_sin_addr.s_addr:      %s (%s)\n", peer,
             vipcIsockInetToHnm(&a->peer.sin_addr));
    dumpLine(output, data, "  Address length:           %d\n", a->length);
    dumpLine(output, data, "  Address type:             %d (%s)\n", a->kind,
             a->kind == IsockSTREAM || a->kind == IsockDGRAM ? kinds[a->kind] : kinds[0]);
    dumpLine(output, data, "  Address state:            %s\n",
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

void vipcRestoreIisock() {
    vipc_HostKept = 0;
    vipc_HostAddr = 0;
}
