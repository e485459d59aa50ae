// The hive writer: keys that did not change go back with the bytes they
// were read from; changed keys are written as Wine's server writes them.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <future>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/HiveFormat.h"
#include "platform/Text.h"
#include "platform/WineText.h"

namespace kestrane::reg {

using namespace hiveformat;

namespace {

constexpr char kHex[] = "0123456789abcdef";

// v in lower-case hex digits, at least `width` of them (printf's "%0*x").
void appendHex(std::string& out, std::uint32_t v, int width) {
    char digits[8];
    int n = 0;
    do {
        digits[n++] = kHex[v & 15];
        v >>= 4;
    } while (v != 0);
    for (; width > n; --width)
        out += '0';
    while (n > 0)
        out += digits[--n];
}

// winetext::escape() of UTF-8 text: printable ASCII goes straight from the
// bytes, the rest from the first other byte on is escaped as units. Only
// the units that are not printable ASCII look at the unit after them, so
// the two parts are escaped alike either way.
void escapeUtf8(std::string& out, std::string_view utf8, bool keyName) {
    const char e0 = keyName ? '[' : '"';
    const char e1 = keyName ? ']' : '"';
    std::size_t i = 0, run = 0;  // utf8[run, i) goes out as it is
    for (; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const auto b = static_cast<unsigned char>(c);
        if (b < 32 || b > 127)
            break;
        if (c == '\\' || c == e0 || c == e1) {
            out.append(utf8.data() + run, i - run);
            out += '\\';
            run = i;
        }
    }
    out.append(utf8.data() + run, i - run);
    if (i < utf8.size())
        winetext::escape(out, text::toUtf16(utf8.substr(i)), keyName);
}

// The same for string data: UTF-16LE bytes, an even number of them.
void escapeUtf16LE(std::string& out, std::string_view bytes) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // Eight units at a time while they are printable ASCII that needs no escape.
    const __m128i low = _mm_set1_epi16(32), high = _mm_set1_epi16(127);
    const __m128i backslash = _mm_set1_epi16('\\'), quote = _mm_set1_epi16('"');
    for (; i + 16 <= bytes.size(); i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
        const __m128i escaped =
            _mm_or_si128(_mm_or_si128(_mm_cmplt_epi16(x, low), _mm_cmpgt_epi16(x, high)),
                         _mm_or_si128(_mm_cmpeq_epi16(x, backslash), _mm_cmpeq_epi16(x, quote)));
        if (_mm_movemask_epi8(escaped) != 0)
            break;
        char ascii[16];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ascii), _mm_packus_epi16(x, x));
        out.append(ascii, 8);
    }
#endif
    for (; i + 1 < bytes.size(); i += 2) {
        const unsigned c = static_cast<unsigned char>(bytes[i]) |
                           (static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8);
        if (c < 32 || c > 127)
            break;
        if (c == '\\' || c == '"')
            out += '\\';
        out += static_cast<char>(c);
    }
    if (i < bytes.size())
        winetext::escape(out, text::fromUtf16LE(bytes.substr(i)), false);
}

// Wine's text of one value, as its server writes it.
void dumpValue(std::string& out, const Value& v) {
    std::size_t start = out.size();
    if (v.name.empty()) {
        out += "@=";
    } else {
        out += '"';
        escapeUtf8(out, v.name, false);
        out += "\"=";
    }
    const auto n = v.data.size();
    switch (v.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ:
        if (n >= 2 && n % 2 == 0 && v.data[n - 1] == '\0' && v.data[n - 2] == '\0') {
            if (v.type != REG_SZ)
                out += v.type == REG_EXPAND_SZ ? "str(2):" : "str(7):";
            out += '"';
            escapeUtf16LE(out, std::string_view(v.data).substr(0, n - 2));
            out += "\"\n";
            return;
        }
        break;
    case REG_DWORD:
        if (n == 4) {
            std::uint32_t dw = 0;
            for (int k = 3; k >= 0; --k)
                dw = (dw << 8) | static_cast<unsigned char>(v.data[static_cast<std::size_t>(k)]);
            out += "dword:";
            appendHex(out, dw, 8);
            out += '\n';
            return;
        }
        break;
    default:
        break;
    }
    if (v.type == REG_BINARY) {
        out += "hex:";
    } else {
        out += "hex(";
        appendHex(out, v.type, 1);
        out += "):";
    }
    std::size_t count = out.size() - start;
    // A line of bytes at a time: at most 26 of them, 3 characters each,
    // and the continuation.
    char line[26 * 3 + 4];
    std::size_t used = 0;
    for (std::size_t i = 0; i < n; ++i) {
        auto b = static_cast<unsigned char>(v.data[i]);
        line[used++] = kHex[b >> 4];
        line[used++] = kHex[b & 15];
        count += 2;
        if (i + 1 < n) {
            line[used++] = ',';
            if (++count > 76) {
                line[used++] = '\\';
                line[used++] = '\n';
                line[used++] = ' ';
                line[used++] = ' ';
                out.append(line, used);
                used = 0;
                count = 2;
            }
        }
    }
    line[used++] = '\n';
    out.append(line, used);
}

