// The registry editor file reader: Version 5.00 (UTF-16LE) and REGEDIT4
// files read into the list of changes they ask for, without touching any
// registry.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <optional>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/FileBytes.h"
#include "platform/Hive.h"
#include "platform/RegFile.h"
#include "platform/RegFileFormat.h"
#include "platform/Text.h"

namespace kestrane::reg {

using namespace regformat;

namespace {

constexpr std::size_t kMaxKeyNameUnits = 255;
constexpr std::size_t kMaxValueNameUnits = 16383;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

enum class Codec { Utf16, Utf8, Cp1252 };

// Windows-1252 for the bytes 0x80-0x9F; the rest of the code page is Latin-1.
constexpr char16_t kCp1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool validUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0)
                lo = 0xA0;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0)
                lo = 0x90;
            if (b == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        if (i + len > s.size())
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF))
                return false;
        }
        i += len;
    }
    return true;
}

// Text of a byte-oriented file ("ANSI") as UTF-16.
std::u16string ansiToUnits(std::string_view bytes, Codec codec) {
    if (codec != Codec::Cp1252)
        return text::toUtf16(bytes);
    std::u16string units;
    units.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        units += (b >= 0x80 && b < 0xA0) ? kCp1252[b - 0x80] : static_cast<char16_t>(b);
    }
    return units;
}

struct ParseError {
    std::size_t line;
    std::string what;
};

constexpr const char* kOddUtf16 = "the file is not whole (UTF-16 text of an odd number of bytes)";

// The file's text as UTF-8: the file's own bytes when they are UTF-8,
// else text decoded into `wide` or `converted`. Not to be copied or moved.
struct Decoded {
    std::string_view text;
    Codec codec = Codec::Utf8;
    files::Bytes wide;
    std::string converted;
};

// One code point as UTF-8 at o; returns the end.
char* putUtf8(char* o, char32_t cp) {
    if (cp < 0x80) {
        *o++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *o++ = static_cast<char>(0xC0 | (cp >> 6));
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *o++ = static_cast<char>(0xE0 | (cp >> 12));
        *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *o++ = static_cast<char>(0xF0 | (cp >> 18));
        *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return o;
}

// UTF-16LE bytes (an even number) as UTF-8 at `out`, in one pass; returns
// the length. The text of a registry file is mostly ASCII, which goes
// straight through, eight units at a time where it can. A unit takes at
// most three bytes of UTF-8 (a surrogate pair four): `out` has room for
// that.
std::size_t utf16LEToUtf8(std::string_view bytes, char* out) {
    char* o = out;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    const auto unit = [](const char* at) {
        return static_cast<char16_t>(static_cast<unsigned char>(at[0]) | (static_cast<unsigned char>(at[1]) << 8));
    };
#if defined(__SSE2__)
    const __m128i notAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
#endif
    while (p < end) {
#if defined(__SSE2__)
        if (end - p >= 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(x, notAscii), zero)) == 0xFFFF) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(x, x));
                p += 16;
                o += 8;
                continue;
            }
        }
#endif
        char32_t c = unit(p);
        p += 2;
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
            continue;
        }
        if (c >= 0xD800 && c < 0xDC00 && end - p >= 2) {
            const char16_t low = unit(p);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                p += 2;
            }
        }
        o = putUtf8(o, c);
    }
    return static_cast<std::size_t>(o - out);
}

void decode(std::string_view bytes, Decoded& d) {
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        bytes.remove_prefix(2);
        if (bytes.size() % 2 != 0)
            throw ParseError{0, kOddUtf16};
        // Left uninitialised: only what is written is ever read.
        d.wide = files::allocateBytes(bytes.size() / 2 * 3);
        d.text = std::string_view(d.wide.get(), utf16LEToUtf8(bytes, d.wide.get()));
        d.codec = Codec::Utf16;
        return;
    }
    if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF')
        throw ParseError{0, "UTF-16 big-endian files cannot be read; save the file as UTF-16LE"};
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (validUtf8(bytes)) {
        d.text = bytes;
        d.codec = Codec::Utf8;
    } else {
        d.converted = text::toUtf8(ansiToUnits(bytes, Codec::Cp1252));
        d.text = d.converted;
        d.codec = Codec::Cp1252;
    }
}

