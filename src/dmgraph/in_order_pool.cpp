/*
 * Hands item numbers to worker threads from one shared counter, while the calling thread takes the
 * results up in order. The mutex guards the counters, the slot flags and the stop flag; work and
 * finish themselves run outside it. Workers wait for room in the window and the caller for the
 * flag of the next item's slot, each side on a condition variable of its own.
 */
#include "dmgraph/in_order_pool.hpp"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace doomtools::dmgraph {

unsigned defaultThreadCount() {
    const unsigned processors = std::thread::hardware_concurrency();
    return processors == 0 ? 1 : processors;
}

void runInOrder(std::size_t count, unsigned threads, std::size_t window,
                const std::function<void(std::size_t)>& work,
                const std::function<void(std::size_t)>& finish) {
    if (window == 0) window = 1;
    if (threads <= 1 || count <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            work(i);
            finish(i);
        }
        return;
    }

    std::mutex mutex;
    // Apart, so that an item done wakes the calling thread alone, and a slot freed one worker.
    std::condition_variable slotFreed;
    std::condition_variable itemDone;
    std::size_t begun = 0;                  // items whose work has been taken by a thread
    std::size_t finished = 0;               // items whose finish has run
    std::vector<bool> done(window, false);  // by slot: work over, finish not yet run
    bool stopping = false;

    auto worker = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            slotFreed.wait(lock,
                           [&] { return stopping || begun == count || begun < finished + window; });
            if (stopping || begun == count) return;
            const std::size_t item = begun++;
            lock.unlock();
            work(item);
            lock.lock();
            // The slot is free by now: with a window of 4, item 6 begins once `finished` is 3 or
            // more, so item 2 has left slot 2.
            done[item % window] = true;
            itemDone.notify_one();
        }
    };

    std::vector<std::jthread> pool;
    const std::size_t started = std::min<std::size_t>(threads, count);
    auto stop = [&] {
        {
            // The lock must end before the join below, or the workers could not take it to see the
            // flag.
            std::lock_guard lock(mutex);
            stopping = true;
        }
        slotFreed.notify_all();
        pool.clear();  // joins
    };
    try {
        for (std::size_t i = 0; i < started; ++i) pool.emplace_back(worker);
        for (std::size_t item = 0; item < count; ++item) {
            {
                std::unique_lock lock(mutex);
                itemDone.wait(lock, [&] { return bool(done[item % window]); });
                done[item % window] = false;
            }
            finish(item);
            {
                std::lock_guard lock(mutex);
                // Raised after finish returns, so that no worker reuses the slot while its result
                // is still being taken up.
                finished = item + 1;
            }
            slotFreed.notify_one();
        }
    } catch (...) {
        stop();
        throw;
    }
    stop();
}

}  // namespace doomtools::dmgraph
