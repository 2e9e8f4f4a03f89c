// vsTimer.cc -- sleeping and reading the clock in the forms the system
// needs: local seconds and hundredths of the month.

#include "vsTimer.h"

#include <cstdlib>
#include <sys/select.h>
#include <unistd.h>

/*
 * vsSleepMs --
 *     Waits n microseconds (despite the name); n of 0 or less returns at
 *     once, and a signal ends the wait early.
 */
void vsSleepMs(long n)   // microseconds
{
    if (n <= 0) return;
    struct timeval tv;
    tv.tv_sec = n / 1000000;
    tv.tv_usec = n % 1000000;
    select(0, nullptr, nullptr, nullptr, &tv);
}

/*
 * vsSleepSec --
 *     Results: as sleep (n): the seconds left when a signal ended the wait.
 */
unsigned vsSleepSec(unsigned n) {
    return sleep(n);
}

// field, or the value of the environment variable when it is set to a
// whole number from 0 to max.
static int overridden(const char* variable, int field, int max) {
    const char* text = getenv(variable);
    if (text == nullptr || *text == '\0') return field;
    char* end;
    long v = strtol(text, &end, 10);
    return *end == '\0' && v >= 0 && v <= max ? int(v) : field;
}

/*
 * vs_TimerLocalSecondsAt --
 *     The time t shifted by the difference between local time and
 *     Universal Time, from the weekdays and hours (and minutes, for zones
 *     half an hour off) of both.  The weekdays and hours may be replaced
 *     by "VS_TIMER_GMDAY" (0 to 6), "VS_TIMER_GMHOUR" (0 to 23),
 *     "VS_TIMER_LOCALDAY" and "VS_TIMER_LOCALHOUR".
 * Results:
 *     The local time in seconds since 1970, as if it were Universal Time.
 */
long vs_TimerLocalSecondsAt(time_t t) {
    struct tm gm, local;
    gmtime_r(&t, &gm);
    tzset();
    localtime_r(&t, &local);
    long gmDay = overridden("VS_TIMER_GMDAY", gm.tm_wday, 6);
    long gmHour = overridden("VS_TIMER_GMHOUR", gm.tm_hour, 23);
    long localDay = overridden("VS_TIMER_LOCALDAY", local.tm_wday, 6);
    long localHour = overridden("VS_TIMER_LOCALHOUR", local.tm_hour, 23);
    // Across the week's end (Saturday to Sunday) the Sunday is day 7.
    long g = gmDay == 0 && localDay == 6 ? 7 : gmDay;
    long l = localDay == 0 && gmDay == 6 ? 7 : localDay;
    long gmMinutes = (g * 24 + gmHour) * 60 + gm.tm_min;
    long localMinutes = (l * 24 + localHour) * 60 + local.tm_min;
    return long(t) - (gmMinutes - localMinutes) * 60;
}

/*
 * vsTimerLocalSeconds --
 *     Reads the clock: the current time, and the local time in seconds
 *     (vs_TimerLocalSecondsAt).
 * Side effects:
 *     Writes each out argument that is not null.
 */
void vsTimerLocalSeconds(time_t* now,   // out: the current time, or null
                         long* out)     // out: the local time in seconds, or null
{
    time_t t = time(nullptr);
    if (now != nullptr) *now = t;
    if (out != nullptr) *out = vs_TimerLocalSecondsAt(t);
}

/*
 * vs_TimerMonthHundredthsAt --
 *     Results: the hundredths of seconds from the start of the month of
 *     time t in local time to t (the hundredths within the second are 0).
 */
long vs_TimerMonthHundredthsAt(time_t t) {
    struct tm local;
    tzset();
    localtime_r(&t, &local);
    return (local.tm_mday - 1) * 8640000L + local.tm_hour * 360000L + local.tm_min * 6000L +
           local.tm_sec * 100L;
}

/*
 * vsTimerMonthHundredths --
 *     Reads the clock and gives the hundredths of seconds since the start
 *     of the current month in local time.
 * Results:
 *     vsOk.
 * Side effects:
 *     Writes each out argument that is not null.
 */
int vsTimerMonthHundredths(time_t* now,   // out: the current time, or null
                           long* out)     // out: hundredths since the month began, or null
{
    time_t t = time(nullptr);
    if (now != nullptr) *now = t;
    if (out != nullptr) *out = vs_TimerMonthHundredthsAt(t);
    return vsOk;
}

/*
 * vsTimer --
 *     Reads the clock: mode 0 gives the local time in seconds, mode 1 the
 *     hundredths of seconds since the start of the month.
 * Results:
 *     vsOk, or vsBadPath for another mode or a null out.
 * Side effects:
 *     Writes out on success.
 */
int vsTimer(int mode,    // 0 or 1
            long* out)   // out: the value
{
    if (out == nullptr) return vsBadPath;
    if (mode == 0) {
        vsTimerLocalSeconds(nullptr, out);
        return vsOk;
    }
    if (mode == 1) return vsTimerMonthHundredths(nullptr, out);
    return vsBadPath;
}
