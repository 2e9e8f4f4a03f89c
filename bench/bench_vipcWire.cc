// bench_vipcWire.cc -- the inter-tool wire format and socket channels
// against straightforward C++ doing the same work.
//
// Codec: writing and reading a "Ping", a context message, a dispatch entry,
// a 4000-byte text and a 100-entry list, against a memcpy-and-bswap encoder
// and decoder of the same layouts (the decoder allocates what it reads, as
// ours does).  Sockets: a framed ping-pong with a child process, our
// channels in the standalone loop against a plain TCP echo (counters p50
// and p99 in microseconds); 40 MB of 4000-byte records one way against a
// plain blocking send loop.
//
// Why the peers are these: a C++ programmer encodes such records with
// memcpy and byte swaps into a buffer and decodes them into fresh
// allocations, and moves frames over a blocking TCP socket with plain send
// and recv loops: no framework, the least the same bytes cost.

#include "qxBench.h"

#include "vipcBuff.h"
#include "vipcChan.h"
#include "vipcCntx.h"
#include "vipcDsptch.h"
#include "vipcErr.h"
#include "vipcEvent.h"
#include "vipcIsock.h"
#include "vipcMessage.h"
#include "vipcWire.h"

#include "qxMem.h"
#include "qxStr.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

/*
 * ----------------------------------------------------------------------
 * The peer codec: the same layouts, written plainly
 * ----------------------------------------------------------------------
 */

struct PeerCntx {
    // The three words and two trailing words are written as their int32 bits; tid and name are
    // heap strings owned by the context, while hnm is an inline 256-byte buffer, so peerFreeCntx
    // frees the first two and never hnm.
    int32_t gid, uid, fid;
    char* tid;
    char* name;
    char hnm[256];
    int32_t pid, cid;
};

// The data field's type follows dtype: 4 holds a PeerCntx, 6 and 7 a string, and 15 a
// nullptr-terminated char* list. own and pat are filled only for dtype 6; calloc leaves them null
// otherwise, which peerFreeCntx accepts.
struct PeerMsg {
    char* mid;
    PeerCntx* src;
    PeerCntx* match;
    int32_t length, dtype;
    void* data;
    PeerCntx* own;    // dispatch entries: own and source contexts
    PeerCntx* pat;
    int32_t seq;
};

// Appends words and padded strings at offset n with no bounds check, so whoever sets p must make
// the buffer large enough for the whole message.
struct Out {
    char* p;
    uint32_t n;
    // The swap is unconditional, so the four bytes come out big-endian only on a little-endian
    // host; In::word swaps back the same way.
    void word(uint32_t v) {
        v = __builtin_bswap32(v);
        memcpy(p + n, &v, 4);
        n += 4;
    }
    void str(const char* s) {
        // The length counts the terminating NUL and is rounded up to a multiple of 4; the prefix
        // holds the padded length. For "Ping", len is 5 and padded is 8: the word 8, five bytes,
        // then three zero bytes.
        size_t len = strlen(s) + 1, padded = (len + 3) & ~size_t(3);
        word(uint32_t(padded));
        memcpy(p + n, s, len);
        memset(p + n + len, 0, padded - len);
        n += uint32_t(padded);
    }
    // In::cntx must read in exactly this order: three words, three strings, two words.
    void cntx(const PeerCntx* c) {
        word(uint32_t(c->gid));
        word(uint32_t(c->uid));
        word(uint32_t(c->fid));
        str(c->tid);
        str(c->name);
        str(c->hnm);
        word(uint32_t(c->pid));
        word(uint32_t(c->cid));
    }
};

