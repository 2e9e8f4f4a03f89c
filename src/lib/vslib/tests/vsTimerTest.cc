// Sleeping and the clock: local seconds with the VS_TIMER_* switches and
// hundredths of the month, in chosen time zones.

#include "vsTimer.h"

#include "qxTestProbe.h"
#include "vsTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>

// 2024-06-03 01:00:00 UT, a Monday.
static const time_t kThirdAtOne = 1717376400;

// Runs in a child process whose TZ the test sets, and derives the expected local shift in seconds
// from it: "UTC0" gives 0, "XXX-2" gives 7200, and any other zone gives 19800 (five and a half
// hours).
QX_PROBE(vsTimerZones) {
    const char* zone = getenv("TZ");
    long shift = strcmp(zone, "UTC0") == 0 ? 0 : strcmp(zone, "XXX-2") == 0 ? 7200 : 19800;
    VS_PEQ(vs_TimerLocalSecondsAt(kThirdAtOne), kThirdAtOne + shift);
    if (shift == 0) {   // 01:00:00 on the 3rd
        // Hundredths since the month began: two whole days (2 × 8640000) plus one hour (360000)
        // make 17640000.
        VS_PEQ(vs_TimerMonthHundredthsAt(kThirdAtOne), 17640000);
    }
    if (shift == 19800) {   // 06:30 local on the 3rd
        VS_PEQ(vs_TimerMonthHundredthsAt(kThirdAtOne), 2 * 8640000L + 6 * 360000L + 30 * 6000L);
    }
    time_t now = 0;
    long local = 0;
    vsTimerLocalSeconds(&now, &local);
    VS_PEQ(local - now, shift);
    long out = -1;
    VS_PEQ(vsTimer(0, &out), vsOk);
    // The expected value is taken after the call, so the result may trail it by up to four seconds
    // but never lead it.
    VS_PCHECK(out - (time(nullptr) + shift) <= 0 && out - (time(nullptr) + shift) > -5);
    VS_PEQ(vsTimer(1, &out), vsOk);
    // Month hundredths stay below 31 days and are whole seconds, hence a multiple of 100.
    VS_PCHECK(out >= 0 && out < 31 * 8640000L && out % 100 == 0);
    out = -1;
    // Any other selector fails and leaves out untouched.
    VS_PEQ(vsTimer(2, &out), vsBadPath);
    VS_PEQ(out, -1);
    return 0;
}

TEST(vsTimer, Zones) {
    // Each zone runs in a fresh process, so each TZ is read anew.
    for (const char* zone : {"TZ=UTC0", "TZ=XXX-2", "TZ=IST-5:30"}) {
        VS_EXPECT_PROBE("vsTimerZones", {{zone}});
    }
}

QX_PROBE(vsTimerSwitches) {
    long want = atol(getenv("QX_TEST_SHIFT"));
    VS_PEQ(vs_TimerLocalSecondsAt(kThirdAtOne) - kThirdAtOne, want);
    return 0;
}

TEST(vsTimer, Switches) {
    struct Case {
        std::vector<std::string> env;
        long shift;
    } cases[] = {
        // Saturday 23:00 UT, Sunday 01:00 local: two hours ahead across the week's end.
        {{"VS_TIMER_GMDAY=6", "VS_TIMER_GMHOUR=23", "VS_TIMER_LOCALDAY=0", "VS_TIMER_LOCALHOUR=1"}, 7200},
        // Sunday 01:00 UT, Saturday 20:00 local: five hours behind.
        {{"VS_TIMER_GMDAY=0", "VS_TIMER_GMHOUR=1", "VS_TIMER_LOCALDAY=6", "VS_TIMER_LOCALHOUR=20"}, -18000},
        {{"VS_TIMER_LOCALHOUR=4"}, 3 * 3600},
        {{"VS_TIMER_LOCALHOUR=24", "VS_TIMER_GMDAY=7", "VS_TIMER_LOCALDAY=x"}, 0},   // out of range
    };
    // TZ is pinned to UTC0, so only the switches move the clock; with just VS_TIMER_LOCALHOUR=4
    // against 01:00 UT the shift is 3 hours.
    for (const Case& c : cases) {
        qxTestProbeOpts opts;
        opts.env = c.env;
        opts.env.push_back("TZ=UTC0");
        opts.env.push_back("QX_TEST_SHIFT=" + std::to_string(c.shift));
        VS_EXPECT_PROBE("vsTimerSwitches", opts);
    }
}

TEST(vsTimer, Sleep) {
    struct timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    vsSleepMs(0);
    vsSleepMs(-5);
    clock_gettime(CLOCK_MONOTONIC, &b);
    // Zero and negative sleeps must return within 5 ms, measured in nanoseconds.
    EXPECT_LT((b.tv_sec - a.tv_sec) * 1000000000L + (b.tv_nsec - a.tv_nsec), 5000000L);
    vsSleepMs(20000);   // microseconds
    clock_gettime(CLOCK_MONOTONIC, &b);
    EXPECT_GE((b.tv_sec - a.tv_sec) * 1000000000L + (b.tv_nsec - a.tv_nsec), 20000000L);
    EXPECT_EQ(vsSleepSec(0), 0u);
}
