#pragma once

#include <sys/types.h>

// Processor time as Linux counts it: the calling thread's, and another process's (the X server's) from /proc.
// Benchmark only; the product measures nothing of this.
namespace CpuClocks
{
// Seconds of processor time the calling thread has used.
double threadSeconds() noexcept;

// The X server that serves $DISPLAY when it is a local Xvfb, found through /proc; -1 when none is found.
pid_t findXvfbServer();

// Seconds of processor time (user and system) a process has used; a negative value when it cannot be read.
double processSeconds(pid_t pid);
} // namespace CpuClocks
