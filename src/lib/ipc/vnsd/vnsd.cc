// vnsd.cc -- the name server: accepts the tools' streams and reads what
// they send, which vnsdServe.cc handles.
//
//   vnsd [-f]      -f: stay in the foreground
//
// Every tool's stream is read only as the loop finds it ready and never
// waited on: a record is gathered as it arrives, and a tool that stops
// half-way through one is dropped at its time-out while the others are
// served.  Only this host, or the hosts VIPC_HOSTS lists, may connect;
// while only this host may, the port is open on loopback alone.  A tool
// that stops reading is dropped once VIPC_QUEUE_MAX bytes wait for it.
//
// Environment: VNSD_DFMLIO (port), VNSD_HOSTNAME, VNSD_PIDFILE, VNSD_LOG,
// VNSD_IDLE_SECS (exit after that many seconds without a tool), VIPC_HOSTS,
// VIPC_QUEUE_MAX.

#include "vipcEvent.h"
#include "vipcIsock.h"
#include "vipcMsg.h"
#include "vipcName.h"
#include "vitc.h"
#include "vnsdServe.h"

#include "qxErrReport.h"
#include "qxUsage.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

int idleSecsV;

// The input handler of every tool's stream.
void onTool(qxWord word) {
    vipcChan* chan = reinterpret_cast<vipcChan*>(word);
    vnsdTool* t = vnsdToolOf(chan);
    if (t == nullptr) t = vnsdToolAdd(chan);
    vipcErrClear(0);
    int more;
    vipcMsg* m = vitcDsptch_Receive(chan, &more);
    if (m == nullptr) {
        bool closed = vipcErrPending(VIPC_PEER_CLOSED);
        if (closed) vnsdLog("stream closed: %s", vipcErrGetStr());
        vipcErrClear(0);
        if (closed) {
            if (vnsdToolOf(chan) != nullptr) vnsdToolDrop(t);
            vipcChanClose(chan);
        }
    } else {
        vnsdTake(t, m);
        vipcErrClear(0);
    }
    vnsdServeDeferred();
    vnsdDropOverflowed();
}

void onIdleTimer(qxWord) {
    vnsdServeDeferred();
    vnsdDropOverflowed();
    if (idleSecsV > 0 && vnsdToolsV.empty() && time(nullptr) - vnsdLastToolV >= idleSecsV) {
        vnsdLog("idle, exiting");
        exit(0);
    }
    vipcTimerAdd(1, 0, onIdleTimer, 0);
}

// Refused connections, in the log: a host's first, then its count at
// most once a minute, with the time of its report before.
void onRefused(const char* peer, long count, long last) {
    vnsdLog("%s", vnsdRefusedLine(peer, count, last).c_str());
}

// A failure of the accepting function (1105 when descriptors have run out).
int onReport(qxErr* error) {
    vnsdLog("%s", qxErrString(error, qxErrCtxLogFile));
    return 1;
}

/*
 * listenAddress --
 *     The address to listen on: loopback while only this host may connect
 *     (VIPC_HOSTS unset, or naming addresses of this host only), so that
 *     no other host reaches the port at all; every address when VIPC_HOSTS
 *     lets others in.
 */
uint32_t listenAddress() {
    const char* hosts = getenv("VIPC_HOSTS");
    if (hosts == nullptr) return htonl(INADDR_LOOPBACK);
    std::istringstream words(hosts);
    std::string word;
    while (words >> word) {
        if (word == "+") return 0;
        const uint32_t* addr = vipcIsockHnmToInet(word.c_str());
        if (addr == nullptr || !vipcIsockIsLocal(*addr)) {
            vipcErrClear(0);
            return 0;
        }
    }
    return htonl(INADDR_LOOPBACK);
}


const qxUsageOption vnsdOptions[] = {
    {"-f", "stays in the foreground"},
    {nullptr, nullptr},
};
const qxUsage vnsdUsage = {"vnsd", "[-f]", vnsdOptions, nullptr};

}   // namespace

int main(int argc, char** argv) {
    qxUsageCheck(&vnsdUsage, argc, argv, qxUsageClosed, 2);
    if (argc > 2 || (argc == 2 && strcmp(argv[1], "-f") != 0)) qxUsageRefuse(&vnsdUsage, nullptr, 2);
    bool foreground = argc == 2;
    vipcVnsdProcess = 1;
    vipcIsockRefusedFn = onRefused;
    vipcIsockReportFn = onReport;
    vitcInit();
    vitcCntxSetTid(vitcCntxInt, "Vnsd");
    const char* logName = getenv("VNSD_LOG");
    if (logName != nullptr && *logName) vnsdLogV = fopen(logName, "a");
    int port = vipcIsockPortNum("vnsd", "tcp", 58927);
    uint32_t at = listenAddress();
    vipcChan* listener = vitcIsockOpen("Vnsd", "vitcNameDFLT", CidMSG, ModeSERVER, port, at, 0, 0,
                                       IsockSTREAM, onTool, 0, FlgCHAN_ARG);
    if (listener == nullptr) {
        fprintf(stderr, "vnsd: cannot listen on port %d: %s\n", port, vipcErrGetStr());
        return 1;
    }
    vnsdLog("listening on port %d (%s)", port, at != 0 ? "loopback only" : "every address");
    if (!foreground) {
        fflush(nullptr);
        pid_t pid = fork();
        if (pid < 0) return 1;
        if (pid > 0) _exit(0);
        setsid();
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            if (null > 2) close(null);
        }
    }
    const char* pidName = getenv("VNSD_PIDFILE");
    if (pidName != nullptr && *pidName) {
        FILE* f = fopen(pidName, "w");
        if (f != nullptr) {
            fprintf(f, "%d\n", int(getpid()));
            fclose(f);
        }
    }
    const char* idle = getenv("VNSD_IDLE_SECS");
    idleSecsV = idle != nullptr ? atoi(idle) : 0;
    vnsdLastToolV = time(nullptr);
    vipcTimerAdd(1, 0, onIdleTimer, 0);
    vipcEventLoop();
    return 0;
}
