// The console back end: what biosputs writes reaches the sink byte for byte, and
// nothing else does.
#include <gtest/gtest.h>

#include <string>

#include "platform/services.h"
#include "run/shared.h"

namespace {

std::string captured;
void capture(uint8_t byte) { captured.push_back(static_cast<char>(byte)); }

TEST(Console, SinkGetsEveryByteAsGiven) {
    captured.clear();
    platform::useconsole(capture);
    biosputs("\r\n        Select: ");
    biosputs("\x01\x7F\xFF");
    biosputs("");
    platform::useconsole(nullptr);
    EXPECT_EQ(captured, std::string("\r\n        Select: \x01\x7F\xFF"));
}

}  // namespace
