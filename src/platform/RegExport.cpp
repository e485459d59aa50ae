// The registry editor file writer: the whole registry as a "Windows
// Registry Editor Version 5.00" file.

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/Hive.h"
#include "platform/HiveFormat.h"
#include "platform/RegFile.h"
#include "platform/RegFileFormat.h"
#include "platform/Text.h"

namespace kestrane::reg {

using namespace regformat;

namespace {

// Hex data is wrapped once a line passes this width, as the registry
// editors of Windows and Wine do.
constexpr std::size_t kWrapWidth = 77;

// The text of an export in UTF-16 units, handed on as little-endian bytes in
// pieces of about a megabyte. Text is written straight into the buffer:
// room() gives space for a number of units, advance() says how far it was
// filled.
class ExportWriter {
public:
    explicit ExportWriter(const std::function<bool(std::string_view)>& write) : m_write(write) {}

    char16_t* room(std::size_t units) {
        if (m_size + units > m_capacity)
            grow(m_size + units);
        return m_units.get() + m_size;
    }
    void advance(const char16_t* to) { m_size = static_cast<std::size_t>(to - m_units.get()); }
    std::size_t size() const { return m_size; }
    void rewind(std::size_t size) { m_size = size; }

    // Hands the text on once a piece is full; false once `write` refused.
    bool flushIfFull() { return m_size < kPiece || flush(); }
    bool flush() {
        if (!m_ok)
            return false;
        const std::u16string_view units(m_units.get(), m_size);
        if constexpr (std::endian::native == std::endian::little) {
            m_ok = m_write(std::string_view(reinterpret_cast<const char*>(units.data()), units.size() * 2));
        } else {
            m_bytes.clear();
            text::appendUtf16LE(m_bytes, units);
            m_ok = m_write(m_bytes);
        }
        m_size = 0;
        return m_ok;
    }

private:
    static constexpr std::size_t kPiece = 1 << 19;  // UTF-16 units
    static constexpr std::size_t kFirst = 1 << 12;

    // The buffer is never filled with zeros first: a small export (an undo
    // file of one value) should not pay for a megabyte it never uses.
    void grow(std::size_t needed) {
        const std::size_t capacity = std::max({m_capacity * 2, needed, kFirst});
        auto bigger = std::make_unique_for_overwrite<char16_t[]>(capacity);
        std::copy_n(m_units.get(), m_size, bigger.get());
        m_units = std::move(bigger);
        m_capacity = capacity;
    }

