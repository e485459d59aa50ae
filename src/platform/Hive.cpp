/*
 * Implements registry values, the keys of a hive and the hive's key arena and lookup. Value keeps
 * the registry's raw bytes, and its factories encode UTF-8 text as UTF-16LE and DWORDs as
 * little-endian bytes. A key keeps the text it was read from (m_raw, plus any further sections the
 * hive holds for it) and decodes its values only when asked. Read-only calls decode into a
 * thread_local scratch list or hand out a list and drop it, while a change materializes a Body and
 * sets m_dirty, after which the Body is the key's values. Every change goes through touch(), which
 * stamps the key's time and marks the hive dirty.
 */
#include "platform/Hive.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <unordered_set>

#include "platform/HiveFormat.h"
#include "platform/Text.h"
#include "platform/WineText.h"

namespace kestrane::reg {

using namespace hiveformat;

// ---------------------------------------------------------------- Value

Value Value::string(std::string name, std::string_view utf8, std::uint32_t type) {
    Value v;
    v.name = std::move(name);
    v.type = type;
    text::appendUtf16LE(v.data, text::toUtf16(utf8));
    // The terminating zero unit is two zero bytes, so "ab" becomes 61 00 62 00 00 00.
    v.data.append(2, '\0');
    return v;
}

// Each item ends with a zero unit and one more zero unit ends the list. {"a","b"} becomes a\0 b\0
// \0 in UTF-16LE, and an empty list gives just 00 00.
Value Value::multiString(std::string name, const std::vector<std::string>& items) {
    Value v;
    v.name = std::move(name);
    v.type = REG_MULTI_SZ;
    for (const auto& item : items) {
        text::appendUtf16LE(v.data, text::toUtf16(item));
        v.data.append(2, '\0');
    }
    v.data.append(2, '\0');
    return v;
}

Value Value::dword(std::string name, std::uint32_t dw) {
    Value v;
    v.name = std::move(name);
    v.type = REG_DWORD;
    // Little-endian: 0x12345678 becomes the bytes 78 56 34 12.
    for (int k = 0; k < 4; ++k)
        v.data += static_cast<char>((dw >> (8 * k)) & 0xFF);
    return v;
}

Value Value::binary(std::string name, std::string bytes, std::uint32_t type) {
    Value v;
    v.name = std::move(name);
    v.type = type;
    v.data = std::move(bytes);
    return v;
}

std::u16string Value::units() const {
    std::u16string u = text::fromUtf16LE(data);
    // Only one trailing zero is dropped, so a multi-string keeps its inner zeros and all but its
    // final one.
    if (!u.empty() && u.back() == 0)
        u.pop_back();
    return u;
}

std::string Value::text() const {
    std::u16string u = text::fromUtf16LE(data);
    // Text stops at the first zero unit, so a multi-string yields only its first item.
    auto zero = u.find(char16_t{0});
    if (zero != std::u16string::npos)
        u.resize(zero);
    return text::toUtf8(u);
}

std::optional<std::uint32_t> Value::asDword() const {
    if (data.size() != 4)
        return std::nullopt;
    std::uint32_t dw = 0;
    // Rebuilds the little-endian value from byte 3 down. Any size other than 4, a QWORD included,
    // gives nullopt.
    for (int k = 3; k >= 0; --k)
        dw = (dw << 8) | static_cast<unsigned char>(data[static_cast<std::size_t>(k)]);
    return dw;
}

// ---------------------------------------------------------------- Key

std::uint64_t filetimeNow() {
    // The clock of the last timer tick: a change stamps its key, and a large
    // import makes millions of changes. A few milliseconds do not matter.
    struct timespec ts {};
    // The system clock is the fallback when the coarse clock fails or reads before 1970. Both
    // paths give 100 ns ticks counted from 1601.
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &ts) != 0 || ts.tv_sec < 0) {
        auto now = std::chrono::system_clock::now().time_since_epoch();
        return kTicks1601To1970 +
               static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100);
    }
    return kTicks1601To1970 + static_cast<std::uint64_t>(ts.tv_sec) * kTicksPerSecond +
           static_cast<std::uint64_t>(ts.tv_nsec) / 100;
}

std::string Key::path() const {
    // The root has an empty path, so its children's paths start without a separator.
    if (!m_parent)
        return {};
    std::string p = m_parent->path();
    if (!p.empty())
        p += '\\';
    p += m_name;
    return p;
}

