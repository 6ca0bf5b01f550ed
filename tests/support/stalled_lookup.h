// SPDX-License-Identifier: GPL-3.0-or-later
// A name lookup that stalls, with no traffic at all: the test programs'
// getaddrinfo, which libcurl's resolver thread calls, blocks for the host
// name below while a StalledLookup lives and fails at once otherwise; every
// other name resolves as usual.
#pragma once

extern const char* const stalledLookupHost;

class StalledLookup
{
public:
    StalledLookup();
    // Ends the lookups still blocked, which then fail.
    ~StalledLookup();
    StalledLookup(const StalledLookup&) = delete;
    StalledLookup& operator=(const StalledLookup&) = delete;

    // Lookups of the host begun since this object was made.
    int started() const;
};
