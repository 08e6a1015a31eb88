#include "keys/pc_keys.hpp"

#include <algorithm>

namespace doomtools::picbatch::pc {

bool isDeliverableExtendedCode(KeyCode code) {
    return std::ranges::any_of(deliverableExtendedCodes, [code](CodeRange range) {
        return code >= range.first && code <= range.last;
    });
}

bool isPlainFunctionKey(KeyCode code) {
    return std::ranges::any_of(functionKeys,
                               [code](FunctionKeyCodes key) { return key.plain == code; });
}

}  // namespace doomtools::picbatch::pc
