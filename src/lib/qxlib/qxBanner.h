// qxBanner.h -- the banner line of the suite's tools: the tool's name and
// version, then the suite's name, version and build date.

#pragma once

// Size of every banner buffer; longer tool names and versions are cut.
#define QX_BANNER_SIZE 256

void qxBanner(const char* tool, const char* version);
char* qxBannerStr(char* buffer, const char* tool, const char* version);
char* qxBannerStrZB(char* buffer);