// The 8192-byte buffer holds the largest message here: the 4000-byte text plus two contexts, or
// 100 list entries of at most 12 padded bytes each. The caller frees the result with free, and
// *length receives the byte count.
char* peerWrite(const PeerMsg* m, uint32_t* length) {
    Out o = {static_cast<char*>(calloc(1, 8192)), 0};
    // peerRead rejects any buffer whose first word is not this same value.
    o.word(520);
    o.str(m->mid);
    o.cntx(m->src);
    o.cntx(m->match);
    o.word(uint32_t(m->length));
    o.word(uint32_t(m->dtype));
    // dtype selects the payload; any other value, such as the ping's 0, writes nothing between
    // dtype and seq.
    switch (m->dtype) {
    case 4: o.cntx(static_cast<const PeerCntx*>(m->data)); break;
    case 6:
        o.str(static_cast<const char*>(m->data));
        o.cntx(m->own);
        o.cntx(m->pat);
        break;
    case 7: o.str(static_cast<const char*>(m->data)); break;
    case 15: {
        char** list = static_cast<char**>(m->data);
        // The count comes from scanning to the nullptr terminator and goes on the wire ahead of
        // the strings.
        uint32_t count = 0;
        while (list[count] != nullptr) count++;
        o.word(count);
        for (uint32_t i = 0; i < count; i++) o.str(list[i]);
        break;
    }
    default: break;
    }
    o.word(uint32_t(m->seq));
    *length = o.n;
    return o.p;
}

// Reads from p up to len, with n as the cursor. Every advance is first checked against len - n, so
// n never passes len and the subtraction cannot wrap.
struct In {
    const char* p;
    uint32_t n, len;
    bool word(uint32_t* v) {
        if (len - n < 4) return false;
        memcpy(v, p + n, 4);
        *v = __builtin_bswap32(*v);
        n += 4;
        return true;
    }
    // Returns nullptr when the prefix runs past the end or the padded span holds no NUL. strdup
    // copies up to the first NUL, and the cursor then skips the whole padded length.
    char* str() {
        uint32_t l;
        if (!word(&l) || l > len - n || memchr(p + n, 0, l) == nullptr) return nullptr;
        char* s = strdup(p + n);
        n += l;
        return s;
    }
    // The host name goes into the fixed hnm through snprintf, which truncates it to 255
    // characters. The temporary copy is freed, and a missing host leaves hnm zeroed by calloc.
    PeerCntx* cntx() {
        PeerCntx* c = static_cast<PeerCntx*>(calloc(1, sizeof(PeerCntx)));
        uint32_t w = 0;
        word(&w), c->gid = int32_t(w);
        word(&w), c->uid = int32_t(w);
        word(&w), c->fid = int32_t(w);
        c->tid = str();
        c->name = str();
        char* host = str();
        if (host != nullptr) {
            snprintf(c->hnm, sizeof c->hnm, "%s", host);
            free(host);
        }
        word(&w), c->pid = int32_t(w);
        word(&w), c->cid = int32_t(w);
        return c;
    }
};

// Accepts null, so the absent own and pat of non-dispatch messages free quietly.
void peerFreeCntx(PeerCntx* c) {
    if (c == nullptr) return;
    free(c->tid);
    free(c->name);
    free(c);
}

// Returns nullptr only when the leading word is missing or wrong. Otherwise it returns a
// calloc-zeroed message, which the caller releases with peerFree.
PeerMsg* peerRead(const char* bytes, uint32_t length) {
    In in = {bytes, 0, length};
    uint32_t w = 0;
    if (!in.word(&w) || w != 520) return nullptr;
    PeerMsg* m = static_cast<PeerMsg*>(calloc(1, sizeof(PeerMsg)));
    m->mid = in.str();
    m->src = in.cntx();
    m->match = in.cntx();
    in.word(&w), m->length = int32_t(w);
    in.word(&w), m->dtype = int32_t(w);
    switch (m->dtype) {
    case 4: m->data = in.cntx(); break;
    case 6:
        m->data = in.str();
        m->own = in.cntx();
        m->pat = in.cntx();
        break;
    case 7: m->data = in.str(); break;
    case 15: {
        in.word(&w);
        // w + 1 slots leave the last one nullptr, which is the terminator peerFree scans for.
        char** list = static_cast<char**>(calloc(w + 1, sizeof(char*)));
        for (uint32_t i = 0; i < w; i++) list[i] = in.str();
        m->data = list;
        break;
    }
    default: break;
    }
    in.word(&w), m->seq = int32_t(w);
    return m;
}