bool isKnownRoot(std::string_view name) {
    static constexpr std::string_view kRoots[] = {
        "HKEY_LOCAL_MACHINE", "HKLM", "HKEY_CURRENT_USER",   "HKCU",  "HKEY_CLASSES_ROOT",     "HKCR",
        "HKEY_USERS",         "HKU",  "HKEY_CURRENT_CONFIG", "HKCC",  "HKEY_PERFORMANCE_DATA", "HKEY_DYN_DATA",
    };
    return std::any_of(std::begin(kRoots), std::end(kRoots),
                       [&](std::string_view r) { return text::equalNames(r, name); });
}

using Sink = std::function<void(RegOperation&&)>;
// The next piece of a file's text that is read piece by piece, into `text`;
// false at the end. Every piece but the last ends with a line end.
using Refill = std::function<bool(std::string_view& text)>;

class Parser {
public:
    // The text, or its first piece when `refill` gives the rest.
    Parser(std::string_view text, Codec codec, const Sink& sink, const Refill& refill = {})
        : m_text(text), m_codec(codec), m_sink(sink), m_refill(refill) {}

    void run() {
        header();
        std::string_view s;
        while (nextLine(s)) {
            std::size_t pos = skipBlanks(s, 0);
            if (pos == s.size() || s[pos] == ';' || s[pos] == '#')
                continue;
            if (s[pos] == '[')
                keyLine(s.substr(pos));
            else if (s[pos] == '"' || s[pos] == '@')
                valueLine(s, pos);
            else
                fail("this line is neither a key, a value nor a comment");
        }
    }

private:
    [[noreturn]] void fail(std::string what) const { throw ParseError{m_line, std::move(what)}; }

    // The next line without its end (LF or CRLF); false after the last one.
    // The text after the last line end is a line too, empty or not.
    bool nextLine(std::string_view& line) {
        while (m_next == m_text.size() && m_refill && m_refill(m_text))
            m_next = 0;
        if (m_next > m_text.size())
            return false;
        std::size_t eol = m_text.find('\n', m_next);
        if (eol == std::string_view::npos)
            eol = m_text.size();
        line = m_text.substr(m_next, eol - m_next);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        m_next = eol + 1;
        ++m_line;
        return true;
    }

    static std::size_t skipBlanks(std::string_view s, std::size_t pos) {
        while (pos < s.size() && isBlank(s[pos]))
            ++pos;
        return pos;
    }

    // Only blanks or a comment may follow a value.
    void expectEnd(std::string_view s, std::size_t pos) const {
        pos = skipBlanks(s, pos);
        if (pos < s.size() && s[pos] != ';')
            fail("unexpected text after the value: \"" + std::string(s.substr(pos)) + "\"");
    }

    void header() {
        std::string_view line;
        nextLine(line);
        const std::string_view first = trimmed(line);
        if (first == kVersion5 || first == kVersion4)
            return;
        if (first == "REGEDIT")
            fail("registry files of Windows 3.1 (\"REGEDIT\") cannot be read");
        fail("not a registry file: the first line must be \"" + std::string(kVersion5) + "\" or \"" +
             std::string(kVersion4) + "\"");
    }

