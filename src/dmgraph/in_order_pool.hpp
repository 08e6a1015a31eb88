#pragma once
// Work on items spread over threads, its results taken up in the items' order: a batch's
// output and messages come out as one thread would give them, whatever thread finished first.

#include <cstddef>
#include <functional>

namespace doomtools::dmgraph {

// The threads a run uses when not told: one per processor the system reports, at least one.
unsigned defaultThreadCount();

// Runs work(0) ... work(count - 1) on `threads` threads, and finish(i) on the calling thread
// in the order of i, each once work(i) is done. No more than `window` items are begun and not
// yet finished, so that what work leaves for finish stays bounded however long the list:
// work(i) may keep its result in slot i % window. With one thread all of it runs on the
// calling thread, work(i) then finish(i). `work` must not throw; when finish throws, no new
// work begins, the threads end after the item in hand, and the exception goes on.
void runInOrder(std::size_t count, unsigned threads, std::size_t window,
                const std::function<void(std::size_t)>& work,
                const std::function<void(std::size_t)>& finish);

}  // namespace doomtools::dmgraph
