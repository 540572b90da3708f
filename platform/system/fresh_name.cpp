/*
 * Makes a suffix from the kernel's random bytes, or failing those from process id, time and a
 * counter, and recognises names built that way.
 */
#include "platform/system/fresh_name.h"

#include <sys/random.h>
#include <unistd.h>

#include <ctime>

namespace platform {

std::string FreshSuffix()
{
    static unsigned counter = 0;
    unsigned char random[kFreshLength];
    // GRND_NONBLOCK fails rather than waits while the kernel's random pool is not ready.
    if (getrandom(random, sizeof random, GRND_NONBLOCK) != ssize_t(sizeof random)) {
        // The counter sets apart calls made within one second.
        const unsigned seed = unsigned(getpid()) * 2654435761u + unsigned(std::time(nullptr)) + ++counter;
        for (std::size_t i = 0; i < kFreshLength; ++i)
            random[i] = static_cast<unsigned char>(seed >> (5 * i));
    }
    std::string suffix;
    for (unsigned char r : random)
        suffix += kFreshLetters[r % (sizeof kFreshLetters - 1)];
    return suffix;
}

bool IsFreshName(const std::string& name, const std::string& prefix)
{
    if (name.size() != prefix.size() + kFreshLength || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    // The length is already settled, so exactly six characters are checked here.
    return name.find_first_not_of(kFreshLetters, prefix.size()) == std::string::npos;
}

}  // namespace platform
