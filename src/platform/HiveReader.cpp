// The hive reader: Wine's registry text checked line by line and split into
// keys whose original text is kept; values are decoded only when asked for.

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/FileBytes.h"
#include "platform/HiveFormat.h"
#include "platform/Text.h"
#include "platform/WineText.h"

namespace kestrane::reg {

namespace hiveformat {

namespace {

// The first of `terminator`, '\\' and '\n' at or after p, or end. A byte
// above 127 before it clears `plain`.
inline const char* nextSpecial(const char* p, const char* end, char terminator, bool& plain) {
#if defined(__SSE2__)
    const __m128i term = _mm_set1_epi8(terminator);
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i newline = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, term), _mm_cmpeq_epi8(x, backslash)),
                                         _mm_cmpeq_epi8(x, newline));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        const auto high = static_cast<unsigned>(_mm_movemask_epi8(x));
        if (!mask) {
            plain = plain && !high;
            p += 16;
            continue;
        }
        plain = plain && !(high & ((mask & (0u - mask)) - 1));  // the bytes before the first hit
        return p + __builtin_ctz(mask);
    }
#endif
    for (; p < end; ++p) {
        const char c = *p;
        if (c == terminator || c == '\\' || c == '\n')
            return p;
        plain = plain && static_cast<unsigned char>(c) < 0x80;
    }
    return end;
}

// The end of an escaped string that runs to `terminator` on the line at p:
// the position of the terminator, or nullptr when the line ends first or an
// escape has nothing to escape. `plain` tells whether the text is ASCII
// whose only escapes are \\ and \" (most registry text), which
// copyPlain() decodes.
const char* skipEscaped(const char* p, const char* end, char terminator, bool& plain) {
    plain = true;
    for (;;) {
        p = nextSpecial(p, end, terminator, plain);
        if (p >= end || *p == '\n')
            return nullptr;
        if (*p == terminator)
            return p;
        // A backslash: the escaped character is never a terminator.
        if (p + 1 >= end || p[1] == '\n' || p[1] == '\r')
            return nullptr;
        plain = plain && (p[1] == '\\' || p[1] == '"');
        p += 2;
    }
}

// Decodes a plain text (see skipEscaped) that ends at `close`: as bytes, or
// as UTF-16LE when `wide`.
void copyPlain(const char* p, const char* close, std::string& out, bool wide) {
    out.resize(static_cast<std::size_t>(close - p) * (wide ? 2 : 1));
    char* o = out.data();
    for (; p < close; ++p) {
        char c = *p;
        if (c == '\\')
            c = *++p;
        *o++ = c;
        if (wide)
            *o++ = '\0';
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
}

// Reads the text in quotes whose opening quote is at p into `into`: UTF-8
// for a name, UTF-16LE for string data (`wide`); with `into` null it is
// only checked. Returns the position of the closing quote, or nullptr. A
// text that cannot be decoded never leaves `into` holding another value's.
const char* readQuoted(const char* p, const char* end, std::string* into, bool wide, std::u16string& units) {
    bool plain = true;
    const char* close = skipEscaped(p + 1, end, '"', plain);
    if (!close || !into)
        return close;
    if (plain) {
        copyPlain(p + 1, close, *into, wide);
        return close;
    }
    units.clear();
    if (winetext::unescape(std::string_view(p + 1, static_cast<std::size_t>(end - p - 1)), '"', units) ==
        std::string_view::npos)
        return nullptr;
    into->clear();
    if (wide) {
        into->reserve(units.size() * 2 + 2);
        text::appendUtf16LE(*into, units);
    } else {
        *into = text::toUtf8(units);
    }
    return close;
}

// Reads an escaped key path at p into units; returns the position of the
// closing ']' or nullptr.
const char* readKeyPath(const char* p, const char* end, std::u16string& units) {
    units.clear();
    std::size_t n = winetext::unescape(std::string_view(p, static_cast<std::size_t>(end - p)), ']', units);
    return n == std::string_view::npos ? nullptr : p + n;
}

}  // namespace

// Reads one value line (with its continuation lines) starting at `p`.
// Returns the position after the value's last line, or nullptr when the