Key* Key::findSubkey(std::string_view name) const {
    // The binary search relies on m_subkeys being sorted by compareNames, and equalNames confirms
    // the slot found.
    auto it = std::lower_bound(m_subkeys.begin(), m_subkeys.end(), name, nameLess);
    if (it != m_subkeys.end() && text::equalNames((*it)->name(), name))
        return *it;
    return nullptr;
}

// Decodes the raw text of the key: values, and the lines that are not values.
// Decodes the raw text of the key into values[0, count) (reusing the
// elements already there) and, when wanted, the lines that are not values.
std::size_t Key::decodeValues(std::vector<Value>& values, std::vector<std::string>* extraLines) const {
    std::size_t count = 0;
    std::unordered_set<std::string_view> extraSeen;  // the lines kept in extraLines, in the file's text
    // Parses one section of the key's text. The key line is skipped by going to the first '[' and
    // then past its newline.
    auto sectionOf = [&](const char* text, std::uint32_t len) {
        const char* p = text;
        const char* end = text + len;
        // Skip the separator and the key line.
        while (p < end && *p != '[')
            ++p;
        while (p < end && *p != '\n')
            ++p;
        if (p < end)
            ++p;
        while (p < end) {
            const char* line = p;
            while (p < end && isBlank(*p))
                ++p;
            // Elements of `values` past `count` are reused rather than rebuilt, so their strings
            // keep their buffers.
            if (p < end && (*p == '"' || *p == '@')) {
                if (values.size() <= count)
                    values.emplace_back();
                Value& v = values[count];
                std::uint32_t lines = 0;
                const char* next = parseValue(p, end, &v, lines);
                p = next ? next : end;  // checked at load: cannot fail here
                ++count;
                continue;
            }
            const char* eol = lineEnd(p, end);
            const char* next = eol < end ? eol + 1 : end;
            std::string_view content(p, static_cast<std::size_t>(next - p));
            // The stamp is hex, read up to the first non-hex character. It is taken only while
            // m_modified is still zero, so the first stamp in the file wins and a stamp set by
            // touch() is kept.
            if (content.substr(0, 6) == "#time=") {
                if (!m_modified) {
                    std::uint64_t t = 0;
                    for (std::size_t k = 6; k < content.size() && text::hexDigit(content[k]) >= 0; ++k)
                        t = t * 16 + static_cast<std::uint64_t>(text::hexDigit(content[k]));
                    m_modified = t;
                }
            } else if (extraLines && !content.empty() && content[0] == '#') {
                // The kept line starts at the line start with its leading blanks, while `content`
                // starts after them. extraSeen keeps a line repeated across sections only once.
                std::string_view l(line, static_cast<std::size_t>(next - line));
                if (!l.empty() && l.back() == '\n')
                    l.remove_suffix(1);
                if (extraSeen.insert(l).second)
                    extraLines->push_back(std::string(l) + '\n');
            }
            p = next;
        }
    };
    if (m_raw)
        sectionOf(m_raw, m_rawLen);
    // The reader stable-sorts m_extraSections by key pointer, so lower_bound finds this key's run,
    // and within the run the sections stay in file order.
    if (m_inExtraSections) {
        const auto& extra = m_hive->m_extraSections;  // in key order (see the reader)
        auto it = std::lower_bound(extra.begin(), extra.end(), this, [](const auto& e, const Key* k) {
            return std::less<const Key*>()(e.first, k);
        });
        for (; it != extra.end() && it->first == this; ++it)
            sectionOf(it->second.text, it->second.len);
    }
    auto less = [](const Value& a, const Value& b) { return text::compareNames(a.name, b.name) < 0; };
    auto last = values.begin() + static_cast<std::ptrdiff_t>(count);
    // The is_sorted check skips sorting values that already come in order. stable_sort keeps equal
    // names in file order for the merge below.
    if (!std::is_sorted(values.begin(), last, less))
        std::stable_sort(values.begin(), last, less);
    // The same name twice (now side by side, in the file's order): the first
    // spelling stays, the last data wins. Swapped, not moved, so that the
    // strings of a reused list keep their buffers.
    std::size_t kept = 0;
    // Worked case: names A, a, B with data 1, 2, 3 leave "A" with data 2 at index 0 and B at index
    // 1, and the result is 2. With count 0 the result is 0, not kept + 1.
    for (std::size_t i = 1; i < count; ++i) {
        if (text::equalNames(values[kept].name, values[i].name)) {
            values[kept].type = values[i].type;
            values[kept].data.swap(values[i].data);
        } else if (++kept != i) {
            std::swap(values[kept], values[i]);
        }
    }
    return count == 0 ? 0 : kept + 1;
}

