/*
 * Decodes one sequence per pass: the lead byte gives the length and top bits, each continuation
 * byte adds six bits, and the finished value is checked for range. Empty text is valid.
 */
#include "testing/utf8_check.h"

#include <cstddef>

bool IsValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        char32_t value = lead;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07;
        } else if (lead >= 0x80) {
            // Reached by 0x80 to 0xC1 and by 0xF5 upwards, which start no valid sequence.
            return false;
        }
        if (length > text.size() - i)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto byte = static_cast<unsigned char>(text[i + k]);
            if ((byte & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (byte & 0x3F);
        }
        // Indexed by length. E0 80 80 yields 0, below 0x800, so it is overlong; ED A0 80 yields
        // 0xD800, a surrogate.
        const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < minimum[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}
