#pragma once
// The processes below this one. Once it is their reaper, whatever a child command leaves
// running (a background job, a daemon that started a session of its own) is given back to
// this process when its parent ends, rather than to init: it can then be found among this
// process's children, ended and collected.

#include <sys/types.h>

#include <chrono>

namespace doomtools::picbatch {

// Makes this process the reaper of its orphaned descendants. 0, or the system's error code.
int becomeReaperOfDescendants();
bool isReaperOfDescendants();

// Whether the child `pid` has ended (or is no child of this process), without collecting it.
bool childHasEnded(pid_t pid);

// Hangs up every process below this one, `child` among them: `child`'s process group, then
// each of this process's children as it becomes one. After `grace`, or as soon as all have
// gone, whatever runs on is killed. Every one of them is collected but `child`, which stays
// for its owner to reap (until then its process group's number cannot be reused). True when
// a process other than `child` was found running. Waits on SIGCHLD, which it blocks
// meanwhile: a process that ends wakes it.
bool endDescendants(pid_t child, std::chrono::milliseconds grace);

}  // namespace doomtools::picbatch
