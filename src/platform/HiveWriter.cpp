// The hive writer: keys that did not change go back with the bytes they
// were read from; changed keys are written as Wine's server writes them.

#include <cstdio>

#include "platform/HiveFormat.h"
#include "platform/Text.h"
#include "platform/WineText.h"

namespace kestrane::reg {

using namespace hiveformat;

namespace {

// winetext::escape() of UTF-8 text: printable ASCII goes straight from the
// bytes, the rest from the first other byte on is escaped as units. Only
// the units that are not printable ASCII look at the unit after them, so
// the two parts are escaped alike either way.
void escapeUtf8(std::string& out, std::string_view utf8, bool keyName) {
    const char e0 = keyName ? '[' : '"';
    const char e1 = keyName ? ']' : '"';
    std::size_t i = 0;
    for (; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const auto b = static_cast<unsigned char>(c);
        if (b < 32 || b > 127)
            break;
        if (c == '\\' || c == e0 || c == e1)
            out += '\\';
        out += c;
    }
    if (i < utf8.size())
        winetext::escape(out, text::toUtf16(utf8.substr(i)), keyName);
}

// The same for string data: UTF-16LE bytes, an even number of them.
void escapeUtf16LE(std::string& out, std::string_view bytes) {
    std::size_t i = 0;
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
            char buf[16];
            std::snprintf(buf, sizeof buf, "dword:%08x\n", dw);
            out += buf;
            return;
        }
        break;
    default:
        break;
    }
    if (v.type == REG_BINARY) {
        out += "hex:";
    } else {
        char buf[24];
        std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
        out += buf;
    }
    std::size_t count = out.size() - start;
    static const char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < n; ++i) {
        auto b = static_cast<unsigned char>(v.data[i]);
        out += kHex[b >> 4];
        out += kHex[b & 15];
        count += 2;
        if (i + 1 < n) {
            out += ',';
            if (++count > 76) {
                out += "\\\n  ";
                count = 2;
            }
        }
    }
    out += '\n';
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

bool Hive::serialize(const std::function<bool(std::string_view)>& write) const {
    // Handed on in pieces of about a megabyte: a large hive is never held
    // twice, once as keys and once as text.
    constexpr std::size_t kPiece = 1 << 20;
    std::string out;
    out.reserve(kPiece + 4096);
    out += m_preamble;
    // Depth first, in the registry's order.
    std::vector<const Key*> todo{m_root};
    while (!todo.empty()) {
        const Key* k = todo.back();
        todo.pop_back();
        for (auto it = k->m_subkeys.rbegin(); it != k->m_subkeys.rend(); ++it)
            todo.push_back(*it);
        if (!k->m_dirty) {
            if (k->m_raw) {
                // The file's last key may end without a newline; written
                // before another key it must not run into that key's line.
                if (!out.empty() && out.back() != '\n')
                    out += '\n';
                out.append(k->m_raw, k->m_rawLen);
            }
            continue;
        }
        k->materialize();
        const auto& body = *k->m_body;
        bool hasClass = false;
        for (const auto& l : body.extraLines)
            hasClass = hasClass || l.compare(0, 7, "#class=") == 0;
        if (body.values.empty() && !k->m_subkeys.empty() && !hasClass && !k->m_link)
            continue;  // implied by its subkeys
        out += "\n[";
        appendKeyPath(out, k);
        std::uint64_t t = k->m_modified;
        char buf[64];
        std::snprintf(buf, sizeof buf, "] %u\n#time=%x%08x\n",
                      static_cast<unsigned>(t >= kTicks1601To1970 ? (t - kTicks1601To1970) / kTicksPerSecond : 0),
                      static_cast<unsigned>(t >> 32), static_cast<unsigned>(t & 0xFFFFFFFFu));
        out += buf;
        for (const auto& l : body.extraLines)
            out += l;
        for (const auto& v : body.values)
            dumpValue(out, v);
        if (out.size() >= kPiece) {
            if (!write(out))
                return false;
            out.clear();
        }
    }
    return write(out);
}

}  // namespace kestrane::reg