// Runs at most once per Body. The decoded list is cut to the merged count.
void Key::materialize() const {
    if (m_body)
        return;
    auto body = std::make_unique<Body>();
    body->values.resize(decodeValues(body->values, &body->extraLines));
    m_body = std::move(body);
}

void Key::forEachValue(const std::function<void(const Value&)>& fn) const {
    if (m_deleted || m_link)
        return;
    if (m_body) {
        for (const Value& v : m_body->values)
            fn(v);
        return;
    }
    // Only the first `count` elements are this key's values. Later ones are left over from an
    // earlier key.
    thread_local std::vector<Value> scratch;  // its strings keep their buffers from key to key
    const std::size_t count = decodeValues(scratch, nullptr);
    for (std::size_t i = 0; i < count; ++i)
        fn(scratch[i]);
}

std::string_view Key::fileText() const {
    // Empty whenever the stored bytes may no longer match the key's values, or there are none.
    if (m_dirty || m_deleted || m_inExtraSections || m_body || !m_raw)
        return {};
    return {m_raw, m_rawLen};
}

std::vector<Value> Key::values() const {
    if (m_deleted || m_link)
        return {};
    materialize();
    // A dirty key returns a copy and keeps its Body, which is then its only copy of the values.
    if (!m_dirty) {  // keys that are only read keep nothing decoded
        std::vector<Value> v = std::move(m_body->values);
        m_body.reset();
        return v;
    }
    return m_body->values;
}

std::vector<std::string> Key::valueNames() const {
    std::vector<std::string> names;
    // Decodes the whole key through values(), the same as a full read.
    for (auto& v : values())
        names.push_back(std::move(v.name));
    return names;
}

std::optional<Value> Key::value(std::string_view name) const {
    for (auto& v : values())
        if (text::equalNames(v.name, name))
            return std::move(v);
    return std::nullopt;
}

std::optional<bool> Key::holdsSame(const Value& v) const {
    if (m_deleted || m_link)
        return std::nullopt;
    auto same = [&](const Value& held) { return held.type == v.type && held.data == v.data; };
    if (m_body) {  // sorted, each name once
        const auto& vals = m_body->values;
        auto it = std::lower_bound(vals.begin(), vals.end(), v.name, [](const Value& a, const std::string& n) {
            return text::compareNames(a.name, n) < 0;
        });
        if (it != vals.end() && text::equalNames(it->name, v.name))
            return same(*it);
        return std::nullopt;
    }
    // Without a Body the values are decoded into scratch. After the merge each name appears once,
    // so the first match is the only one.
    thread_local std::vector<Value> scratch;
    const std::size_t count = decodeValues(scratch, nullptr);
    for (std::size_t i = 0; i < count; ++i)
        if (text::equalNames(scratch[i].name, v.name))
            return same(scratch[i]);
    return std::nullopt;
}

void Key::touch() {
    materialize();
    m_dirty = true;
    // The hive's injected clock, when set, replaces the system clock.
    m_modified = m_hive->m_now ? m_hive->m_now() : filetimeNow();
    m_hive->m_dirty = true;
}

Key* Key::createSubkey(std::string_view name) {
    if (m_deleted || m_link)
        return nullptr;
    // An existing key is returned before the name checks, without touch(), so asking again changes
    // nothing.
    auto it = std::lower_bound(m_subkeys.begin(), m_subkeys.end(), name, nameLess);
    if (it != m_subkeys.end() && text::equalNames((*it)->name(), name))
        return *it;
    // Names are limited to 255 UTF-16 units. utf16Length runs only when the byte length exceeds
    // 255, because UTF-8 never has more units than bytes. Empty names and names holding '\' are
    // refused.
    if (name.empty() || name.find('\\') != std::string_view::npos ||
        (name.size() > 255 && text::utf16Length(name) > 255))
        return nullptr;
    Key* k = m_hive->newKey(std::string(name), this);
    m_subkeys.insert(it, k);
    // The new key is touched so that it is written anew. The parent is touched because its subkey
    // list changed.
    k->touch();
    touch();
    return k;
}