// Frees by dtype, so it must match the layouts peerRead and peerMsg build. A list is freed up to
// its first nullptr entry.
void peerFree(PeerMsg* m) {
    free(m->mid);
    peerFreeCntx(m->src);
    peerFreeCntx(m->match);
    if (m->dtype == 4) peerFreeCntx(static_cast<PeerCntx*>(m->data));
    if (m->dtype == 6 || m->dtype == 7) free(m->data);
    if (m->dtype == 15) {
        char** list = static_cast<char**>(m->data);
        for (char** e = list; *e != nullptr; e++) free(*e);
        free(list);
    }
    peerFreeCntx(m->own);
    peerFreeCntx(m->pat);
    free(m);
}

/*
 * ----------------------------------------------------------------------
 * The five messages, in both forms
 * ----------------------------------------------------------------------
 */

enum { PING, CNTX, DSPTCH, TEXT, LIST, KINDS };

// Uses the same field values as peerCntx, so both encoders write contexts with the same content.
vipcCntx* ourCntx(const char* tid) {
    return vitcCntxCreate(100, 200, 3, tid, "instance", "workstation", 4321, 4);
}

PeerCntx* peerCntx(const char* tid) {
    PeerCntx* c = static_cast<PeerCntx*>(calloc(1, sizeof(PeerCntx)));
    *c = {100, 200, 3, strdup(tid), strdup("instance"), {}, 4321, 4};
    strcpy(c->hnm, "workstation");
    return c;
}

// 3999 characters plus the NUL make 4000 bytes, already a multiple of 4, so no padding is added.
std::string longText() {
    return std::string(3999, 't');
}

// The dtype codes match peerMsg: 4, 6, 7 and 15. PING leaves dtype 0 and data 0, so only the
// header, the two contexts and seq are encoded.
vipcMsg* ourMsg(int kind) {
    qxWord data = 0;
    int dtype = 0;
    switch (kind) {
    case CNTX: dtype = 4, data = reinterpret_cast<qxWord>(ourCntx("target")); break;
    case DSPTCH:
        dtype = 6;
        data = reinterpret_cast<qxWord>(
            vipcDsptchCreate("Ping", ourCntx("own"), ourCntx("source"), nullptr));
        break;
    case TEXT: dtype = 7, data = reinterpret_cast<qxWord>(qxStrOldCopy(longText().c_str())); break;
    case LIST: {
        // Asks for one more slot than the 100 entries filled.
        char** list = vipcStrArrayMalloc(101);
        for (int i = 0; i < 100; i++) list[i] = qxStrOldCopy(("entry" + std::to_string(i)).c_str());
        dtype = 15, data = reinterpret_cast<qxWord>(list);
        break;
    }
    default: break;
    }
    return vitcMsgCreate("Ping", ourCntx("sender"), ourCntx("*"), 0, dtype, data);
}

// Mirrors ourMsg. A dispatch entry is the string "Ping" with own and source contexts, the same
// arguments given to vipcDsptchCreate.
PeerMsg* peerMsg(int kind) {
    PeerMsg* m = static_cast<PeerMsg*>(calloc(1, sizeof(PeerMsg)));
    m->mid = strdup("Ping");
    m->src = peerCntx("sender");
    m->match = peerCntx("*");
    switch (kind) {
    case CNTX: m->dtype = 4, m->data = peerCntx("target"); break;
    case DSPTCH:
        m->dtype = 6, m->data = strdup("Ping");
        m->own = peerCntx("own");
        m->pat = peerCntx("source");
        break;
    case TEXT: m->dtype = 7, m->data = strdup(longText().c_str()); break;
    case LIST: {
        char** list = static_cast<char**>(calloc(101, sizeof(char*)));
        for (int i = 0; i < 100; i++) list[i] = strdup(("entry" + std::to_string(i)).c_str());
        m->dtype = 15, m->data = list;
        break;
    }
    default: break;
    }
    return m;
}

// The message is built once outside the loop, so each iteration times encoding plus the allocation
// and free of the output.
void writeOurs(benchmark::State& state) {
    vipcMsg* m = ourMsg(int(state.range(0)));
    for (auto _ : state) {
        uint32_t n = 0;
        char* bytes = vipcXchangeMsg(m, nullptr, &n);
        benchmark::DoNotOptimize(bytes);
        qxMemFree(bytes);
    }
    vipcMsgDestroy(m);
}