// line cannot be read. With `out` null the value is only checked.
// `lines` gets the number of continuation lines consumed.
const char* parseValue(const char* p, const char* end, Value* out, std::uint32_t& lines) {
    lines = 0;
    std::u16string units;
    // Name.
    if (*p == '@') {
        if (out)
            out->name.clear();  // the value may be reused from another one
        ++p;
    } else {
        const char* close = readQuoted(p, end, out ? &out->name : nullptr, false, units);
        if (!close)
            return nullptr;
        p = close + 1;
    }
    while (p < end && isBlank(*p))
        ++p;
    if (p >= end || *p != '=')
        return nullptr;
    ++p;
    while (p < end && isBlank(*p))
        ++p;
    auto rest = [&](std::size_t k) { return static_cast<std::size_t>(end - p) >= k; };
    auto finishLine = [&](const char* q) -> const char* {
        while (q < end && (isBlank(*q) || *q == '\r'))
            ++q;
        if (q < end && *q != '\n')
            return nullptr;
        return q < end ? q + 1 : q;
    };
    std::uint32_t type = REG_SZ;
    if (rest(4) && std::memcmp(p, "str(", 4) == 0) {
        p += 4;
        type = 0;
        int digits = 0;
        for (int d; p < end && (d = text::hexDigit(*p)) >= 0; ++p, ++digits)
            type = type * 16 + static_cast<std::uint32_t>(d);
        if (!digits || !rest(3) || p[0] != ')' || p[1] != ':' || p[2] != '"')
            return nullptr;
        p += 2;
    }
    if (p < end && *p == '"') {
        const char* close = readQuoted(p, end, out ? &out->data : nullptr, true, units);
        if (!close)
            return nullptr;
        if (out) {
            out->type = type;
            out->data.append(2, '\0');
        }
        return finishLine(close + 1);
    }
    if (rest(6) && std::memcmp(p, "dword:", 6) == 0) {
        p += 6;
        std::uint32_t v = 0;
        int digits = 0;
        for (int d; p < end && (d = text::hexDigit(*p)) >= 0; ++p, ++digits)
            v = v * 16 + static_cast<std::uint32_t>(d);
        if (!digits || digits > 8)
            return nullptr;
        if (out) {
            out->type = REG_DWORD;
            out->data.assign(4, '\0');
            for (int k = 0; k < 4; ++k)
                out->data[static_cast<std::size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
        }
        return finishLine(p);
    }
    if (rest(3) && std::memcmp(p, "hex", 3) == 0) {
        p += 3;
        type = REG_BINARY;
        if (p < end && *p == '(') {
            ++p;
            type = 0;
            int digits = 0;
            for (int d; p < end && (d = text::hexDigit(*p)) >= 0; ++p, ++digits)
                type = type * 16 + static_cast<std::uint32_t>(d);
            if (!digits || p >= end || *p != ')')
                return nullptr;
            ++p;
        }
        if (p >= end || *p != ':')
            return nullptr;
        ++p;
        if (out) {
            out->type = type;
            out->data.clear();
        }
        // Bytes separated by commas; a line ending in '\' goes on below.
        for (;;) {
            // The usual form first: two digits and a comma.
            while (end - p >= 3 && p[2] == ',') {
                const int hi = text::hexDigit(p[0]);
                const int lo = text::hexDigit(p[1]);
                if ((hi | lo) < 0)
                    break;
                if (out)
                    out->data += static_cast<char>(hi * 16 + lo);
                p += 3;
            }
            while (p < end && (isBlank(*p) || *p == ','))
                ++p;
            if (p >= end)
                return p;
            if (*p == '\\') {
                // A line that goes on below needs a line below: Wine drops
                // a value cut off this way at the end of the file, and its
                // text, kept as it is, would run into the next key's line
                // once keys are written in another order.
                p = finishLine(p + 1);
                if (!p || p >= end)
                    return nullptr;
                ++lines;
                continue;
            }
            if (*p == '\n' || *p == '\r')
                return finishLine(p);
            int hi = text::hexDigit(*p);
            int lo = p + 1 < end ? text::hexDigit(p[1]) : -1;
            if (hi < 0)
                return nullptr;
            if (lo < 0) {  // a single digit
                if (out)
                    out->data += static_cast<char>(hi);
                ++p;
            } else {
                if (out)
                    out->data += static_cast<char>(hi * 16 + lo);
                p += 2;
            }
            if (p < end && !(isBlank(*p) || *p == ',' || *p == '\\' || *p == '\n' || *p == '\r'))
                return nullptr;
        }
    }
    return nullptr;
}

}  // namespace hiveformat

