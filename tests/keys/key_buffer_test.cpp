/*
 * Checks how pressed keys turn into waiting keys or into changes of the break, pause and printer
 * echo flags. Each row of scripts() is fed to accept in order, then the flags and the keys drained
 * with take are compared with the row. Separate tests fill the buffer to its capacity, discard its
 * keys, and read it through pollKeyboard, which gives one key as text.
 */
#include "keys/key_buffer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_keys.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;

// The order is break, pause, echo, and the rows below rely on it.
KeyFlags flags(bool breakPending, bool paused, bool printerEcho) {
    return KeyFlags{breakPending, paused, printerEcho};
}
const KeyFlags clear = flags(false, false, false);

struct Script {
    std::string name;
    std::vector<Key> pressed;
    KeyFlags flags;
    std::vector<Key> waiting;
};

// A key that ends a pause is swallowed: Pause, a, b leaves only b. Insert and a second Pause keep
// the pause on. Break during a pause only ends it and sets no pending flag, while the echo key
// still toggles its flag but queues no extended(114).
std::vector<Script> scripts() {
    return {
        {"keysQueueInOrder",
         {key('a'), extended(72), unmappableKey},
         clear,
         {key('a'), extended(72), unmappableKey}},
        {"ignoredKeyIsDropped", {ignoredKey, key('b')}, clear, {key('b')}},
        {"breakSetsPendingAndKeepsKeys",
         {key('a'), breakKey},
         flags(true, false, false),
         {key('a')}},
        {"pauseSwallowsTheKeyThatEndsIt", {pauseKey, key('a'), key('b')}, clear, {key('b')}},
        {"insertKeepsThePause", {pauseKey, insKey}, flags(false, true, false), {}},
        {"keyAfterInsertEndsThePause", {pauseKey, insKey, key('x'), key('y')}, clear, {key('y')}},
        {"otherExtendedKeyEndsThePause", {pauseKey, extended(0x53)}, clear, {}},
        {"ignoredKeyEndsThePause", {pauseKey, ignoredKey, key('a')}, clear, {key('a')}},
        {"unmappableEndsThePause", {pauseKey, unmappableKey}, clear, {}},
        {"breakOnlyEndsThePause", {pauseKey, breakKey}, clear, {}},
        {"secondPauseIsIgnored", {pauseKey, pauseKey}, flags(false, true, false), {}},
        {"secondPauseThenKey", {pauseKey, pauseKey, key('a')}, clear, {}},
        {"echoTogglesAndArrivesAsKey", {echoKey}, flags(false, false, true), {extended(114)}},
        {"echoTwiceTogglesBack", {echoKey, echoKey}, clear, {extended(114), extended(114)}},
        {"echoWhilePausedEndsThePause",
         {pauseKey, echoKey, key('a')},
         flags(false, false, true),
         {key('a')}},
        {"pauseAfterBreakKeepsTheBreak", {breakKey, pauseKey}, flags(true, true, false), {}},
        {"keyEndsPauseWithBreakStillPending",
         {breakKey, pauseKey, key('a')},
         flags(true, false, false),
         {}},
    };
}

void PrintTo(const Script& row, std::ostream* os) {
    *os << row.name;
}

class KeyBufferScriptTest : public testing::TestWithParam<Script> {};

TEST_P(KeyBufferScriptTest, GivesFlagsAndWaitingKeys) {
    KeyBuffer buffer;
    for (const Key& key : GetParam().pressed) buffer.accept(key);
    // Read before draining, so these are the flags the presses left behind.
    EXPECT_EQ(buffer.flags(), GetParam().flags);
    std::vector<Key> waiting;
    while (auto next = buffer.take()) waiting.push_back(*next);
    EXPECT_EQ(waiting, GetParam().waiting);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, KeyBufferScriptTest, testing::ValuesIn(scripts()),
                         [](const testing::TestParamInfo<Script>& row) { return row.param.name; });

TEST(KeyBufferTest, KeysBeyondTheCapacityAreLost) {
    KeyBuffer buffer;
    for (std::size_t i = 0; i < KeyBuffer::capacity; ++i) buffer.accept(key('a'));
    buffer.accept(key('b'));
    // append reports a full buffer through its result, where accept drops the key without a word.
    EXPECT_FALSE(buffer.append(key('c')));
    EXPECT_EQ(buffer.size(), KeyBuffer::capacity);
    buffer.accept(echoKey);  // the flag still toggles when its key finds no room
    EXPECT_TRUE(buffer.flags().printerEcho);
    std::optional<Key> last;
    while (auto next = buffer.take()) last = next;
    // The newest key is still an a, so none of the three late keys replaced a queued one.
    EXPECT_EQ(last, key('a'));
}

TEST(KeyBufferTest, TakingAKeyMakesRoomForTheNextOne) {
    KeyBuffer buffer;
    for (std::size_t i = 0; i < KeyBuffer::capacity; ++i) buffer.accept(key('a'));
    buffer.accept(key('b'));
    // Frees exactly one slot, which the c below then takes.
    EXPECT_EQ(pollKeyboard(buffer), "a");
    buffer.accept(key('c'));
    Text polled;
    while (!buffer.empty()) polled += pollKeyboard(buffer);
    // The key typed while the buffer was full is missing; the one typed after is there.
    EXPECT_EQ(polled, Text(KeyBuffer::capacity - 1, 'a') + "c");
}

TEST(KeyBufferTest, DiscardAllDropsKeysButNotFlags) {
    KeyBuffer buffer;
    buffer.accept(key('a'));
    // Leaves a second key in the queue besides toggling the flag, so discardAll has two keys to
    // drop.
    buffer.accept(echoKey);
    buffer.discardAll();
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(buffer.flags(), flags(false, false, true));
}

TEST(PollKeyboardTest, TakesOneKeyAndDropsUnmappableOnes) {
    KeyBuffer buffer;
    EXPECT_EQ(pollKeyboard(buffer), "");
    buffer.accept(key('e'));
    buffer.accept(unmappableKey);
    buffer.accept(extended(72));
    EXPECT_EQ(pollKeyboard(buffer), "e");
    // The unmappable key is used up here and yields nothing, so an empty result does not prove
    // that the buffer is empty.
    EXPECT_EQ(pollKeyboard(buffer), "");
    // An extended key reads as a NUL followed by its code as a character, 72 being H. The explicit
    // length keeps the literal from ending at the NUL.
    EXPECT_EQ(pollKeyboard(buffer), Text("\0H", 2));
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(pollKeyboard(buffer), "");
}

}  // namespace
}  // namespace doomtools::picbatch