void writePeer(benchmark::State& state) {
    PeerMsg* m = peerMsg(int(state.range(0)));
    for (auto _ : state) {
        uint32_t n = 0;
        char* bytes = peerWrite(m, &n);
        benchmark::DoNotOptimize(bytes);
        free(bytes);
    }
    peerFree(m);
}

// Encodes once, then times decoding and destroying the result; readPeer does the same with
// peerRead and peerFree.
void readOurs(benchmark::State& state) {
    vipcMsg* m = ourMsg(int(state.range(0)));
    uint32_t n = 0;
    char* bytes = vipcXchangeMsg(m, nullptr, &n);
    for (auto _ : state) {
        vipcMsg* back = vipcXtractMsg(bytes, nullptr, n);
        benchmark::DoNotOptimize(back);
        vipcMsgDestroy(back);
    }
    qxMemFree(bytes);
    vipcMsgDestroy(m);
}

void readPeer(benchmark::State& state) {
    PeerMsg* m = peerMsg(int(state.range(0)));
    uint32_t n = 0;
    char* bytes = peerWrite(m, &n);
    for (auto _ : state) {
        PeerMsg* back = peerRead(bytes, n);
        benchmark::DoNotOptimize(back);
        peerFree(back);
    }
    free(bytes);
    peerFree(m);
}

// Registers four benchmarks per kind, named so that ours and peer sort side by side.
#define CODEC(name, kind)                                                                   \
    BENCHMARK(writeOurs)->Name("write " name "/ours")->Arg(kind);                           \
    BENCHMARK(writePeer)->Name("write " name "/peer")->Arg(kind);                           \
    BENCHMARK(readOurs)->Name("read " name "/ours")->Arg(kind);                             \
    BENCHMARK(readPeer)->Name("read " name "/peer")->Arg(kind)

CODEC("ping", PING);
CODEC("context message", CNTX);
CODEC("dispatch entry", DSPTCH);
CODEC("4000-byte text", TEXT);
CODEC("100-entry list", LIST);

/*
 * ----------------------------------------------------------------------
 * Sockets
 * ----------------------------------------------------------------------
 */

std::string frame(size_t size) {
    // A 4-byte big-endian length followed by size bytes of 'f'. For size 16 the frame is 20 bytes,
    // and its first four bytes are 00 00 00 10.
    std::string f(size + 4, 'f');
    uint32_t net = htonl(uint32_t(size));
    memcpy(f.data(), &net, 4);
    return f;
}

// Loops because recv may return fewer bytes than asked. Returns false on end of stream (0) or on
// an error.
bool readAll(int fd, void* into, size_t n) {
    char* p = static_cast<char*>(into);
    while (n > 0) {
        ssize_t got = recv(fd, p, n, 0);
        if (got <= 0) return false;
        p += got;
        n -= size_t(got);
    }
    return true;
}

bool sendAll(int fd, const void* from, size_t n) {
    const char* p = static_cast<const char*>(from);
    while (n > 0) {
        // With MSG_NOSIGNAL, a send to a closed peer returns an error instead of raising SIGPIPE,
        // so the loop simply returns false.
        ssize_t put = send(fd, p, n, MSG_NOSIGNAL);
        if (put <= 0) return false;
        p += put;
        n -= size_t(put);
    }
    return true;
}

// sin_port stays 0 from the zero initialiser, so the kernel picks a free loopback port, and
// getsockname reads it back.
int listenAny(int* port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in sin = {};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sin;
    bind(fd, reinterpret_cast<struct sockaddr*>(&sin), sizeof sin);
    listen(fd, 5);
    getsockname(fd, reinterpret_cast<struct sockaddr*>(&sin), &len);
    *port = ntohs(sin.sin_port);
    return fd;
}

int connectTo(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in sin = {};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(uint16_t(port));
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A socket whose connect failed is closed and replaced, and the attempt repeats every
    // millisecond until the child is listening.
    while (connect(fd, reinterpret_cast<struct sockaddr*>(&sin), sizeof sin) != 0) {
        close(fd);
        usleep(1000);
        fd = socket(AF_INET, SOCK_STREAM, 0);
    }
    return fd;
}

