// vipcHost.cc -- host names of contexts turned into Internet addresses for
// comparison, without letting a peer's message hold a tool up on the
// resolver.
//
// Every message a tool receives carries a host name, and matching it
// against the dispatcher's entries compares hosts by address.  A resolver
// that does not answer (no network, a dead name server) would hold the tool
// for seconds per message, and a peer chooses the names.  So: a text that
// cannot be a host name is never looked up; answers, failures included,
// are kept for vipcHostKeepMs; a look-up runs on a helper thread and is
// waited for at most vipcHostWaitMs; once a wait has run out, new names are
// looked up in the background without waiting until the resolver answers
// in time again; and at most hostRunningMax look-ups run at once.  An
// answer that comes late is kept for the next comparison.

#include "vipcHost.h"

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <netdb.h>
#include <string>
#include <system_error>
#include <thread>

namespace {

using hostClock = std::chrono::steady_clock;

enum hostState { HostPENDING, HostFOUND, HostMISSING };

struct hostAnswer {
    hostState state;
    uint32_t addr;                 // network order, when found
    hostClock::time_point until;   // kept until then (not while pending)
    bool waitedOut;                // a wait for it ran out: nobody waits again
};

// Shared with the helper threads, which may outlive main: made once and
// never destroyed, so that a late answer finds it whole.
struct hostTable {
    std::mutex lock;
    std::condition_variable answered;
    std::map<std::string, hostAnswer> answers;
    int running = 0;                   // look-ups of this generation under way
    int threads = 0;                   // helper threads not ended, of any generation
    unsigned generation = 0;           // bumped by vipcHostForget
    hostClock::time_point stalledUntil;   // waits skipped until then
};

constexpr size_t hostKeptMax = 64;
constexpr int hostRunningMax = 4;

hostTable& table() {
    static hostTable* t = new hostTable;
    return *t;
}

/*
 * hostResolve --
 *     The default resolver: the first IPv4 address getaddrinfo gives.
 */
int hostResolve(const char* host, uint32_t* addr) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    int rc = getaddrinfo(host, nullptr, &hints, &found);
    if (rc != 0 || found == nullptr) {
        if (found != nullptr) freeaddrinfo(found);
        return rc != 0 ? rc : -1;
    }
    *addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return 0;
}

/*
 * hostMakeRoom --
 *     Drops answers whose time is over and, when the table is still full,
 *     the one that would end first; look-ups under way stay.  Lock held.
 */
void hostMakeRoom(hostTable& t, hostClock::time_point now) {
    std::erase_if(t.answers, [now](const auto& kv) {
        return kv.second.state != HostPENDING && kv.second.until <= now;
    });
    while (t.answers.size() >= hostKeptMax) {
        auto first = t.answers.end();
        for (auto it = t.answers.begin(); it != t.answers.end(); ++it) {
            if (it->second.state == HostPENDING) continue;
            if (first == t.answers.end() || it->second.until < first->second.until) first = it;
        }
        if (first == t.answers.end()) return;   // all pending: bounded by hostRunningMax
        t.answers.erase(first);
    }
}

/*
 * hostLookUp --
 *     The body of a helper thread: asks the resolver and keeps its answer,
 *     unless the table was emptied meanwhile.
 * Side effects:
 *     Wakes every waiter; an answer within the wait ends a stall.
 */
void hostLookUp(std::string name, vipcHostResolveProc resolve, unsigned generation,
                int waitMs, int keepMs) {
    auto start = hostClock::now();
    uint32_t addr = 0;
    int rc = resolve(name.c_str(), &addr);
    auto now = hostClock::now();
    hostTable& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    if (generation == t.generation) t.running--;
    auto it = t.answers.find(name);
    if (generation == t.generation && it != t.answers.end() &&
        it->second.state == HostPENDING) {
        it->second.state = rc == 0 ? HostFOUND : HostMISSING;
        it->second.addr = addr;
        it->second.until = now + std::chrono::milliseconds(keepMs);
    }
    if (now - start < std::chrono::milliseconds(waitMs)) t.stalledUntil = {};
    t.threads--;
    t.answered.notify_all();
}

}  // namespace

vipcHostResolveProc vipcHostResolveP = hostResolve;
int vipcHostWaitMs = 1000;
int vipcHostKeepMs = 30000;

/*
 * vipcHostNameValid --
 *     Whether a text can be a host name: labels of letters, digits, "-"
 *     and "_" of 1 to 63 characters, not beginning or ending with "-",
 *     joined by dots, 253 characters at most (one dot more at the end),
 *     the last label not all digits (that is a number, not a name).
 * Results:
 *     1 when it can, else 0.
 */