    void keyLine(std::string_view s) {
        // The name runs to the last ']'; Windows and Wine ignore what follows.
        const std::size_t close = s.rfind(']');
        if (close == std::string_view::npos)
            fail("the key name has no closing ']'");
        std::string_view inner = s.substr(1, close - 1);
        const bool remove = !inner.empty() && inner.front() == '-';
        if (remove)
            inner.remove_prefix(1);
        const std::vector<std::string_view> parts = splitPath(inner);
        if (parts.empty())
            fail("the key name is missing");
        if (!isKnownRoot(parts.front()))
            fail("unknown root key \"" + std::string(parts.front()) + "\"");
        // UTF-8 text has no more UTF-16 units than bytes.
        for (std::string_view part : parts)
            if (part.size() > kMaxKeyNameUnits && text::utf16Length(part) > kMaxKeyNameUnits)
                fail("a key name is longer than 255 characters");
        if (remove && parts.size() == 1)
            fail("a root key cannot be deleted");
        RegOperation op;
        op.kind = remove ? RegOperation::Kind::DeleteTree : RegOperation::Kind::OpenKey;
        op.key = joinPath(parts, 0);
        op.line = m_line;
        m_key = remove ? std::nullopt : std::optional<std::size_t>(m_count);
        m_afterDelete = remove;
        hand(std::move(op));
    }

    // A quoted name or string starting at s[pos] == '"'. Returns the position
    // after the closing quote.
    std::size_t quoted(std::string_view s, std::size_t pos, std::string& out) const {
        out.clear();
        // The text runs between escapes are taken whole.
        for (++pos;;) {
            std::size_t stop = pos;
            while (stop < s.size() && s[stop] != '"' && s[stop] != '\\')
                ++stop;
            if (stop == s.size())
                break;
            out.append(s.substr(pos, stop - pos));
            if (s[stop] == '"')
                return stop + 1;
            if (stop + 1 == s.size())
                break;
            char c = s[stop + 1];
            if (c == 'n')
                c = '\n';
            else if (c == 'r')
                c = '\r';
            else if (c == '0')
                fail("\\0 cannot be part of a string");
            // Any other escaped character stands for itself ("\\", "\"").
            out += c;
            pos = stop + 2;
        }
        fail("the closing quote is missing");
    }

    void valueLine(std::string_view s, std::size_t pos) {
        RegOperation op;
        op.line = m_line;
        if (s[pos] == '@') {
            ++pos;
        } else {
            pos = quoted(s, pos, op.value.name);
            // A name of UTF-8 text has no more UTF-16 units than bytes.
            if (op.value.name.size() > kMaxValueNameUnits && text::utf16Length(op.value.name) > kMaxValueNameUnits)
                fail("the value name is longer than 16383 characters");
        }
        pos = skipBlanks(s, pos);
        if (pos == s.size() || s[pos] != '=')
            fail("'=' is missing after the value name");
        pos = skipBlanks(s, pos + 1);
        std::string_view rest = s.substr(pos);

        if (!rest.empty() && rest.front() == '-') {
            expectEnd(s, pos + 1);
            op.kind = RegOperation::Kind::DeleteValue;
        } else if (!rest.empty() && rest.front() == '"') {
            expectEnd(s, quoted(s, pos, m_string));
            op.kind = RegOperation::Kind::SetValue;
            op.value.type = REG_SZ;
            op.value.data.reserve(m_string.size() * 2 + 2);
            text::appendUtf8AsUtf16LE(op.value.data, m_string);
            op.value.data.append(2, '\0');
        } else if (rest.substr(0, 6) == "dword:") {
            pos = skipBlanks(s, pos + 6);
            std::uint32_t dw = 0;
            std::size_t digits = 0;
            for (; pos < s.size() && text::hexDigit(s[pos]) >= 0; ++pos, ++digits)
                dw = (dw << 4) | static_cast<std::uint32_t>(text::hexDigit(s[pos]));
            if (digits == 0 || digits > 8)
                fail("a dword needs one to eight hex digits");
            expectEnd(s, pos);
            op.kind = RegOperation::Kind::SetValue;
            op.value = Value::dword(std::move(op.value.name), dw);
        } else if (rest.substr(0, 3) == "hex") {
            std::uint32_t type = REG_BINARY;
            pos += 3;
            if (pos < s.size() && s[pos] == '(') {
                std::size_t digits = 0;
                type = 0;
                for (++pos; pos < s.size() && text::hexDigit(s[pos]) >= 0; ++pos, ++digits)
                    type = (type << 4) | static_cast<std::uint32_t>(text::hexDigit(s[pos]));
                if (digits == 0 || digits > 8 || pos == s.size() || s[pos] != ')')
                    fail("the type in hex(...) must be one to eight hex digits");
                ++pos;
            }
            if (pos == s.size() || s[pos] != ':')
                fail("':' is missing after the hex type");
            op.kind = RegOperation::Kind::SetValue;
            op.value.type = type;
            op.value.data = hexBytes(s, pos + 1);
            if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ)
                op.value.data = hexString(std::move(op.value.data));
        } else {
            fail("unknown value type: \"" + std::string(rest) + "\"");
        }