// The plain echo child: each framed record back as it came.
void plainEcho(int lfd) {
    // Serves a single client. The original 4-byte header is sent back unchanged ahead of the
    // payload, and frames up to 65536 bytes fit the buffer. _exit keeps the child from returning
    // into the benchmark harness.
    int fd = accept(lfd, nullptr, nullptr);
    std::vector<char> buf(1 << 16);
    uint32_t net;
    while (readAll(fd, &net, 4)) {
        uint32_t n = ntohl(net);
        if (!readAll(fd, buf.data(), n)) break;
        std::string out(reinterpret_cast<char*>(&net), 4);
        out.append(buf.data(), n);
        if (!sendAll(fd, out.data(), out.size())) break;
    }
    _exit(0);
}

// Our echo child: a channel server in the standalone loop.
void echoHandler(qxWord data) {
    // The loop passes the channel as data because the server was opened with FlgCHAN_ARG. One
    // record of up to 4096 bytes fits the static buffer, so the 3000-byte ping fits. A negative
    // read, as when the client closes, ends the child.
    vipcChan* chan = reinterpret_cast<vipcChan*>(data);
    static char buf[4096];
    int n = vipcChanRead(chan, buf, sizeof buf, FlgRECORD);
    if (n < 0) _exit(0);
    vipcChanWrite(chan, buf, n, FlgRECORD);
}

[[noreturn]] void ourEcho() {
    // The child's only way out is the _exit in echoHandler.
    for (;;) vipcEventStep(nullptr);
}

// Sorts the samples and picks by index: with 1000 samples, p50 is us[500] and p99 is us[990].
void report(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
    state.counters["max_us"] = us.back();
}

// Forks after listening so the child inherits the listening socket; the parent then drops its own
// copy.
void pingPongPeer(benchmark::State& state) {
    int port;
    int lfd = listenAny(&port);
    pid_t child = fork();
    if (child == 0) plainEcho(lfd);
    close(lfd);
    int fd = connectTo(port);
    std::string out = frame(size_t(state.range(0)));
    std::vector<char> in(out.size());
    std::vector<double> us;
    for (auto _ : state) {
        // Each round trip is timed separately so that percentiles can be reported alongside the
        // harness's own timing.
        auto t0 = std::chrono::steady_clock::now();
        sendAll(fd, out.data(), out.size());
        readAll(fd, in.data(), in.size());
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    // Closing the socket gives the child end of stream, so it exits and waitpid returns.
    close(fd);
    waitpid(child, nullptr, 0);
    report(state, us);
}

void pingPongOurs(benchmark::State& state) {
    // The server is opened before fork so the child inherits it, and the parent already knows its
    // port.
    vipcChan* server = vitcIsockOpen("echo", "*", 4, ModeSERVER, 0, 0, 0, 0, IsockSTREAM,
                                     echoHandler, 0, FlgCHAN_ARG);
    if (server == nullptr) {
        state.SkipWithError(vipcErrGetStr());
        return;
    }
    int port = ntohs(static_cast<vipcIsockAddr*>(server->endpnt->addr)->local.sin_port);
    // Flushes before fork so that buffered output is not written twice, once by each process.
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) ourEcho();
    vipcChan* chan = vitcIsockOpen("echo", "*", 5, ModeCLIENT, 0, 0, port, htonl(INADDR_LOOPBACK),
                                   IsockSTREAM, nullptr, 0, 0);
    if (chan == nullptr) {
        state.SkipWithError(vipcErrGetStr());
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return;
    }
    std::string body(size_t(state.range(0)), 'f');
    std::vector<char> in(4096);
    std::vector<double> us;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        vipcChanWrite(chan, body.data(), int(body.size()), FlgRECORD);
        vipcChanRead(chan, in.data(), int(in.size()), FlgRECORD);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    // Closing the client makes the child's read fail and the child exit; the server is closed
    // after the child has been reaped.
    vipcChanClose(chan);
    waitpid(child, nullptr, 0);
    vipcChanClose(server);
    report(state, us);
}

