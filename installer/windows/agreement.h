// The end-user agreement shown before anything is installed: ASCII with CR LF line ends, embedded at
// build time from agreement.txt.
#pragma once

#include <cstdint>

extern const char kAgreementText[];
extern const uint64_t kAgreementTextLength;