int vipcHostNameValid(const char* host) {
    if (host == nullptr) return 0;
    size_t n = strlen(host);
    if (n > 0 && host[n - 1] == '.') n--;
    if (n == 0 || n > 253) return 0;
    size_t label = 0;
    bool digits = true;
    for (size_t i = 0; i < n; i++) {
        char c = host[i];
        if (c == '.') {
            if (label == 0 || host[i - 1] == '-') return 0;
            label = 0;
            digits = true;
            continue;
        }
        bool digit = c >= '0' && c <= '9';
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!digit && !letter && c != '-' && c != '_') return 0;
        if (label == 0 && c == '-') return 0;
        if (++label > 63) return 0;
        if (!digit) digits = false;
    }
    return label > 0 && host[n - 1] != '-' && !digits;
}

/*
 * vipcHostAddr --
 *     The Internet address of a host name or dotted number, for comparing
 *     hosts.
 * Results:
 *     1 and *addr (network order); 0 when the name is not a host name,
 *     does not resolve, or its look-up has not answered within the wait.
 * Side effects:
 *     May start a look-up on a helper thread; keeps its answer.
 */
int vipcHostAddr(const char* host,   // name or dotted number
                 uint32_t* addr)     // set to the address on success
{
    in_addr dotted;
    if (host != nullptr && inet_aton(host, &dotted) != 0) {
        *addr = dotted.s_addr;
        return 1;
    }
    if (!vipcHostNameValid(host)) return 0;
    hostTable& t = table();
    std::unique_lock<std::mutex> hold(t.lock);
    auto now = hostClock::now();
    std::string name(host);
    auto it = t.answers.find(name);
    if (it != t.answers.end() && it->second.state != HostPENDING && it->second.until <= now) {
        t.answers.erase(it);
        it = t.answers.end();
    }
    if (it == t.answers.end()) {
        if (t.running >= hostRunningMax) return 0;
        hostMakeRoom(t, now);
        hostAnswer pending{HostPENDING, 0, {}, false};
        it = t.answers.emplace(name, pending).first;
        try {
            std::thread(hostLookUp, name, vipcHostResolveP, t.generation, vipcHostWaitMs,
                        vipcHostKeepMs)
                .detach();
        } catch (const std::system_error&) {
            t.answers.erase(it);
            return 0;
        }
        t.running++;
        t.threads++;
        if (now < t.stalledUntil) {
            it->second.waitedOut = true;
            return 0;
        }
    }
    if (it->second.state == HostPENDING) {
        if (it->second.waitedOut) return 0;
        auto deadline = now + std::chrono::milliseconds(vipcHostWaitMs);
        unsigned generation = t.generation;
        bool done = t.answered.wait_until(hold, deadline, [&] {
            it = t.answers.find(name);
            return generation != t.generation || it == t.answers.end() ||
                   it->second.state != HostPENDING;
        });
        if (!done) {
            it->second.waitedOut = true;
            t.stalledUntil = hostClock::now() + std::chrono::milliseconds(vipcHostKeepMs);
            return 0;
        }
        if (it == t.answers.end() || generation != t.generation) return 0;
    }
    if (it->second.state != HostFOUND) return 0;
    *addr = it->second.addr;
    return 1;
}

/*
 * vipcHostKnown --
 *     What is kept for a name, without looking it up.
 * Results:
 *     1 an address (or a dotted number), 0 a failure (or not a host
 *     name), -1 nothing yet (never asked, under way, or its time is over).
 */
int vipcHostKnown(const char* host) {
    in_addr dotted;
    if (host != nullptr && inet_aton(host, &dotted) != 0) return 1;
    if (!vipcHostNameValid(host)) return 0;
    hostTable& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    auto it = t.answers.find(host);
    if (it == t.answers.end() || it->second.state == HostPENDING ||
        it->second.until <= hostClock::now()) {
        return -1;
    }
    return it->second.state == HostFOUND ? 1 : 0;
}

/*
 * vipcHostForget --
 *     Drops every kept answer and ends a stall; look-ups under way finish
 *     but their answers are not kept, and they no longer count against
 *     the look-ups that may run at once.
 */
void vipcHostForget() {
    hostTable& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    t.answers.clear();
    t.generation++;
    t.running = 0;
    t.stalledUntil = {};
    t.answered.notify_all();
}

/*
 * vipcHostWaitIdle --
 *     Waits until no look-up runs on a helper thread, for at most ms
 *     milliseconds.
 * Results:
 *     1 when none runs, else 0.
 */
int vipcHostWaitIdle(int ms) {
    hostTable& t = table();
    std::unique_lock<std::mutex> hold(t.lock);
    return t.answered.wait_for(hold, std::chrono::milliseconds(ms), [&] { return t.threads == 0; })
               ? 1
               : 0;
}
