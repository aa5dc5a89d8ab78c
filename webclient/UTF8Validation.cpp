#include "webclient/UTF8Validation.h"

#include <cstring>

namespace webclient {

bool isValidUTF8(const uint8_t* bytes, size_t length)
{
    size_t i = 0;
    while (i < length) {
        // Runs of ASCII are the common case: check eight bytes at a time.
        while (i + 8 <= length) {
            uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            if (word & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= length)
            break;
        uint8_t b = bytes[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t need;
        uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
        } else if (b == 0xE0) {
            need = 2;
            low = 0xA0;  // below is overlong
        } else if (b == 0xED) {
            need = 2;
            high = 0x9F;  // above are the surrogates D800 to DFFF
        } else if (b >= 0xE1 && b <= 0xEF) {
            need = 2;
        } else if (b == 0xF0) {
            need = 3;
            low = 0x90;  // below is overlong
        } else if (b >= 0xF1 && b <= 0xF3) {
            need = 3;
        } else if (b == 0xF4) {
            need = 3;
            high = 0x8F;  // above is beyond U+10FFFF
        } else {
            return false;  // continuation byte, C0, C1 or F5 and above
        }
        if (length - i - 1 < need)
            return false;
        if (bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (size_t k = 2; k <= need; ++k)
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
        i += need + 1;
    }
    return true;
}

}  // namespace webclient
