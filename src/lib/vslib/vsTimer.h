// vsTimer.h -- sleeping and reading the clock in the forms the system
// needs: local seconds and hundredths of the month.

#pragma once

#include "vsPath.h"

#include <ctime>

void vsSleepMs(long microseconds);
unsigned vsSleepSec(unsigned seconds);
int vsTimer(int mode, long* out);
void vsTimerLocalSeconds(time_t* now, long* out);
int vsTimerMonthHundredths(time_t* now, long* out);

// The computations of vsTimerLocalSeconds and vsTimerMonthHundredths for
// a given time (the clock left out, for the tests).
long vs_TimerLocalSecondsAt(time_t t);
long vs_TimerMonthHundredthsAt(time_t t);