bool Key::setValue(Value v) {
    // UTF-8 text has no more UTF-16 units than bytes.
    if (m_deleted || m_link || (v.name.size() > 16383 && text::utf16Length(v.name) > 16383))
        return false;
    // touch() materializes the Body, so m_body is set for the lines below.
    touch();
    auto& vals = m_body->values;
    // Values mostly come in the registry's order: a new last one goes on the end.
    if (vals.empty() || text::compareNames(vals.back().name, v.name) < 0) {
        vals.push_back(std::move(v));
        return true;
    }
    // The binary search relies on the Body's values staying sorted with each name once.
    auto it = std::lower_bound(vals.begin(), vals.end(), v.name,
                               [](const Value& a, const std::string& n) { return text::compareNames(a.name, n) < 0; });
    // A replacement keeps the existing name's spelling.
    if (it != vals.end() && text::equalNames(it->name, v.name)) {
        it->type = v.type;
        it->data = std::move(v.data);
    } else {
        vals.insert(it, std::move(v));
    }
    return true;
}

bool Key::deleteValue(std::string_view name) {
    if (m_deleted || m_link)
        return false;
    materialize();
    auto& vals = m_body->values;
    auto it = std::lower_bound(vals.begin(), vals.end(), name,
                               [](const Value& a, std::string_view n) { return text::compareNames(a.name, n) < 0; });
    if (it == vals.end() || !text::equalNames(it->name, name)) {
        // A miss on an unchanged key drops the Body just decoded, leaving the key as it was.
        if (!m_dirty)
            m_body.reset();
        return false;
    }
    vals.erase(it);
    touch();
    return true;
}

bool Key::deleteSubkey(std::string_view name) {
    if (m_deleted || m_link)
        return false;
    auto it = std::lower_bound(m_subkeys.begin(), m_subkeys.end(), name, nameLess);
    if (it == m_subkeys.end() || !text::equalNames((*it)->name(), name))
        return false;
    Key* k = *it;
    // The removed key stays in the arena marked deleted, so pointers to it remain valid and refuse
    // further operations.
    if (!k->m_subkeys.empty() || k->m_link)
        return false;
    k->m_deleted = true;
    k->m_body.reset();
    m_subkeys.erase(it);
    touch();
    return true;
}

// ---------------------------------------------------------------- Hive

Hive::Hive() = default;
Hive::~Hive() = default;

// emplace_back on a deque never moves existing elements, so Key pointers stay valid as keys are
// added.
Key* Hive::newKey(std::string name, Key* parent) {
    Key& k = m_keys.emplace_back();
    k.m_name = std::move(name);
    k.m_parent = parent;
    k.m_hive = this;
    return &k;
}

// Scans the preamble line by line and drops a trailing '\r'. The first "#arch=" line wins.
std::string Hive::arch() const {
    std::string_view rest = m_preamble;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.substr(0, 6) == "#arch=")
            return std::string(line.substr(6));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return {};
}

std::unique_ptr<Hive> Hive::empty(std::string_view relativeTo, std::string_view arch) {
    std::string text(kHeader);
    text += "\n;; All keys relative to ";
    winetext::escape(text, text::toUtf16(relativeTo), true);
    text += "\n\n";
    if (!arch.empty()) {
        text += "#arch=";
        text += arch;
        text += '\n';
    }
    // The text starts with the exact header line that the reader requires on its first line.
    auto r = parse(std::move(text), "");
    auto hive = std::move(r.value());
    hive->m_dirty = true;  // a new hive has never been written
    return hive;
}

// Empty components are skipped, so leading, trailing or doubled separators change nothing. A
// missing component gives nullptr. A link key can be the result when it is the last component, but
// the walk never passes through one.
Key* Hive::find(std::string_view path) const {
    Key* k = m_root;
    std::size_t start = 0;
    while (k && start <= path.size()) {
        std::size_t sep = path.find('\\', start);
        std::string_view comp = path.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start);
        if (!comp.empty()) {
            if (k->m_link)
                return nullptr;  // never through a link
            k = k->findSubkey(comp);
        }
        if (sep == std::string_view::npos)
            break;
        start = sep + 1;
    }
    return k;
}

}  // namespace kestrane::reg