void appendKeyPath(std::string& out, const Key* key) {
    if (!key->parent())
        return;
    if (key->parent()->parent()) {
        appendKeyPath(out, key->parent());
        out += "\\\\";
    }
    escapeUtf8(out, key->name(), true);
}

}  // namespace

std::string Hive::serialize() const {
    std::string text;
    text.reserve(m_size + 4096);
    serialize([&](std::string_view piece) {
        text += piece;
        return true;
    });
    return text;
}

// Appends one key's text: the file's own text for a key that did not change,
// else the key as Wine writes it (nothing for a key its subkeys imply).
// Returns whether it appended the file's text.
bool Hive::appendKey(std::string& out, const Key* k) {
    if (!k->m_dirty) {
        if (!k->m_raw)
            return false;
        // The file's last key may end without a newline; written before
        // another key it must not run into that key's line.
        if (!out.empty() && out.back() != '\n')
            out += '\n';
        out.append(k->m_raw, k->m_rawLen);
        return true;
    }
    k->materialize();
    const auto& body = *k->m_body;
    // A key with a class is written even when its subkeys imply it (its
    // #class= line may stand after blanks, as the reader accepts it).
    if (body.values.empty() && !k->m_subkeys.empty() && !k->m_hasClass && !k->m_link)
        return false;  // implied by its subkeys
    out += "\n[";
    appendKeyPath(out, k);
    std::uint64_t t = k->m_modified;
    char seconds[16];
    const auto end = std::to_chars(
        seconds, seconds + sizeof seconds,
        static_cast<unsigned>(t >= kTicks1601To1970 ? (t - kTicks1601To1970) / kTicksPerSecond : 0));
    out += "] ";
    out.append(seconds, end.ptr);
    out += "\n#time=";
    appendHex(out, static_cast<std::uint32_t>(t >> 32), 1);
    appendHex(out, static_cast<std::uint32_t>(t & 0xFFFFFFFFu), 8);
    out += '\n';
    for (const auto& l : body.extraLines)
        out += l;
    for (const auto& v : body.values)
        dumpValue(out, v);
    return false;
}

bool Hive::serialize(const std::function<bool(std::string_view)>& write) const {
    // The keys depth first, in the registry's order.
    std::vector<const Key*> order;
    order.reserve(m_keys.size());
    std::vector<const Key*> todo{m_root};
    while (!todo.empty()) {
        const Key* k = todo.back();
        todo.pop_back();
        order.push_back(k);
        for (auto it = k->m_subkeys.rbegin(); it != k->m_subkeys.rend(); ++it)
            todo.push_back(*it);
    }
    // Their text goes out in pieces of a few thousand keys, so that a large
    // hive is never held twice, once as keys and once as text. Two pieces
    // are written at a time on a large hive, the second by another thread.
    struct Piece {
        std::string text;
        bool fileTextFirst = false;  // it begins with a key's text from the file
    };
    constexpr std::size_t kKeys = 4096;
    const auto fill = [&](Piece& piece, std::size_t first) {
        piece.text.clear();
        piece.fileTextFirst = false;
        const std::size_t last = std::min(order.size(), first + kKeys);
        for (std::size_t i = first; i < last; ++i) {
            const bool wasEmpty = piece.text.empty();
            if (appendKey(piece.text, order[i]) && wasEmpty)
                piece.fileTextFirst = true;
        }
    };
    bool wroteAny = !m_preamble.empty();
    char lastWritten = wroteAny ? m_preamble.back() : '\n';
    const auto put = [&](const Piece& piece) {
        if (piece.text.empty())
            return true;
        if (piece.fileTextFirst && wroteAny && lastWritten != '\n' && !write("\n"))
            return false;
        wroteAny = true;
        lastWritten = piece.text.back();
        return write(piece.text);
    };
    if (!m_preamble.empty() && !write(m_preamble))
        return false;
    Piece mine, other;
    for (std::size_t first = 0; first < order.size(); first += 2 * kKeys) {
        const bool two = first + kKeys < order.size();
        std::future<void> second;
        if (two)
            second = std::async(std::launch::async, [&, first] { fill(other, first + kKeys); });
        fill(mine, first);
        const bool written = put(mine);
        if (two)
            second.get();
        if (!written || (two && !put(other)))
            return false;
    }
    return true;
}

}  // namespace kestrane::reg
