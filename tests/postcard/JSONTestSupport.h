#pragma once

#include "postcard/json/PC_JSONDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace postcard_test {

// What one decode gave: the tree, or the error's message, index and line.
struct Decoded {
    std::optional<fnd::Value> value;
    std::string message;
    int64_t index = -1;
    int64_t line = -1;
};

inline Decoded decode(std::string_view text, unsigned options = 0)
{
    auto decoder = PC_JSONDecoder::decoderWithParseOptions(options);
    EXPECT_TRUE(decoder.ok());
    Decoded result;
    fnd::Error error;
    result.value = decoder->objectWithUTF8String(text.data(), text.size(), &error);
    if (!result.value) {
        EXPECT_EQ(error.domain, "JDErrorDomain");
        EXPECT_EQ(error.code, -1);
        result.message = error.localizedDescription();
        result.index = error.userInfo["JDAtIndexKey"].integerValue();
        result.line = error.userInfo["JDLineNumberKey"].integerValue();
    }
    return result;
}

}  // namespace postcard_test
