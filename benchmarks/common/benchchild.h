#pragma once

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

// Runs one case of a benchmark in a process of its own, so that its peak
// resident set and its allocator's caches are its own; returns whether the
// case ended with status 0.
template<typename Case> bool runInChild(const Case& work)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const int result = work();
        std::fflush(stdout);
        _exit(result);
    }
    int status = 1;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