    const std::function<bool(std::string_view)>& m_write;
    std::unique_ptr<char16_t[]> m_units;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
    std::string m_bytes;
    bool m_ok = true;
};

char16_t* putAscii(char16_t* o, std::string_view s) {
    for (char c : s)
        *o++ = static_cast<char16_t>(static_cast<unsigned char>(c));
    return o;
}

// ASCII text as UTF-16 units, sixteen characters at a time where it can.
char16_t* widen(const char* p, const char* end, char16_t* o) {
#if defined(__SSE2__)
    if constexpr (std::endian::native == std::endian::little) {
        const __m128i zero = _mm_setzero_si128();
        for (; end - p >= 16; p += 16, o += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(x, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(x, zero));
        }
    }
#endif
    for (; p < end; ++p)
        *o++ = static_cast<char16_t>(static_cast<unsigned char>(*p));
    return o;
}

// Names and string data: only '\', '"', CR and LF are escaped; everything
// else is written as it is.
char16_t* putEscaped(char16_t* o, char16_t c) {
    switch (c) {
    case u'\\': *o++ = u'\\'; *o++ = u'\\'; break;
    case u'"': *o++ = u'\\'; *o++ = u'"'; break;
    case u'\r': *o++ = u'\\'; *o++ = u'r'; break;
    case u'\n': *o++ = u'\\'; *o++ = u'n'; break;
    default: *o++ = c;
    }
    return o;
}

// A name, from its UTF-8 text: at most two units a byte.
char16_t* putEscapedName(char16_t* o, std::string_view name) {
    thread_local std::u16string units;
    for (std::size_t i = 0; i < name.size();) {
        if (static_cast<unsigned char>(name[i]) < 0x80) {
            o = putEscaped(o, static_cast<char16_t>(name[i++]));
            continue;
        }
        const std::size_t start = i;
        while (i < name.size() && static_cast<unsigned char>(name[i]) >= 0x80)
            ++i;
        units.clear();
        text::appendUtf16(units, name.substr(start, i - start));
        for (char16_t c : units)
            o = putEscaped(o, c);
    }
    return o;
}

// A string value is written as text only when the text reads back as the
// same bytes: an even length and a single zero unit, the last one.
bool isPlainString(std::string_view data) {
    if (data.size() < 2 || data.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < data.size(); i += 2) {
        const bool zero = data[i] == 0 && data[i + 1] == 0;
        if (zero != (i + 2 == data.size()))
            return false;
    }
    return true;
}

// The most units a value's line takes: a name's byte gives two escaped
// units at most, a data byte three hex digits and a comma, and a wrap five
// units for every 25 bytes.
std::size_t valueRoom(const Value& v) { return 2 * v.name.size() + 4 * v.data.size() + 64; }

void appendValue(ExportWriter& w, const Value& v) {
    char16_t* const lineStart = w.room(valueRoom(v));
    char16_t* o = lineStart;
    if (v.name.empty()) {
        *o++ = u'@';
    } else {
        *o++ = u'"';
        o = putEscapedName(o, v.name);
        *o++ = u'"';
    }
    *o++ = u'=';
    const std::string_view data = v.data;
    if (v.type == REG_SZ && isPlainString(data)) {
        // String data from its UTF-16LE bytes, all but the terminating zero.
        *o++ = u'"';
        for (std::size_t i = 0; i + 2 < data.size(); i += 2)
            o = putEscaped(o, static_cast<char16_t>(static_cast<unsigned char>(data[i]) |
                                                    (static_cast<unsigned char>(data[i + 1]) << 8)));
        *o++ = u'"';
    } else if (v.type == REG_DWORD && data.size() == 4) {
        std::uint32_t dw = 0;
        for (int k = 3; k >= 0; --k)
            dw = (dw << 8) | static_cast<unsigned char>(data[static_cast<std::size_t>(k)]);
        char buf[32];
        std::snprintf(buf, sizeof buf, "dword:%08x", dw);
        o = putAscii(o, buf);
    } else {
        if (v.type == REG_BINARY) {
            o = putAscii(o, "hex:");
        } else {
            char buf[32];
            std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
            o = putAscii(o, buf);
        }
        static constexpr char16_t kDigits[] = u"0123456789abcdef";
        std::size_t width = static_cast<std::size_t>(o - lineStart);
        for (std::size_t i = 0; i < data.size(); ++i) {
            const auto byte = static_cast<unsigned char>(data[i]);
            *o++ = kDigits[byte >> 4];
            *o++ = kDigits[byte & 0xF];
            if (i + 1 == data.size())
                break;
            *o++ = u',';
            width += 3;
            if (width >= kWrapWidth) {
                o = putAscii(o, "\\\r\n  ");
                width = 2;
            }
        }
    }
    *o++ = u'\r';
    *o++ = u'\n';
    w.advance(o);
}

// The first character at or after p that is not plain text: '"', '\', a
// control character or a byte above 127; end when there is none.
const char* nextNonPlain(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    for (; end - p >= 16; p += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Signed bytes: those above 127 count as below ' '.
        const __m128i stop = _mm_or_si128(_mm_cmplt_epi8(x, space),
                                          _mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)));
        if (const int mask = _mm_movemask_epi8(stop))
            return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\')
            return p;
    }
    return end;
}

// Whether the value whose text starts at p is written in the export as the
// hive file writes it: a named or default value whose name is ASCII without
// escapes, holding a string of ASCII characters whose only escapes are a
// doubled backslash and an escaped quote, or a dword of eight lower-case
// digits, and nothing else on its line. Returns the end of that text (its
// line's '\n', or end) and sets `name`; nullptr for any other value.
const char* sameTextValue(const char* p, const char* end, std::string_view& name) {
    const char* q = p;
    if (*q == '@') {
        name = {};
        ++q;
    } else {
        const char* close = nextNonPlain(q + 1, end);
        if (close >= end || *close != '"' || close == q + 1)  // "" is the default value, written @
            return nullptr;
        name = std::string_view(q + 1, static_cast<std::size_t>(close - q - 1));
        q = close + 1;
    }
    if (q >= end || *q != '=')
        return nullptr;
    ++q;
    if (q < end && *q == '"') {
        for (++q;;) {
            q = nextNonPlain(q, end);
            if (q >= end)
                return nullptr;
            if (*q == '"')
                break;
            if (*q != '\\' || q + 1 >= end || (q[1] != '\\' && q[1] != '"'))
                return nullptr;
            q += 2;
        }
        ++q;
    } else if (end - q >= 14 && std::memcmp(q, "dword:", 6) == 0) {
        q += 6;
        for (int k = 0; k < 8; ++k, ++q)
            if (!((*q >= '0' && *q <= '9') || (*q >= 'a' && *q <= 'f')))
                return nullptr;
    } else {
        return nullptr;
    }
    return q == end || *q == '\n' ? q : nullptr;
}