        if (m_afterDelete)
            return;  // values after [-key] have no key to go to
        if (!m_key)
            fail("a value before the first key");
        op.section = *m_key;
        hand(std::move(op));
    }

    // Comma-separated bytes, continued on the next line after a ",\".
    std::string hexBytes(std::string_view s, std::size_t pos) {
        std::string data;
        bool wantByte = true;  // at the start or after a comma
        for (;;) {
            pos = skipBlanks(s, pos);
            if (pos == s.size() || s[pos] == ';')
                return data;
            if (s[pos] == '\\') {
                if (!wantByte)
                    fail("a hex line can only be continued after a comma");
                if (skipBlanks(s, pos + 1) != s.size())
                    fail("unexpected text after '\\'");
                // Comment lines may sit between continued lines; a blank line
                // or the end of the file ends the data.
                do {
                    if (!nextLine(s))
                        return data;
                    pos = skipBlanks(s, 0);
                } while (pos < s.size() && s[pos] == ';');
                continue;
            }
            if (!wantByte)
                fail("',' is missing between hex bytes");
            unsigned value = 0;
            std::size_t digits = 0;
            for (; pos < s.size() && text::hexDigit(s[pos]) >= 0; ++pos, ++digits)
                value = value * 16 + static_cast<unsigned>(text::hexDigit(s[pos]));
            if (digits == 0 || value > 0xFF)
                fail("bad hex byte at \"" + std::string(s.substr(pos)) + "\"");
            data += static_cast<char>(value);
            pos = skipBlanks(s, pos);
            wantByte = pos < s.size() && s[pos] == ',';
            if (wantByte)
                ++pos;
        }
    }

    // Hex-written strings: in a byte file their bytes are text in the file's
    // code page. Their data is kept as written, a terminating zero missing or
    // an odd last byte included: a restored backup gives back the very bytes
    // that were saved.
    std::string hexString(std::string data) const {
        if (data.empty() || m_codec == Codec::Utf16)
            return data;
        std::string wide;
        text::appendUtf16LE(wide, ansiToUnits(data, m_codec));
        return wide;
    }

    void hand(RegOperation&& op) {
        ++m_count;
        m_sink(std::move(op));
    }

    std::string_view m_text;
    Codec m_codec;
    const Sink& m_sink;
    const Refill& m_refill;
    std::size_t m_next = 0;   // where the next line starts in m_text
    std::size_t m_line = 0;   // the number of the line read last
    std::size_t m_count = 0;  // operations handed on
    std::optional<std::size_t> m_key;  // the index of the key operation the values go to
    std::string m_string;              // a string value's text, its buffer kept from value to value
    bool m_afterDelete = false;
};

Error parseError(const ParseError& e, const std::string& fileName) {
    std::string where = e.line ? fileName + ", line " + std::to_string(e.line) : fileName;
    return makeError(ErrorKind::Malformed, where + ": " + e.what);
}

Status parseWhole(std::string_view fileBytes, const std::string& fileName, const Sink& each) {
    try {
        Decoded decoded;
        decode(fileBytes, decoded);
        Parser(decoded.text, decoded.codec, each).run();
        return {};
    } catch (const ParseError& e) {
        return parseError(e, fileName);
    }
}

// A UTF-16 file read and decoded a piece at a time, each piece up to a line
// end: a surrogate pair is never cut, and the decoded text of the pieces is
// the text of the whole.
class Utf16Pieces {
public:
    struct ReadError {
        int error;
    };

