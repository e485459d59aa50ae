/*
 * Converts between UTF-8 program text and UTF-16 registry text, in memory and as little-endian
 * bytes, and orders names by the registry's case folding. decodeOne is the one decoder every
 * conversion and comparison shares: it never fails, and it takes a byte that starts no valid
 * sequence as a single Latin-1 character. foldUnit gives the per-unit lower case, and compareNames
 * uses it for any name that is not plain ASCII. Lengths and cut points are counted in UTF-16
 * units, so UTF-8 text can be measured against UTF-16 limits.
 */
#include "platform/Text.h"

#include <bit>
#include <cstring>

namespace kestrane::text {

// Picks the sequence length by range. For example, U+00E9 gives 0xC0|3 = 0xC3 and then 0x80|0x29 =
// 0xA9. Surrogate values are not checked, so a lone surrogate becomes a three-byte sequence.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

// Decodes one code point at s[i], advancing i. Invalid bytes are taken as
// Latin-1 characters so that no input is rejected.
char32_t decodeOne(std::string_view s, std::size_t& i) {
    auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    // The lead byte gives the length: 110xxxxx gives 2, 1110xxxx gives 3, 11110xxx gives 4. A
    // stray continuation byte or 0xF8 and above gives 0 and falls to the Latin-1 case below.
    int len = (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
        ++i;
        return b0;
    }
    // 0x7F >> len keeps the lead byte's payload bits (0x1F, 0x0F or 0x07). For C3 A9 this gives 3,
    // then (3 << 6) | 0x29 = 0xE9.
    char32_t cp = b0 & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        // A byte that is not 10xxxxxx consumes only the lead byte. The byte that broke the
        // sequence is then decoded again as the start of the next character.
        if ((b & 0xC0) != 0x80) {
            ++i;
            return b0;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<std::size_t>(len);
    return cp;
}

}  // namespace

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    appendUtf16(out, utf8);
    return out;
}

void appendUtf16(std::u16string& out, std::string_view utf8) {
    // No UTF-8 byte yields more than one unit, and four bytes yield two, so the input size is an
    // upper bound.
    out.reserve(out.size() + utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            out += static_cast<char16_t>(utf8[i++]);
            continue;
        }
        char32_t cp = decodeOne(utf8, i);
        // U+1F600 minus 0x10000 is 0xF600, which gives 0xD800+0x3D = 0xD83D and then 0xDC00+0x200
        // = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
}

std::string toUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        // Units combine only as a high unit followed by a low unit. A lone surrogate goes out as
        // its own three-byte sequence, which decodeOne reads back as the same unit.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::size_t utf16Length(std::string_view utf8) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size();)
        n += decodeOne(utf8, i) >= 0x10000 ? 2 : 1;
    return n;
}

std::string_view firstUtf16Units(std::string_view utf8, std::size_t units) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t start = i;
        n += decodeOne(utf8, i) >= 0x10000 ? 2 : 1;
        // The character that passes the limit is left out whole. For "a😀" with units 2, 'a' makes
        // 1 and the emoji makes 3, so the result is "a".
        if (n > units)
            return utf8.substr(0, start);
    }
    return utf8;
}

char16_t foldUnit(char16_t c) {
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c;
    // Covers Latin-1 capitals except U+00D7, Greek capitals except the unassigned U+03A2, and
    // Cyrillic А–Я: each lower case lies 32 above.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return static_cast<char16_t>(c + 32);
    // U+0400–U+040F map to U+0450–U+045F.
    if (c >= 0x400 && c <= 0x40F)
        return static_cast<char16_t>(c + 80);
    if (c >= 0x100 && c <= 0x17F) {  // Latin Extended-A: mostly upper/lower pairs
        // In these two ranges the capital is odd and its small letter follows it (0x139 gives
        // 0x13A). Elsewhere in the block the capital is even (0x100 gives 0x101).
        bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // Units that have no partner in this block: U+0130 folds to ASCII 'i', and the others stay
        // as they are.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F)
            return c == 0x130 ? u'i' : c;
        if (c == 0x178)
            return 0xFF;
        if (oddPairs)
            return (c & 1) ? static_cast<char16_t>(c + 1) : c;
        return (c & 1) ? c : static_cast<char16_t>(c + 1);
    }
    if (c >= 0xFF21 && c <= 0xFF3A)  // full-width Latin
        return static_cast<char16_t>(c + 32);
    return c;
}