// Writes the values of an unchanged key from the hive file's text: a value
// whose text is the same in both files goes through as it is, the others
// are decoded one at a time. Returns false when the file does not hold the
// values in the registry's order, each name once (a file may hold them in
// any order): the caller then writes the decoded values.
bool appendValuesFromText(ExportWriter& w, std::string_view keyText) {
    thread_local Value scratch;  // keeps its buffers from value to value
    thread_local std::string previous;
    const char* p = keyText.data();
    const char* const end = p + keyText.size();
    // Past the key line.
    while (p < end && *p != '[')
        ++p;
    p = hiveformat::lineEnd(p, end);
    if (p < end)
        ++p;
    bool first = true;
    while (p < end) {
        while (p < end && hiveformat::isBlank(*p))
            ++p;
        if (p >= end || (*p != '"' && *p != '@')) {
            p = hiveformat::lineEnd(p, end);  // a directive, a comment or a blank line
            if (p < end)
                ++p;
            continue;
        }
        std::string_view name;
        const char* next = nullptr;
        if (const char* stop = sameTextValue(p, end, name)) {
            if (!first && text::compareNames(previous, name) >= 0)
                return false;
            char16_t* o = widen(p, stop, w.room(static_cast<std::size_t>(stop - p) + 2));
            *o++ = u'\r';
            *o++ = u'\n';
            w.advance(o);
            previous.assign(name);
            next = stop < end ? stop + 1 : end;
        } else {
            std::uint32_t lines = 0;
            next = hiveformat::parseValue(p, end, &scratch, lines);
            if (!next)
                next = end;  // checked when the hive was read: cannot fail here
            if (!first && text::compareNames(previous, scratch.name) >= 0)
                return false;
            appendValue(w, scratch);
            previous.assign(scratch.name);
        }
        first = false;
        p = next;
    }
    return true;
}

bool exportTree(ExportWriter& w, const Key* key, std::u16string& name) {
    // Link keys are left out: Wine's regedit would write a link's value into
    // the key it points to, and a plain key in its place would hide the link.
    if (key->isLink() || key->deleted())
        return true;
    char16_t* o = w.room(name.size() + 8);
    o = putAscii(o, "\r\n[");
    o = std::copy(name.begin(), name.end(), o);
    o = putAscii(o, "]\r\n");
    w.advance(o);
    const std::size_t valuesStart = w.size();
    const std::string_view fileText = key->fileText();
    if (fileText.empty() || !appendValuesFromText(w, fileText)) {
        w.rewind(valuesStart);
        key->forEachValue([&](const Value& v) { appendValue(w, v); });
    }
    if (!w.flushIfFull())
        return false;
    for (const Key* sub : key->subkeys()) {
        const std::size_t length = name.size();
        name += u'\\';
        text::appendUtf16(name, sub->name());
        if (!exportTree(w, sub, name))
            return false;
        name.resize(length);
    }
    return true;
}

void appendLine(ExportWriter& w, std::string_view ascii) { w.advance(putAscii(w.room(ascii.size()), ascii)); }

}  // namespace

bool exportRegistry(const RegistryStore& store, const std::function<bool(std::string_view bytes)>& write) {
    if (!write("\xFF\xFE"))
        return false;
    ExportWriter w(write);
    appendLine(w, kVersion5);
    appendLine(w, "\r\n");
    std::u16string name;
    if (auto machine = store.openKey(Root::LocalMachine, "", KEY_READ); machine && machine->machine) {
        name = u"HKEY_LOCAL_MACHINE";
        if (!exportTree(w, machine->machine, name))
            return false;
    }
    appendLine(w, "\r\n[HKEY_USERS]\r\n");
    if (auto user = store.openKey(Root::CurrentUser, "", KEY_READ); user && user->user) {
        name = u"HKEY_USERS\\";
        for (char c : kUserSid)
            name += static_cast<char16_t>(c);
        if (!exportTree(w, user->user, name))
            return false;
    }
    appendLine(w, "\r\n");
    return w.flush();
}

std::string exportRegistry(const RegistryStore& store) {
    std::string bytes;
    exportRegistry(store, [&](std::string_view piece) {
        bytes += piece;
        return true;
    });
    return bytes;
}


std::string undoFile(std::vector<Removal> removals) {
    // Written a removal at a time, each let go once written: a repair of a
    // great many values holds the journal or the text, not both.
    std::string bytes = "\xFF\xFE";
    const std::function<bool(std::string_view)> collect = [&](std::string_view piece) {
        bytes += piece;
        return true;
    };
    ExportWriter w(collect);
    appendLine(w, kVersion5);
    appendLine(w, "\r\n");
    // Undone last change first: a key comes back before the keys below it
    // (they were deleted first), and a value overwritten twice ends as it was.
    for (; !removals.empty(); removals.pop_back()) {
        const Removal* it = &removals.back();
        appendLine(w, it->machine ? "\r\n[HKEY_LOCAL_MACHINE\\" : "\r\n[HKEY_CURRENT_USER\\");
        const std::u16string path = text::toUtf16(it->keyPath);
        w.advance(std::copy(path.begin(), path.end(), w.room(path.size())));
        appendLine(w, "]\r\n");
        for (const Value& v : it->values) {
            if (it->kind != Removal::Kind::NewValue) {
                appendValue(w, v);
                continue;
            }
            char16_t* o = w.room(2 * v.name.size() + 8);
            if (v.name.empty()) {
                *o++ = u'@';
            } else {
                *o++ = u'"';
                o = putEscapedName(o, v.name);
                *o++ = u'"';
            }
            w.advance(putAscii(o, "=-\r\n"));
        }
        w.flush();
    }
    appendLine(w, "\r\n");
    w.flush();
    return bytes;
}

}  // namespace kestrane::reg