    Utf16Pieces(int fd, std::size_t pieceBytes) : m_fd(fd) { grow(std::max<std::size_t>(pieceBytes, 2)); }

    // False at the end of the file; throws ReadError when it cannot be read.
    bool next(std::string_view& text) {
        if (m_end && m_kept == 0)
            return false;
        std::size_t take = 0;  // up to the last line end (a whole unit L'\n'), or all at the end
        for (std::size_t from = 0;;) {
            while (!m_end && m_kept < m_capacity) {
                const ssize_t n = ::read(m_fd, m_raw.get() + m_kept, m_capacity - m_kept);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    throw ReadError{errno};
                m_end = n == 0;
                m_kept += static_cast<std::size_t>(n);
            }
            if (m_end) {
                if (m_kept % 2 != 0)
                    throw ParseError{0, kOddUtf16};
                take = m_kept;
                break;
            }
            for (std::size_t i = m_kept & ~std::size_t{1}; i >= from + 2 && take == 0; i -= 2)
                if (m_raw[i - 2] == '\n' && m_raw[i - 1] == '\0')
                    take = i;
            if (take != 0)
                break;
            from = m_kept & ~std::size_t{1};  // a line longer than the buffer: a larger one
            grow(m_capacity * 2);
        }
        text = std::string_view(m_text.get(), utf16LEToUtf8(std::string_view(m_raw.get(), take), m_text.get()));
        std::memmove(m_raw.get(), m_raw.get() + take, m_kept - take);
        m_kept -= take;
        return true;
    }

private:
    void grow(std::size_t capacity) {
        files::Bytes raw = files::allocateBytes(capacity);
        if (m_kept)
            std::memcpy(raw.get(), m_raw.get(), m_kept);
        m_raw = std::move(raw);
        m_text = files::allocateBytes(capacity / 2 * 3);
        m_capacity = capacity;
    }

    int m_fd;
    files::Bytes m_raw;   // bytes read and not decoded yet: m_kept of m_capacity
    files::Bytes m_text;  // the decoded text of the last piece
    std::size_t m_capacity = 0;
    std::size_t m_kept = 0;
    bool m_end = false;
};

}  // namespace

Result<std::vector<RegOperation>> parseRegFile(std::string_view fileBytes, const std::string& fileName) {
    std::vector<RegOperation> ops;
    if (Status s = parseWhole(fileBytes, fileName, [&](RegOperation&& op) { ops.push_back(std::move(op)); }); !s)
        return s.error();
    return ops;
}

Status readRegFile(const std::string& fileName, const std::function<void(RegOperation&&)>& each,
                   std::size_t pieceBytes) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return makeError(ErrorKind::NotFound, fileName + ": " + std::strerror(errno));
    struct stat st {};
    char bom[2] = {};
    // A UTF-16 file of the disk is read a piece at a time; anything else
    // (a byte file, a pipe) whole.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 2 || ::pread(fd, bom, 2, 0) != 2 ||
        bom[0] != '\xFF' || bom[1] != '\xFE') {
        ::close(fd);
        auto bytes = files::readFileBytes(fileName);
        if (!bytes)
            return makeError(bytes.error().kind, fileName + ": " + bytes.error().message);
        return parseWhole(bytes->view(), fileName, each);
    }
    try {
        if (st.st_size % 2 != 0)
            throw ParseError{0, kOddUtf16};
        (void)::lseek(fd, 2, SEEK_SET);
        Utf16Pieces pieces(fd, pieceBytes);
        const Refill refill = [&](std::string_view& text) { return pieces.next(text); };
        std::string_view first;
        pieces.next(first);
        Parser(first, Codec::Utf16, each, refill).run();
        ::close(fd);
        return {};
    } catch (const ParseError& e) {
        ::close(fd);
        return parseError(e, fileName);
    } catch (const Utf16Pieces::ReadError& e) {
        ::close(fd);
        return makeError(ErrorKind::Failure, fileName + ": " + std::strerror(e.error));
    }
}

}  // namespace kestrane::reg