// Real time is used because half of each round trip happens in another process.
BENCHMARK(pingPongOurs)->Name("ping-pong 16 bytes/ours")->Arg(16)->UseRealTime();
BENCHMARK(pingPongPeer)->Name("ping-pong 16 bytes/peer")->Arg(16)->UseRealTime();
BENCHMARK(pingPongOurs)->Name("ping-pong 3000 bytes/ours")->Arg(3000)->UseRealTime();
BENCHMARK(pingPongPeer)->Name("ping-pong 3000 bytes/peer")->Arg(3000)->UseRealTime();

/*
 * 40 MB one way: records of 4000 bytes to a child that reads them all and
 * answers one byte at the end.
 */
const int kRecords = 10000, kRecord = 4000;

// Reads every record, then answers one byte.
[[noreturn]] void sinkRecords(int fd) {
    std::vector<char> buf(1 << 16);
    // 10000 records of 4004 bytes each, header included, come to 40,040,000 bytes. The sink counts
    // bytes only and ignores frame boundaries.
    size_t want = size_t(kRecords) * (kRecord + 4), got = 0;
    while (got < want) {
        ssize_t n = recv(fd, buf.data(), buf.size(), 0);
        if (n <= 0) _exit(1);
        got += size_t(n);
    }
    // The one-byte answer makes the sender's timing include delivery of all data, not just the
    // handoff to the kernel.
    sendAll(fd, "k", 1);
    _exit(0);
}

// Listening, forking and connecting happen inside the loop, so every iteration also pays for
// setup.
void streamPeer(benchmark::State& state) {
    std::string rec = frame(kRecord);
    for (auto _ : state) {
        int port;
        int lfd = listenAny(&port);
        pid_t child = fork();
        if (child == 0) sinkRecords(accept(lfd, nullptr, nullptr));
        close(lfd);
        int fd = connectTo(port);
        for (int i = 0; i < kRecords; i++) sendAll(fd, rec.data(), rec.size());
        char k;
        readAll(fd, &k, 1);
        close(fd);
        waitpid(child, nullptr, 0);
    }
}

void streamOurs(benchmark::State& state) {
    std::string body(kRecord, 'f');
    for (auto _ : state) {
        int port;
        int lfd = listenAny(&port);
        pid_t child = fork();
        if (child == 0) {
            // The sink answers the handshake with the record it got, then reads.
            int fd = accept(lfd, nullptr, nullptr);
            uint32_t net;
            readAll(fd, &net, 4);
            // The handshake size comes from the header. net stays in network order so the answer
            // can resend it unchanged.
            std::vector<char> hs(ntohl(net));
            readAll(fd, hs.data(), hs.size());
            std::string answer = std::string(reinterpret_cast<char*>(&net), 4) +
                                 std::string(hs.data(), hs.size());
            sendAll(fd, answer.data(), answer.size());
            sinkRecords(fd);
        }
        close(lfd);
        // The client channel connects to the raw sink, not to a channel server.
        vipcChan* chan = vitcIsockOpen("sink", "*", 5, ModeCLIENT, 0, 0, port,
                                       htonl(INADDR_LOOPBACK), IsockSTREAM, nullptr, 0, 0);
        if (chan == nullptr) {
            state.SkipWithError(vipcErrGetStr());
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return;
        }
        for (int i = 0; i < kRecords; i++) {
            // An event-driven sender: what the socket did not take drains
            // from the loop before more is made.
            vipcChanWrite(chan, body.data(), kRecord, FlgRECORD);
            while (vipcBufferPending(chan) > 0) vipcEventStep(nullptr);
        }
        while (vipcBufferPending(chan) > 0) vipcEventStep(nullptr);
        char k;
        // The final byte is a bare byte, not a record, so it is read directly from the channel's
        // socket.
        recv(chan->endpnt->fd, &k, 1, 0);
        vipcChanClose(chan);
        waitpid(child, nullptr, 0);
    }
}

// Fixed at three iterations because each one forks and moves 40 MB.
BENCHMARK(streamOurs)->Name("40 MB of 4000-byte records/ours")->UseRealTime()->Iterations(3);
BENCHMARK(streamPeer)->Name("40 MB of 4000-byte records/peer")->UseRealTime()->Iterations(3);

}  // namespace
