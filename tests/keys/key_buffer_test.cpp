#include "keys/key_buffer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/keys/key_printing.hpp"

namespace picbatch {
namespace {

KeyEvent key(std::string code) {
    return KeyEvent::ofKey(std::move(code));
}
KeyEvent ext(int code) {
    return KeyEvent::ofKey(Text{'\0', static_cast<char>(code)});
}
KeyPress press(std::string code) {
    return KeyPress{std::move(code), false};
}
KeyPress extPress(int code) {
    return press(Text{'\0', static_cast<char>(code)});
}
const KeyPress unmappablePress{{}, true};

const KeyEvent insertKey = ext(0x52);
const KeyEvent unmappable = KeyEvent::unmappableCharacter();
const KeyEvent ignored = KeyEvent::ignoredKey();
const KeyEvent breakKey = KeyEvent::ofControl(ControlKey::breakKey);
const KeyEvent pauseKey = KeyEvent::ofControl(ControlKey::pauseKey);
const KeyEvent echoKey = KeyEvent::ofControl(ControlKey::printerEchoKey);

KeyFlags flags(bool breakPending, bool paused, bool printerEcho) {
    return KeyFlags{breakPending, paused, printerEcho};
}
const KeyFlags clear = flags(false, false, false);

struct Script {
    std::string name;
    std::vector<KeyEvent> events;
    KeyFlags flags;
    std::vector<KeyPress> keys;
};

std::vector<Script> scripts() {
    return {
        {"keysQueueInOrder",
         {key("a"), ext(72), unmappable},
         clear,
         {press("a"), extPress(72), unmappablePress}},
        {"ignoredKeyIsDropped", {ignored, key("b")}, clear, {press("b")}},
        {"breakSetsPendingAndKeepsKeys",
         {key("a"), breakKey},
         flags(true, false, false),
         {press("a")}},
        {"pauseSwallowsTheKeyThatEndsIt", {pauseKey, key("a"), key("b")}, clear, {press("b")}},
        {"insertKeepsThePause", {pauseKey, insertKey}, flags(false, true, false), {}},
        {"keyAfterInsertEndsThePause",
         {pauseKey, insertKey, key("x"), key("y")},
         clear,
         {press("y")}},
        {"otherExtendedKeyEndsThePause", {pauseKey, ext(0x53)}, clear, {}},
        {"ignoredKeyEndsThePause", {pauseKey, ignored, key("a")}, clear, {press("a")}},
        {"unmappableEndsThePause", {pauseKey, unmappable}, clear, {}},
        {"breakOnlyEndsThePause", {pauseKey, breakKey}, clear, {}},
        {"secondPauseIsIgnored", {pauseKey, pauseKey}, flags(false, true, false), {}},
        {"secondPauseThenKey", {pauseKey, pauseKey, key("a")}, clear, {}},
        {"echoTogglesAndArrivesAsKey", {echoKey}, flags(false, false, true), {extPress(114)}},
        {"echoTwiceTogglesBack", {echoKey, echoKey}, clear, {extPress(114), extPress(114)}},
        {"echoWhilePausedEndsThePause",
         {pauseKey, echoKey, key("a")},
         flags(false, false, true),
         {press("a")}},
        {"pauseAfterBreakKeepsTheBreak", {breakKey, pauseKey}, flags(true, true, false), {}},
        {"keyEndsPauseWithBreakStillPending",
         {breakKey, pauseKey, key("a")},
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
    for (const KeyEvent& event : GetParam().events) buffer.accept(event);
    EXPECT_EQ(buffer.flags(), GetParam().flags);
    std::vector<KeyPress> waiting;
    while (auto next = buffer.take()) waiting.push_back(*next);
    EXPECT_EQ(waiting, GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(Scripts, KeyBufferScriptTest, testing::ValuesIn(scripts()),
                         [](const testing::TestParamInfo<Script>& row) { return row.param.name; });

TEST(KeyBufferTest, KeysBeyondTheCapacityAreLost) {
    KeyBuffer buffer;
    for (std::size_t i = 0; i < KeyBuffer::capacity; ++i) buffer.accept(key("a"));
    buffer.accept(key("b"));
    EXPECT_FALSE(buffer.append(press("c")));
    EXPECT_EQ(buffer.size(), KeyBuffer::capacity);
    buffer.accept(echoKey);  // the flag still toggles when its key finds no room
    EXPECT_TRUE(buffer.flags().printerEcho);
    std::optional<KeyPress> last;
    while (auto next = buffer.take()) last = next;
    EXPECT_EQ(last, press("a"));
}

TEST(KeyBufferTest, TakingAKeyMakesRoomForTheNextOne) {
    KeyBuffer buffer;
    for (std::size_t i = 0; i < KeyBuffer::capacity; ++i) buffer.accept(key("a"));
    buffer.accept(key("b"));
    EXPECT_EQ(pollKeyboard(buffer), "a");
    buffer.accept(key("c"));
    Text polled;
    while (!buffer.empty()) polled += pollKeyboard(buffer);
    // The key typed while the buffer was full is missing; the one typed after is there.
    EXPECT_EQ(polled, Text(KeyBuffer::capacity - 1, 'a') + "c");
}

TEST(KeyBufferTest, DiscardAllDropsKeysButNotFlags) {
    KeyBuffer buffer;
    buffer.accept(key("a"));
    buffer.accept(echoKey);
    buffer.discardAll();
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(buffer.flags(), flags(false, false, true));
}

TEST(PollKeyboardTest, TakesOneKeyAndDropsUnmappableOnes) {
    KeyBuffer buffer;
    EXPECT_EQ(pollKeyboard(buffer), "");
    buffer.accept(key("e"));
    buffer.accept(unmappable);
    buffer.accept(ext(72));
    EXPECT_EQ(pollKeyboard(buffer), "e");
    EXPECT_EQ(pollKeyboard(buffer), "");
    EXPECT_EQ(pollKeyboard(buffer), Text("\0H", 2));
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(pollKeyboard(buffer), "");
}

}  // namespace
}  // namespace picbatch