namespace {

// Eight ASCII bytes with 'A'-'Z' folded to lower case, all at once.
std::uint64_t foldAscii8(std::uint64_t x) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    // Valid only for bytes below 0x80, as compareNames checks first, so no carry crosses into the
    // next byte. 'A' + 0x3F = 0x80 sets the high bit, and 'Z' + 0x25 = 0x7F leaves it clear.
    const std::uint64_t atLeastA = x + (0x80 - 'A') * kOnes;  // high bit: byte >= 'A'
    const std::uint64_t aboveZ = x + (0x80 - 'Z' - 1) * kOnes;  // high bit: byte > 'Z'
    // The high bit survives only for 'A'–'Z'. Shifting it right by 2 gives 0x20, the lower-case
    // bit.
    const std::uint64_t upper = (atLeastA ^ aboveZ) & (0x80 * kOnes);
    return x | (upper >> 2);
}

}  // namespace

int compareNames(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    // Eight bytes at a time while both names hold the same ASCII text (case
    // aside); the first eight that differ are compared one by one below.
    while (i + 8 <= a.size() && j + 8 <= b.size()) {
        std::uint64_t wa, wb;
        std::memcpy(&wa, a.data() + i, 8);
        std::memcpy(&wb, b.data() + j, 8);
        // Stops at any word holding a non-ASCII byte or a difference. i and j stay equal in this
        // loop, so the byte loop below resumes at the same point in both names.
        if (((wa | wb) & 0x8080808080808080ULL) != 0 || foldAscii8(wa) != foldAscii8(wb))
            break;
        i += 8;
        j += 8;
    }
    while (i < a.size() && j < b.size()) {
        auto ca = static_cast<unsigned char>(a[i]);
        auto cb = static_cast<unsigned char>(b[j]);
        if (ca < 0x80 && cb < 0x80) {  // fast path: ASCII
            int fa = (ca >= 'A' && ca <= 'Z') ? ca + 32 : ca;
            int fb = (cb >= 'A' && cb <= 'Z') ? cb + 32 : cb;
            if (fa != fb)
                return fa - fb;
            ++i;
            ++j;
            continue;
        }
        // Whole code points are decoded. Those in the BMP are folded by foldUnit, and those above
        // it are compared unfolded.
        char32_t pa = decodeOne(a, i);
        char32_t pb = decodeOne(b, j);
        char32_t fa = pa < 0x10000 ? foldUnit(static_cast<char16_t>(pa)) : pa;
        char32_t fb = pb < 0x10000 ? foldUnit(static_cast<char16_t>(pb)) : pb;
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    // Equal up to the shorter name, so the longer one sorts after: "abc" comes before "abcd".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

// Bytes at 0x80 and above pass through unchanged, so UTF-8 text stays valid.
std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return out;
}

void appendUtf16LE(std::string& bytes, std::u16string_view units) {
    const std::size_t at = bytes.size();
    bytes.resize(at + units.size() * 2);
    char* out = bytes.data() + at;
    // On a little-endian host the units already lie in memory as little-endian bytes, so one copy
    // is enough.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, units.data(), units.size() * 2);
    } else {
        for (char16_t u : units) {
            *out++ = static_cast<char>(u & 0xFF);
            *out++ = static_cast<char>(u >> 8);
        }
    }
}

void appendUtf8AsUtf16LE(std::string& bytes, std::string_view utf8) {
    // A byte of UTF-8 gives at most one unit: two bytes of UTF-16LE (a
    // four-byte sequence gives two units).
    const std::size_t at = bytes.size();
    bytes.resize(at + utf8.size() * 2);
    char* out = bytes.data() + at;
    const auto put = [&out](char32_t unit) {
        *out++ = static_cast<char>(unit & 0xFF);
        *out++ = static_cast<char>(unit >> 8);
    };
    for (std::size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            *out++ = utf8[i++];
            *out++ = '\0';
            continue;
        }
        // As appendUtf16() decodes it.
        char32_t cp = decodeOne(utf8, i);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp);
        }
    }
    // Shrinks to what was written: "é" reserves 4 bytes but uses 2 (E9 00).
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
}

std::u16string fromUtf16LE(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size() / 2);
    // The condition i + 1 < size drops an odd last byte. The low byte comes first.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        out += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return out;
}

std::vector<std::string_view> nonEmptyPieces(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        // Skips the separator. A separator at the very end leaves start at the size, which ends
        // the loop without an empty piece.
        start = end + 1;
    }
    return pieces;
}

}  // namespace kestrane::text