using namespace hiveformat;

Result<std::unique_ptr<Hive>> Hive::load(const std::string& fileName) {
    auto file = files::readFileBytes(fileName);
    if (!file)
        return makeError(file.error().kind, fileName + (file.error().kind == ErrorKind::NotFound ? ": cannot open: "
                                                                                                  : ": cannot read: ") +
                                                file.error().message);
    return parseOwned(std::move(file->bytes), file->size, fileName);
}

Result<std::unique_ptr<Hive>> Hive::parse(std::string_view content, const std::string& fileName) {
    files::Bytes text = files::allocateBytes(content.size());
    std::memcpy(text.get(), content.data(), content.size());
    return parseOwned(std::move(text), content.size(), fileName);
}

Result<std::unique_ptr<Hive>> Hive::parseOwned(files::Bytes text, std::size_t size, const std::string& fileName) {
    std::unique_ptr<Hive> hive(new Hive());
    hive->m_text = std::move(text);
    hive->m_size = size;
    hive->m_fileName = fileName;
    hive->m_root = hive->newKey("", nullptr);
    const char* const begin = hive->m_text.get();
    const char* const end = begin + size;
    auto fail = [&](std::uint32_t line, const std::string& what) {
        return makeError(ErrorKind::Malformed,
                         (fileName.empty() ? std::string("registry") : fileName) + ", line " + std::to_string(line) +
                             ": " + what);
    };

    // Line 1: the header, exactly.
    const char* eol1 = lineEnd(begin, end);
    std::string_view first(begin, static_cast<std::size_t>(eol1 - begin));
    if (!first.empty() && first.back() == '\r')
        first.remove_suffix(1);
    if (first != kHeader)
        return fail(1, "not a Wine registry file (the first line must be \"WINE REGISTRY Version 2\")");

    std::vector<Key*> stack;  // the path of the last key line
    std::vector<std::string_view> components;
    std::u16string decoded;
    std::string decodedPath;
    Key* current = nullptr;
    const char* lastContentEnd = eol1 < end ? eol1 + 1 : end;
    const char* p = lastContentEnd;
    std::uint32_t lineNo = 1;
    bool preambleDone = false;

    Section* extra = nullptr;  // a second section of a key already read
    Key* extraKey = nullptr;
    auto closeKey = [&](const char* at) {
        if (current)
            current->m_rawLen = static_cast<std::uint32_t>(at - current->m_raw);
        if (extra)
            extra->len = static_cast<std::uint32_t>(at - extra->text);
        current = nullptr;
        extra = nullptr;
    };

    while (p < end) {
        ++lineNo;
        const char* q = p;
        while (q < end && isBlank(*q))
            ++q;
        char c = q < end ? *q : '\n';
        Key* owner = current ? current : extraKey;
        if ((c == '"' || c == '@') && owner) {
            // Values, most of the file: read to their end without looking
            // for the end of the line first.
            std::uint32_t lines = 0;
            const char* after = parseValue(q, end, nullptr, lines);
            if (!after)
                return fail(lineNo, "cannot read this value");
            lineNo += lines;
            lastContentEnd = after;
            p = after;
            continue;
        }
        if (c == '\n') {  // a blank line
            p = q < end ? q + 1 : end;
            continue;
        }
        if (c == '[') {
            // Fast path: an ASCII path whose only escapes are the "\\"
            // separators, split as it is read.
            components.clear();
            const char* close = nullptr;
            bool plain = true;
            for (const char* r = q + 1, *start = r;;) {
                r = nextSpecial(r, end, ']', plain);
                if (r < end && *r == ']') {
                    if (r > start)
                        components.emplace_back(start, static_cast<std::size_t>(r - start));
                    close = r;
                    break;
                }
                if (r + 1 >= end || *r != '\\' || r[1] != '\\') {
                    plain = false;  // the end of the line, or an escape
                    break;
                }
                if (r > start)
                    components.emplace_back(start, static_cast<std::size_t>(r - start));
                r += 2;
                start = r;
            }
            if (!plain) {
                components.clear();
                decoded.clear();
                close = readKeyPath(q + 1, end, decoded);
                if (!close)
                    return fail(lineNo, "key line without closing ']'");
                decodedPath = text::toUtf8(decoded);
                // Split at '\'.
                std::string_view path = decodedPath;
                for (std::size_t start = 0; start <= path.size();) {
                    std::size_t sep = path.find('\\', start);
                    std::size_t stop = sep == std::string_view::npos ? path.size() : sep;
                    if (stop > start)
                        components.push_back(path.substr(start, stop - start));
                    if (sep == std::string_view::npos)
                        break;
                    start = stop + 1;
                }
            }
            const char* after = close + 1;
            while (after < end && (isBlank(*after) || (*after >= '0' && *after <= '9') || *after == '\r'))
                ++after;
            if (after < end && *after != '\n')
                return fail(lineNo, "unexpected text after the key name");
            const char* next = after < end ? after + 1 : end;
            for (std::string_view comp : components)
                if (comp.size() > 255 && text::utf16Length(comp) > 255)
                    return fail(lineNo, "key name longer than 255 characters");
            closeKey(lastContentEnd);
            if (!preambleDone) {
                hive->m_preamble.assign(begin, lastContentEnd);
                preambleDone = true;
            }
            // Walk down from the deepest common ancestor of the previous key.
            std::size_t common = 0;
            while (common < stack.size() && common < components.size() &&
                   (stack[common]->m_name == components[common] ||
                    text::equalNames(stack[common]->m_name, components[common])))
                ++common;
            stack.resize(common);
            Key* parent = common ? stack.back() : hive->m_root;
            for (std::size_t k = common; k < components.size(); ++k) {
                auto& subs = parent->m_subkeys;
                Key* child = nullptr;
                if (subs.empty() || text::compareNames(subs.back()->m_name, components[k]) < 0) {
                    child = hive->newKey(std::string(components[k]), parent);
                    subs.push_back(child);
                } else {
                    auto it = std::lower_bound(subs.begin(), subs.end(), components[k], nameLess);
                    if (it != subs.end() && text::equalNames((*it)->m_name, components[k])) {
                        child = *it;
                    } else {
                        child = hive->newKey(std::string(components[k]), parent);
                        subs.insert(it, child);
                    }
                }
                stack.push_back(child);
                parent = child;
            }
            Key* key = parent;
            if (key->m_raw) {
                // The same key twice: Wine merges the sections. The key is
                // then written anew if the hive is saved.
                closeKey(lastContentEnd);
                hive->m_extraSections.emplace_back(key, Section{lastContentEnd, 0});
                key->m_dirty = true;
                key->m_inExtraSections = true;
                current = nullptr;
                extra = &hive->m_extraSections.back().second;
                extraKey = key;
                lastContentEnd = next;
                p = next;
                continue;
            }
            extra = nullptr;
            extraKey = nullptr;
            key->m_raw = lastContentEnd;
            key->m_rawLine = lineNo;
            current = key;
            lastContentEnd = next;
            p = next;
            continue;
        }
        const char* eol = lineEnd(q, end);
        const char* next = eol < end ? eol + 1 : end;
        if (c == '\r' || c == ';') {  // a blank line or a comment
            p = next;
            if (c == ';')
                lastContentEnd = next;
            continue;
        }
        if (!owner) {
            // Before the first key: only '#' lines (such as #arch) belong here.
            if (c == '#') {
                lastContentEnd = next;
                p = next;
                continue;
            }
            return fail(lineNo, "a value before the first key");
        }
        if (c == '#') {
            std::string_view directive(q, static_cast<std::size_t>(next - q));
            if (directive.substr(0, 5) == "#link")
                owner->m_link = true;
            else if (directive.substr(0, 7) == "#class=")
                owner->m_hasClass = true;
            lastContentEnd = next;
            p = next;
            continue;
        }
        return fail(lineNo, "unrecognized line");
    }
    closeKey(end);
    if (!preambleDone)
        hive->m_preamble.assign(begin, size);
    // The further sections of each key side by side, in the file's order, so
    // that a key finds its own without going through everyone's.
    std::stable_sort(hive->m_extraSections.begin(), hive->m_extraSections.end(),
                     [](const auto& a, const auto& b) { return std::less<const Key*>()(a.first, b.first); });
    return hive;
}

}  // namespace kestrane::reg
