// Work spread over threads, taken up in order: what a batch's output and messages rely on.

#include "dmgraph/in_order_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace doomtools::dmgraph {
namespace {

struct PoolCase {
    std::size_t count;
    unsigned threads;
    std::size_t window;
};

// finish(i) comes in the order of i, after work(i), and no more than `window` items are ever
// begun and not finished.
TEST(InOrderPool, FinishesInOrderWithinTheWindow) {
    for (PoolCase c : {PoolCase{0, 4, 8}, PoolCase{1, 4, 8}, PoolCase{500, 1, 4},
                       PoolCase{500, 8, 32}, PoolCase{500, 8, 1}, PoolCase{3, 16, 64}}) {
        SCOPED_TRACE(std::to_string(c.count) + " items, " + std::to_string(c.threads) +
                     " threads, window " + std::to_string(c.window));
        std::vector<int> results(c.window);
        std::atomic<std::size_t> begun{0};
        std::atomic<std::size_t> finished{0};
        std::atomic<std::size_t> widest{0};
        std::vector<std::size_t> order;
        runInOrder(
            c.count, c.threads, c.window,
            [&](std::size_t i) {
                const std::size_t inHand = ++begun - finished;
                std::size_t seen = widest;
                while (inHand > seen && !widest.compare_exchange_weak(seen, inHand)) {
                }
                results[i % c.window] = static_cast<int>(i * 3);
            },
            [&](std::size_t i) {
                EXPECT_EQ(results[i % c.window], static_cast<int>(i * 3));
                order.push_back(i);
                ++finished;
            });
        ASSERT_EQ(order.size(), c.count);
        for (std::size_t i = 0; i < c.count; ++i) EXPECT_EQ(order[i], i);
        EXPECT_LE(widest.load(), c.window);
    }
}

// A finish that throws ends the run with its exception, and no item past the window begins.
TEST(InOrderPool, AThrowingFinishStopsTheWork) {
    std::atomic<std::size_t> highest{0};
    EXPECT_THROW(runInOrder(
                     1000, 4, 8,
                     [&](std::size_t i) {
                         std::size_t seen = highest;
                         while (i > seen && !highest.compare_exchange_weak(seen, i)) {
                         }
                     },
                     [](std::size_t i) {
                         if (i == 10) throw std::runtime_error("stop");
                     }),
                 std::runtime_error);
    EXPECT_LT(highest.load(), 10u + 8u);
}

}  // namespace
}  // namespace doomtools::dmgraph
