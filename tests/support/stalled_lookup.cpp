// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/stalled_lookup.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include <dlfcn.h>
#include <netdb.h>

const char* const stalledLookupHost = "lookup-stalls.invalid";

namespace {

struct StallState
{
    std::mutex mutex;
    std::condition_variable released;
    bool stalling = false;
    // Counts the releases, so that a lookup left over from one never waits
    // for the next.
    unsigned long releases = 0;
    int started = 0;
};

// Never destroyed: a resolver thread that the library left behind may still
// be waiting here when the program ends.
StallState& stallState()
{
    static StallState* state = new StallState;
    return *state;
}

typedef int (*LookupFunction)(const char*, const char*, const addrinfo*, addrinfo**);

} // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    if (node != nullptr && std::strcmp(node, stalledLookupHost) == 0) {
        StallState& state = stallState();
        std::unique_lock<std::mutex> lock(state.mutex);
        if (state.stalling) {
            ++state.started;
            const unsigned long release = state.releases;
            state.released.wait_for(lock, std::chrono::seconds(120),
                                    [&state, release] { return state.releases != release; });
        }
        return EAI_AGAIN;
    }
    static const LookupFunction real = reinterpret_cast<LookupFunction>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return real != nullptr ? real(node, service, hints, result) : EAI_FAIL;
}

StalledLookup::StalledLookup()
{
    std::lock_guard<std::mutex> lock(stallState().mutex);
    stallState().stalling = true;
    stallState().started = 0;
}

StalledLookup::~StalledLookup()
{
    {
        std::lock_guard<std::mutex> lock(stallState().mutex);
        stallState().stalling = false;
        ++stallState().releases;
    }
    stallState().released.notify_all();
}

int StalledLookup::started() const
{
    std::lock_guard<std::mutex> lock(stallState().mutex);
    return stallState().started;
}
