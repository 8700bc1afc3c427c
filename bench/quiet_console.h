// A benchmark that boots the world in its own process sends the boot's
// console lines nowhere and keeps the real output for its figures.
#pragma once

#include <cstdio>
#include <unistd.h>

// The stream to print the figures on; null when the console cannot be split.
inline FILE* quiet_console_keep_figures()
{
    fflush(stdout);
    const int figures_fd = dup(1);
    FILE* figures = figures_fd >= 0 ? fdopen(figures_fd, "w") : nullptr;
    if (!figures || !freopen("/dev/null", "w", stdout))
        return nullptr;
    return figures;
}
