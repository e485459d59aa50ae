// .reg files: reading both formats, writing Wine's format, and applying a
// file to the registry store.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/Hive.h"
#include "platform/RegFile.h"
#include "platform/RegistryStore.h"
#include "platform/Text.h"
#include "support/TempPrefix.h"

using namespace kestrane;
using namespace kestrane::reg;
using Kind = RegOperation::Kind;

namespace {

// A Version 5.00 file as Windows and Wine write it: BOM, UTF-16LE, CRLF.
std::string unicodeFile(std::string_view utf8) {
    // Each LF gets a CR put before it, so test text written with plain LF comes out with CRLF line
    // ends; for example "a\nb" becomes "a\r\nb".
    std::string crlf;
    for (char c : utf8) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    // FF FE is the UTF-16 little-endian byte-order mark, which the parser needs to take the rest
    // as UTF-16LE rather than as a byte file.
    std::string bytes = "\xFF\xFE";
    // Every UTF-16 unit is written low byte first, so 'é' (U+00E9) becomes E9 00; a character
    // outside the BMP arrives as two surrogate units and each is written the same way.
    for (char16_t u : text::toUtf16(crlf)) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

// An exported file back to UTF-8 text with LF line ends.
std::string exportText(const std::string& bytes) {
    // A missing mark is reported but the decoding still runs, so the text comparison that follows
    // also shows what went wrong.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    // Starting at 2 skips the byte-order mark, and `i + 1 < size` pairs the bytes into units, so a
    // trailing odd byte is dropped.
    std::u16string units;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       (static_cast<unsigned char>(bytes[i + 1]) << 8));
    // Every CR is dropped, so CRLF line ends compare equal to the LF text of the expected strings;
    // quoted values write CR as the escape \r, so no data is lost here.
    std::string out;
    for (char c : text::toUtf8(units))
        if (c != '\r')
            out += c;
    return out;
}

// Registry string data is UTF-16LE with a zero unit at the end, so by default two zero bytes
// follow: u"AB" gives 41 00 42 00 00 00, and with terminate false only 41 00 42 00.
std::string utf16(std::u16string_view units, bool terminate = true) {
    std::string bytes;
    for (char16_t u : units) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    if (terminate)
        bytes.append(2, '\0');
    return bytes;
}

// The header constants turn the bodies into whole hive files; each body adds "[Key] time"
// sections, and a failed parse is reported through EXPECT before the store is built.
std::unique_ptr<RegistryStore> storeOf(std::string_view systemBody, std::string_view userBody = "") {
    auto machine = Hive::parse(std::string(test::kSystemHeader) + std::string(systemBody), "system.reg");
    auto user = Hive::parse(std::string(test::kUserHeader) + std::string(userBody), "user.reg");
    EXPECT_TRUE(machine.ok()) << machine.error().message;
    EXPECT_TRUE(user.ok()) << user.error().message;
    return RegistryStore::fromHives(std::move(machine.value()), std::move(user.value()));
}

// On a failed parse this returns an empty list, so a test's ASSERT on the count stops it rather
// than indexing into nothing.
std::vector<RegOperation> parseOk(std::string_view bytes) {
    auto ops = parseRegFile(bytes, "test.reg");
    EXPECT_TRUE(ops.ok()) << ops.error().message;
    return ops.ok() ? ops.value() : std::vector<RegOperation>{};
}

// When the bytes parse after all, the empty message makes each prefix or substring check fail with
// a readable report.
std::string parseError(std::string_view bytes) {
    auto ops = parseRegFile(bytes, "bad.reg");
    EXPECT_FALSE(ops.ok());
    return ops.ok() ? std::string() : ops.error().message;
}

// An absent key gives nullopt just as an absent value does, so tests can check both "key missing"
// and "value missing" by testing the result as a bool.
std::optional<Value> valueAt(const RegistryStore& store, Root root, std::string_view path, std::string_view name) {
    auto key = store.openKey(root, path);
    if (!key)
        return std::nullopt;
    return store.queryValue(*key, name);
}

// Every key and value of the store, for comparing two registries.
void dumpKey(const Key* key, const std::string& name, std::string& out) {
    // One line per key, marked "link" for link keys, then one line per value as name=type:raw data
    // bytes; dumps compare equal only when keys, values and their order all match.
    out += '[' + name + (key->isLink() ? "] link\n" : "]\n");
    for (const Value& v : key->values())
        out += "  " + v.name + '=' + std::to_string(v.type) + ':' + v.data + '\n';
    for (const Key* sub : key->subkeys())
        dumpKey(sub, name + '\\' + std::string(sub->name()), out);
}

// Machine first, then user: two registries are the same for these tests when this text is
// identical.
std::string dump(RegistryStore& store) {
    std::string out;
    dumpKey(store.machineHive().root(), "HKLM", out);
    dumpKey(store.userHive().root(), "HKCU", out);
    return out;
}


// Values as Wine 8.0 holds them in user.reg, and what Wine's regedit /E wrote
// for them: every type, escapes, non-ASCII text, and the hex wrap at several
// name lengths.
const std::string kHiveKeys =
    "[Software\\\\KTest] 1415965319\n"
    "#time=1d0000000000000\n"
    "@=\"default\"\n"
    "\"be\"=hex(5):01,02,03,04\n"
    "\"big\"=hex(ffff0007):01,02\n"
    "\"ctl\"=\"a\\tb\\nc\\rd\"\n"
    "\"dw\"=dword:0000abcd\n"
    "\"dw0\"=hex(4):\n"
    "\"e\"=hex(2):00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\n"
    "  16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,\\\n"
    "  2f,30,31,32,33,34,35,36,37,38,39,3a,3b,3c,3d,3e,3f,40,41,42,43,44,45,46,47,\\\n"
    "  48,49,4a,4b,4c,4d,4e,4f,50,51,52,53,54,55,56,57,58,59,5a,5b,5c,5d,5e,5f,60,\\\n"
    "  61,62,63\n"
    "\"eeee\"=hex(2):00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,\\\n"
    "  15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,\\\n"
    "  2e,2f,30,31,32,33,34,35,36,37,38,39,3a,3b,3c,3d,3e,3f,40,41,42,43,44,45,46,\\\n"
    "  47,48,49,4a,4b,4c,4d,4e,4f,50,51,52,53,54,55,56,57,58,59,5a,5b,5c,5d,5e,5f,\\\n"
    "  60,61,62,63\n"
    "\"empty_bin\"=hex:\n"
    "\"esc\"=\"a\\\\b\\\"c\"\n"
    "\"exp\"=str(2):\"%PATH%;x\"\n"
    "\"exp_odd\"=hex(2):41\n"
    "\"f\"=hex(ffff0007):00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,\\\n"
    "  14,15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,\\\n"
    "  2d,2e,2f,30,31,32,33,34,35,36,37,38,39,3a,3b,3c,3d,3e,3f,40,41,42,43,44,45,\\\n"
    "  46,47,48,49,4a,4b,4c,4d,4e,4f,50,51,52,53,54,55,56,57,58,59,5a,5b,5c,5d,5e,\\\n"
    "  5f,60,61,62,63\n"
    "\"fff\"=hex(ffff0007):00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,\\\n"
    "  13,14,15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,\\\n"
    "  2c,2d,2e,2f,30,31,32,33,34,35,36,37,38,39,3a,3b,3c,3d,3e,3f,40,41,42,43,44,\\\n"
    "  45,46,47,48,49,4a,4b,4c,4d,4e,4f,50,51,52,53,54,55,56,57,58,59,5a,5b,5c,5d,\\\n"
    "  5e,5f,60,61,62,63\n"
    "\"multi\"=str(7):\"a\\0bc\\0\\0\"\n"
    "\"multi_empty\"=hex(7):\n"
    "\"n\\nl\"=\"v\"\n"
    "\"na\\\"me\\\\x\"=\"v\"\n"
    "\"none\"=hex(0):\n"
    "\"none2\"=hex(0):01\n"
    "\"qw\"=hex(b):01,02,03,04,05,06,07,08\n"
    "\"sz\"=\"hello\"\n"
    "\"uni\"=\"h\\xe9llo \\xd83d\\xde00\"\n"
    "\"uniname\\xe9\"=\"v\"\n"
    "\"w\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\n"
    "  17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,2f,\\\n"
    "  30,31,32,33,34,35,36,37,38,39,3a,3b,3c,3d,3e,3f,40,41,42,43,44,45,46,47,48,\\\n"
    "  49,4a,4b,4c,4d,4e,4f,50,51,52,53,54,55,56,57,58,59,5a,5b,5c,5d,5e,5f,60,61,\\\n"
    "  62,63\n"
    "\"wwww\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\n"
    "  16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,\\\n"
    "  2f,30,31,32,33,34,35,36,37,38,39,3a,3b,3c,3d,3e,3f,40,41,42,43,44,45,46,47,\\\n"
    "  48,49,4a,4b,4c,4d,4e,4f,50,51,52,53,54,55,56,57,58,59,5a,5b,5c,5d,5e,5f,60,\\\n"
    "  61,62,63\n"
    "\"wwwww\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\n"
    "  16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,\\\n"
    "  2f,30,31,32,33,34,35,36,37,38,39,3a,3b,3c,3d,3e,3f,40,41,42,43,44,45,46,47,\\\n"
    "  48,49,4a,4b,4c,4d,4e,4f,50,51,52,53,54,55,56,57,58,59,5a,5b,5c,5d,5e,5f,60,\\\n"
    "  61,62,63\n"
    "\"wwwwwwwwwwwwwwwwwwwwww\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,\\\n"
    "  10,11,12,13,14,15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,\\\n"
    "  29,2a,2b,2c,2d,2e,2f,30,31,32,33,34,35,36,37,38,39,3a,3b,3c,3d,3e,3f,40,41,\\\n"
    "  42,43,44,45,46,47,48,49,4a,4b,4c,4d,4e,4f,50,51,52,53,54,55,56,57,58,59,5a,\\\n"
    "  5b,5c,5d,5e,5f,60,61,62,63\n"
    "\"wwwwwwwwwwwwwwwwwwwwwww\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,\\\n"
    "  10,11,12,13,14,15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,\\\n"
    "  29,2a,2b,2c,2d,2e,2f,30,31,32,33,34,35,36,37,38,39,3a,3b,3c,3d,3e,3f,40,41,\\\n"
    "  42,43,44,45,46,47,48,49,4a,4b,4c,4d,4e,4f,50,51,52,53,54,55,56,57,58,59,5a,\\\n"
    "  5b,5c,5d,5e,5f,60,61,62,63\n"
    "\"wwwwwwwwwwwwwwwwwwwwwwwwwwwwwww\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,\\\n"
    "  0d,0e,0f,10,11,12,13,14,15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,\\\n"
    "  26,27,28,29,2a,2b,2c,2d,2e,2f,30,31,32,33,34,35,36,37,38,39,3a,3b,3c,3d,3e,\\\n"
    "  3f,40,41,42,43,44,45,46,47,48,49,4a,4b,4c,4d,4e,4f,50,51,52,53,54,55,56,57,\\\n"
    "  58,59,5a,5b,5c,5d,5e,5f,60,61,62,63\n"
    "\n"
    "[Software\\\\KTest\\\\br\\[a\\]ck] 1415965319\n"
    "#time=1d0000000000000\n"
    "\"x\"=\"y\"\n"
    "\n"
    "[Software\\\\KTest\\\\empty] 1415965319\n"
    "#time=1d0000000000000\n"
    "\n"
    "[Software\\\\KTest\\\\parent\\\\child] 1415965319\n"
    "#time=1d0000000000000\n"
    "\"c\"=dword:00000001\n"
    "\n"
    "[Software\\\\KTest\\\\uni\\xe9key] 1415965319\n"
    "#time=1d0000000000000\n"
    "\n"
    "";
// The expected export from the KTest key on, in the LF form exportText gives; compared with
// kHiveKeys, str(2) and str(7) values appear as hex(2) and hex(7) UTF-16 bytes, a tab is written
// as is while \n and \r stay escaped, \x escapes become UTF-8 text, #time lines and timestamps are
// gone, and parent appears as a key of its own. The w, wwww, wwwww and longer names show the hex
// line wrap shifting with the name's length.
const std::string kWineExport =
    "[HKEY_USERS\\S-1-5-21-0-0-0-1000\\Software\\KTest]\n"
    "@=\"default\"\n"
    "\"be\"=hex(5):01,02,03,04\n"
    "\"big\"=hex(ffff0007):01,02\n"
    "\"ctl\"=\"a\tb\\nc\\rd\"\n"
    "\"dw\"=dword:0000abcd\n"
    "\"dw0\"=hex(4):\n"
    "\"e\"=hex(2):00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\n"
    "  16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,\\\n"
    "  2f,30,31,32,33,34,35,36,37,38,39,3a,3b,3c,3d,3e,3f,40,41,42,43,44,45,46,47,\\\n"
    "  48,49,4a,4b,4c,4d,4e,4f,50,51,52,53,54,55,56,57,58,59,5a,5b,5c,5d,5e,5f,60,\\\n"
    "  61,62,63\n"
    "\"eeee\"=hex(2):00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,\\\n"
    "  15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,\\\n"
    "  2e,2f,30,31,32,33,34,35,36,37,38,39,3a,3b,3c,3d,3e,3f,40,41,42,43,44,45,46,\\\n"
    "  47,48,49,4a,4b,4c,4d,4e,4f,50,51,52,53,54,55,56,57,58,59,5a,5b,5c,5d,5e,5f,\\\n"
    "  60,61,62,63\n"
    "\"empty_bin\"=hex:\n"
    "\"esc\"=\"a\\\\b\\\"c\"\n"
    "\"exp\"=hex(2):25,00,50,00,41,00,54,00,48,00,25,00,3b,00,78,00,00,00\n"
    "\"exp_odd\"=hex(2):41\n"
    "\"f\"=hex(ffff0007):00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,\\\n"
    "  14,15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,\\\n"
    "  2d,2e,2f,30,31,32,33,34,35,36,37,38,39,3a,3b,3c,3d,3e,3f,40,41,42,43,44,45,\\\n"
    "  46,47,48,49,4a,4b,4c,4d,4e,4f,50,51,52,53,54,55,56,57,58,59,5a,5b,5c,5d,5e,\\\n"
    "  5f,60,61,62,63\n"
    "\"fff\"=hex(ffff0007):00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,\\\n"
    "  13,14,15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,\\\n"
    "  2c,2d,2e,2f,30,31,32,33,34,35,36,37,38,39,3a,3b,3c,3d,3e,3f,40,41,42,43,44,\\\n"
    "  45,46,47,48,49,4a,4b,4c,4d,4e,4f,50,51,52,53,54,55,56,57,58,59,5a,5b,5c,5d,\\\n"
    "  5e,5f,60,61,62,63\n"
    "\"multi\"=hex(7):61,00,00,00,62,00,63,00,00,00,00,00,00,00\n"
    "\"multi_empty\"=hex(7):\n"
    "\"n\\nl\"=\"v\"\n"
    "\"na\\\"me\\\\x\"=\"v\"\n"
    "\"none\"=hex(0):\n"
    "\"none2\"=hex(0):01\n"
    "\"qw\"=hex(b):01,02,03,04,05,06,07,08\n"
    "\"sz\"=\"hello\"\n"
    "\"uni\"=\"héllo 😀\"\n"
    "\"uninameé\"=\"v\"\n"
    "\"w\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\n"
    "  17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,2f,\\\n"
    "  30,31,32,33,34,35,36,37,38,39,3a,3b,3c,3d,3e,3f,40,41,42,43,44,45,46,47,48,\\\n"
    "  49,4a,4b,4c,4d,4e,4f,50,51,52,53,54,55,56,57,58,59,5a,5b,5c,5d,5e,5f,60,61,\\\n"
    "  62,63\n"
    "\"wwww\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\n"
    "  16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,\\\n"
    "  2f,30,31,32,33,34,35,36,37,38,39,3a,3b,3c,3d,3e,3f,40,41,42,43,44,45,46,47,\\\n"
    "  48,49,4a,4b,4c,4d,4e,4f,50,51,52,53,54,55,56,57,58,59,5a,5b,5c,5d,5e,5f,60,\\\n"
    "  61,62,63\n"
    "\"wwwww\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\n"
    "  16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,\\\n"
    "  2f,30,31,32,33,34,35,36,37,38,39,3a,3b,3c,3d,3e,3f,40,41,42,43,44,45,46,47,\\\n"
    "  48,49,4a,4b,4c,4d,4e,4f,50,51,52,53,54,55,56,57,58,59,5a,5b,5c,5d,5e,5f,60,\\\n"
    "  61,62,63\n"
    "\"wwwwwwwwwwwwwwwwwwwwww\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,\\\n"
    "  10,11,12,13,14,15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,\\\n"
    "  29,2a,2b,2c,2d,2e,2f,30,31,32,33,34,35,36,37,38,39,3a,3b,3c,3d,3e,3f,40,41,\\\n"
    "  42,43,44,45,46,47,48,49,4a,4b,4c,4d,4e,4f,50,51,52,53,54,55,56,57,58,59,5a,\\\n"
    "  5b,5c,5d,5e,5f,60,61,62,63\n"
    "\"wwwwwwwwwwwwwwwwwwwwwww\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,\\\n"
    "  10,11,12,13,14,15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,\\\n"
    "  29,2a,2b,2c,2d,2e,2f,30,31,32,33,34,35,36,37,38,39,3a,3b,3c,3d,3e,3f,40,41,\\\n"
    "  42,43,44,45,46,47,48,49,4a,4b,4c,4d,4e,4f,50,51,52,53,54,55,56,57,58,59,5a,\\\n"
    "  5b,5c,5d,5e,5f,60,61,62,63\n"
    "\"wwwwwwwwwwwwwwwwwwwwwwwwwwwwwww\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,\\\n"
    "  0d,0e,0f,10,11,12,13,14,15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,\\\n"
    "  26,27,28,29,2a,2b,2c,2d,2e,2f,30,31,32,33,34,35,36,37,38,39,3a,3b,3c,3d,3e,\\\n"
    "  3f,40,41,42,43,44,45,46,47,48,49,4a,4b,4c,4d,4e,4f,50,51,52,53,54,55,56,57,\\\n"
    "  58,59,5a,5b,5c,5d,5e,5f,60,61,62,63\n"
    "\n"
    "[HKEY_USERS\\S-1-5-21-0-0-0-1000\\Software\\KTest\\br[a]ck]\n"
    "\"x\"=\"y\"\n"
    "\n"
    "[HKEY_USERS\\S-1-5-21-0-0-0-1000\\Software\\KTest\\empty]\n"
    "\n"
    "[HKEY_USERS\\S-1-5-21-0-0-0-1000\\Software\\KTest\\parent]\n"
    "\n"
    "[HKEY_USERS\\S-1-5-21-0-0-0-1000\\Software\\KTest\\parent\\child]\n"
    "\"c\"=dword:00000001\n"
    "\n"
    "[HKEY_USERS\\S-1-5-21-0-0-0-1000\\Software\\KTest\\uniékey]\n"
    "\n"
    "";

}  // namespace

// ---------------------------------------------------------------- reading

TEST(RegFileParse, ReadsEveryValueTypeOfAVersion5File) {
    // unicodeFile gives the file the mark, UTF-16LE units and CRLF line ends that a Version 5.00
    // file carries.
    auto ops = parseOk(unicodeFile("Windows Registry Editor Version 5.00\n"
                                   "\n"
                                   "[HKEY_CURRENT_USER\\Software\\Test]\n"
                                   "@=\"default\"\n"
                                   "\"str\"=\"a\\\\b\\\"c\\nd\\re\"\n"
                                   "\"dw\"=dword:0000abcd\n"
                                   "\"bin\"=hex:00,ff,10\n"
                                   "\"exp\"=hex(2):25,00,41,00,25,00,00,00\n"
                                   "\"multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\n"
                                   "\"qw\"=hex(b):01,02,03,04,05,06,07,08\n"
                                   "\"none\"=hex(0):\n"
                                   "\"wrapped\"=hex:01,02,\\\n"
                                   "  03,04\n"
                                   "\"uni\xc3\xa9\"=\"h\xc3\xa9 \xf0\x9f\x98\x80\"\n"));
    // One OpenKey and ten SetValue operations: each value line, the wrapped one included, yields
    // one operation.
    ASSERT_EQ(ops.size(), 11u);
    EXPECT_EQ(ops[0].kind, Kind::OpenKey);
    EXPECT_EQ(ops[0].key, "HKEY_CURRENT_USER\\Software\\Test");
    EXPECT_EQ(ops[0].line, 3u);
    for (std::size_t i = 1; i < ops.size(); ++i) {
        EXPECT_EQ(ops[i].kind, Kind::SetValue);
        // Sections are counted from 0 over the key lines in the file, and every value here belongs
        // to the first one.
        EXPECT_EQ(ops[i].section, 0u);
    }
    auto expect = [&](std::size_t i, std::string name, std::uint32_t type, std::string data) {
        EXPECT_EQ(ops[i].value.name, name);
        EXPECT_EQ(ops[i].value.type, type) << name;
        EXPECT_EQ(ops[i].value.data, data) << name;
    };
    expect(1, "", REG_SZ, utf16(u"default"));
    expect(2, "str", REG_SZ, utf16(u"a\\b\"c\nd\re"));
    // dword text is stored as four little-endian bytes: 0000abcd becomes CD AB 00 00.
    expect(3, "dw", REG_DWORD, std::string("\xcd\xab\0\0", 4));
    expect(4, "bin", REG_BINARY, std::string("\x00\xff\x10", 3));
    // hex(2) bytes 25 00 41 00 25 00 00 00 are the UTF-16 units of "%A%" followed by a zero unit,
    // which utf16 adds as its terminator.
    expect(5, "exp", REG_EXPAND_SZ, utf16(u"%A%"));
    // The ten bytes are five units: "a", zero, "b", zero, and the closing zero that utf16 appends
    // after the four given units.
    expect(6, "multi", REG_MULTI_SZ, utf16(std::u16string(u"a\0b\0", 4)));
    expect(7, "qw", REG_QWORD, "\x01\x02\x03\x04\x05\x06\x07\x08");
    expect(8, "none", REG_NONE, "");
    expect(9, "wrapped", REG_BINARY, "\x01\x02\x03\x04");
    // The UTF-8 name and text are turned into UTF-16; the emoji becomes a surrogate pair.
    expect(10, "uni\xc3\xa9", REG_SZ, utf16(u"h\u00e9 \U0001F600"));
    // Counting the lines: header 1, blank 2, key 3, values 4 to 12, the continuation 13, so the
    // "uni" line is 14.
    EXPECT_EQ(ops[10].line, 14u);  // the continued line counts
}

TEST(RegFileParse, ReadsRegedit4FilesAsUtf8OrWindows1252) {
    // A REGEDIT4 file has no byte-order mark and is read as bytes; here its text is valid UTF-8
    // with CRLF line ends.
    auto utf8 = parseOk("REGEDIT4\r\n"
                        "\r\n"
                        "[HKEY_LOCAL_MACHINE\\Software\\T]\r\n"
                        "\"s\"=\"h\xc3\xa9\"\r\n"
                        "\"e\"=hex(2):25,41,c3,a9,00\r\n"
                        "\"m\"=hex(7):61,00,62,00,00\r\n"
                        "\"sz\"=hex(1):41,42\r\n"
                        "\"b\"=hex:c3,a9\r\n");
    // One OpenKey plus five SetValue operations, one for each value line.
    ASSERT_EQ(utf8.size(), 6u);
    EXPECT_EQ(utf8[1].value.data, utf16(u"h\u00e9"));
    // Hex-written strings of a byte file are text in the file's code page.
    EXPECT_EQ(utf8[2].value.data, utf16(u"%A\u00e9"));
    // In a byte file a single zero byte separates the strings of hex(7), so 61 00 62 00 00 becomes
    // "a", "b" and the closing empty string, widened to UTF-16.
    EXPECT_EQ(utf8[3].value.data, utf16(std::u16string(u"a\0b\0", 4)));
    EXPECT_EQ(utf8[4].value.data, utf16(u"AB", false));  // as written: no terminating zero
    EXPECT_EQ(utf8[5].value.data, "\xc3\xa9");  // binary stays bytes

    // The bytes E9 80 are not valid UTF-8, so this file's text is read as Windows-1252, where E9
    // is 'é' and 80 is the euro sign.
    auto ansi = parseOk("REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\T]\n\"s\"=\"h\xe9\x80\"\n\"e\"=hex(2):e9,00\n");
    ASSERT_EQ(ansi.size(), 3u);
    EXPECT_EQ(ansi[1].value.data, utf16(u"h\u00e9\u20ac"));
    // The hex(2) bytes E9 00 take the same code page as the quoted text, giving "é" and its zero
    // unit.
    EXPECT_EQ(ansi[2].value.data, utf16(u"\u00e9"));
}

// In a UTF-16 file the hex bytes of string types are taken exactly as written, with no widening
// and no terminator added.
TEST(RegFileParse, HexWrittenStringsKeepTheirBytes) {
    auto ops = parseOk(unicodeFile("Windows Registry Editor Version 5.00\n"
                                   "[HKEY_CURRENT_USER\\S]\n"
                                   "\"missing\"=hex(1):41,00\n"
                                   "\"present\"=hex(2):41,00,00,00\n"
                                   "\"empty\"=hex(7):\n"
                                   "\"odd\"=hex(1):41\n"
                                   "\"binary\"=hex:41,00\n"));
    // One OpenKey and five SetValue operations.
    ASSERT_EQ(ops.size(), 6u);
    // A restore gives back the bytes that were saved: no terminating zero is added.
    EXPECT_EQ(ops[1].value.data, std::string("A\0", 2));
    // Bytes that already end in a zero unit keep exactly that one zero unit.
    EXPECT_EQ(ops[2].value.data, std::string("A\0\0\0", 4));
    // An empty hex(7) gives empty data, not a lone terminator.
    EXPECT_EQ(ops[3].value.data, "");
    // An odd number of bytes for a string type is kept as it is: the single byte 41.
    EXPECT_EQ(ops[4].value.data, "A");
    EXPECT_EQ(ops[5].value.data, std::string("A\0", 2));
}

// Key deletions, value deletions, and key names as they are written, with brackets, blanks and
// doubled or trailing backslashes.
TEST(RegFileParse, ReadsDeletionsAndKeyNamesAsWineDoes) {
    auto ops = parseOk(unicodeFile("Windows Registry Editor Version 5.00\n"
                                   "[-HKEY_LOCAL_MACHINE\\Software\\Old]\n"
                                   "\"ignored\"=\"after a deletion\"\n"
                                   "[HKEY_CURRENT_USER\\Software\\\\Double\\]\n"
                                   "\"x\"=-\n"
                                   "@=-\n"
                                   "\"c\" = - ; gone\n"
                                   "[hkcu\\Software\\br[a]ck] text after the bracket\n"
                                   "[HKEY_CLASSES_ROOT\\sp ]\n"));
    // The "ignored" value after the [-...] line produces no operation, so there are seven:
    // DeleteTree, OpenKey, three DeleteValue and two OpenKey.
    ASSERT_EQ(ops.size(), 7u);
    EXPECT_EQ(ops[0].kind, Kind::DeleteTree);
    EXPECT_EQ(ops[0].key, "HKEY_LOCAL_MACHINE\\Software\\Old");
    EXPECT_EQ(ops[1].kind, Kind::OpenKey);
    // The doubled backslash is read as one separator and the trailing backslash is dropped.
    EXPECT_EQ(ops[1].key, "HKEY_CURRENT_USER\\Software\\Double");
    EXPECT_EQ(ops[2].kind, Kind::DeleteValue);
    EXPECT_EQ(ops[2].value.name, "x");
    EXPECT_EQ(ops[3].kind, Kind::DeleteValue);
    EXPECT_EQ(ops[3].value.name, "");
    EXPECT_EQ(ops[4].kind, Kind::DeleteValue);
    // Blanks around '=' and '-' and a trailing ';' comment still give a value deletion.
    EXPECT_EQ(ops[4].value.name, "c");
    // Header 1, [-...] 2, the ignored value 3, the key 4, then "x" 5, "@" 6, and "c" on 7.
    EXPECT_EQ(ops[4].line, 7u);
    // The deletion line is section 0 and the HKEY_CURRENT_USER line is section 1, so deletion
    // lines count as sections too.
    EXPECT_EQ(ops[4].section, 1u);
    // The name runs to the last ']'; blanks inside it are part of the name.
    EXPECT_EQ(ops[5].key, "hkcu\\Software\\br[a]ck");
    // The blank before ']' stays in the key name.
    EXPECT_EQ(ops[6].key, "HKEY_CLASSES_ROOT\\sp ");
}

TEST(RegFileParse, AcceptsTheLooseFormsWineAccepts) {
    // A UTF-8 mark, blanks before the header and the key, ';' and '#' comments, a CRLF line among
    // LF lines, and blanks around '='.
    auto ops = parseOk("\xEF\xBB\xBF  Windows Registry Editor Version 5.00\n"
                       "; a comment\n"
                       "# another\n"
                       "\n"
                       "   [HKEY_LOCAL_MACHINE\\S]\r\n"
                       "  \"a\" = \"x\" ; comment\n"
                       "\"b\"=dword:A ; ten\n"
                       "\"c\"=hex(B):AB, cD,\n"
                       "\"d\"=hex:01,\\\n"
                       "; a comment between continued lines\n"
                       "    02\n"
                       "\"\"=\"default\"\n");
    // One OpenKey and five values; the comment lines and the blank line produce no operations.
    ASSERT_EQ(ops.size(), 6u);
    EXPECT_EQ(ops[1].value.data, utf16(u"x"));
    // dword:A is ten, stored as four little-endian bytes even though only one digit was written.
    EXPECT_EQ(ops[2].value.data, std::string("\x0a\0\0\0", 4));
    // Inside hex(...) the type is read as hexadecimal in either case, so B is 11, REG_QWORD.
    EXPECT_EQ(ops[3].value.type, REG_QWORD);
    // Blanks after commas, mixed-case digits and a trailing comma are accepted; the data is only
    // the two bytes written, not padded to eight.
    EXPECT_EQ(ops[3].value.data, "\xab\xcd");
    // The comment line inside the continuation is skipped and the following line goes on with the
    // bytes.
    EXPECT_EQ(ops[4].value.data, "\x01\x02");
    // An empty quoted name means the same default value that @ names.
    EXPECT_EQ(ops[5].value.name, "");
}

TEST(RegFileParse, BrokenFilesNameTheFileAndTheLine) {
    // Each case is one bad line and a piece of the message it must give.
    struct Case {
        std::string line;
        std::string says;
    };
    // The cases include DWORD and HEX in capitals and the str(2) form of hive files, none of which
    // a .reg file may use, although hex(B) in the previous test is accepted.
    const Case cases[] = {
        {"\"a\"=DWORD:1", "unknown value type"},
        {"\"a\"=HEX:01", "unknown value type"},
        {"\"a\"=str(2):\"x\"", "unknown value type"},
        {"\"a\"=dword:123456789", "one to eight hex digits"},
        {"\"a\"=dword:", "one to eight hex digits"},
        {"\"a\"=dword:10 junk", "unexpected text"},
        {"\"a\"=hex:0102", "bad hex byte"},
        {"\"a\"=hex:01,zz", "bad hex byte"},
        {"\"a\"=hex:01,,02", "bad hex byte"},
        {"\"a\"=hex:01 02", "',' is missing"},
        {"\"a\"=hex:01,02\\", "continued after a comma"},
        {"\"a\"=hex(zz):01", "hex(...)"},
        {"\"a\"=\"abc", "closing quote"},
        {"\"a\"=\"x\" junk", "unexpected text"},
        {"\"a\"=\"x\\0y\"", "\\0"},
        {"\"a\" \"x\"", "'=' is missing"},
        {"[HKEY_CURRENT_USER\\S", "closing ']'"},
        {"[HKEY_BOGUS\\S]", "unknown root key \"HKEY_BOGUS\""},
        {"[-HKEY_CURRENT_USER]", "root key cannot be deleted"},
        {"[HKEY_CURRENT_USER\\" + std::string(256, 'k') + "]", "longer than 255"},
        {"just text", "neither a key, a value nor a comment"},
    };
    for (const auto& c : cases) {
        const std::string message =
            parseError(unicodeFile("Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\S]\n" + c.line + "\n"));
        // rfind with position 0 only finds a match at the start, so this checks that the message
        // begins with the file name and line.
        EXPECT_EQ(message.rfind("bad.reg, line 3: ", 0), 0u) << c.line << " -> " << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << c.line << " -> " << message;
    }
    // A continued line reports its own number.
    EXPECT_EQ(parseError("REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"a\"=hex:01,\\\n  zz\n").rfind("bad.reg, line 4: ", 0), 0u);
    EXPECT_EQ(parseError("REGEDIT4\n\"a\"=\"b\"\n").rfind("bad.reg, line 2: a value before the first key", 0), 0u);
}

TEST(RegFileParse, RejectsFilesThatAreNotRegistryFiles) {
    EXPECT_EQ(parseError("").rfind("bad.reg, line 1: not a registry file", 0), 0u);
    EXPECT_EQ(parseError("WINE REGISTRY Version 2\n").rfind("bad.reg, line 1: not a registry file", 0), 0u);
    // Text after the Version 5.00 header on its line is refused.
    EXPECT_EQ(parseError(unicodeFile("Windows Registry Editor Version 5.00 junk\n")).rfind("bad.reg, line 1", 0), 0u);
    // A bare REGEDIT header is the older format, and the message names Windows 3.1.
    EXPECT_NE(parseError("REGEDIT\nHKEY_CLASSES_ROOT\\.txt = txtfile\n").find("Windows 3.1"), std::string::npos);
    // FE FF is the big-endian mark; the message says so instead of just refusing the file.
    EXPECT_NE(parseError(std::string("\xFE\xFF\0W", 4)).find("big-endian"), std::string::npos);
    // A UTF-16 file must hold whole units, so one extra byte after the text is an error.
    EXPECT_NE(parseError(unicodeFile("REGEDIT4\n") + "x").find("odd number of bytes"), std::string::npos);
}

// ---------------------------------------------------------------- writing

TEST(RegFileExport, WritesValuesExactlyAsWinesRegeditDoes) {
    // kHiveKeys goes into the user hive; the machine hive holds only its header.
    auto store = storeOf("", kHiveKeys);
    const std::string bytes = exportRegistry(*store);
    // UTF-16LE with a byte-order mark and CRLF line ends only.
    ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    const std::string text = exportText(bytes);
    // The loop counts each LF unit and how many of them follow a CR unit; stepping by 2 from 2
    // keeps it on unit boundaries, and `i >= 4` ensures there is a unit before the LF besides the
    // mark.
    std::size_t lf = 0, crlf = 0;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] == '\n' && bytes[i + 1] == 0) {
            ++lf;
            crlf += i >= 4 && bytes[i - 2] == '\r' && bytes[i - 1] == 0;
        }
    }
    // Equal counts mean that every LF has a CR before it.
    EXPECT_EQ(lf, crlf);

    // The export begins with the header and then every key down to KTest, each as an empty
    // section: the machine root, HKEY_USERS, the user's key under it, and Software.
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n"
                         "\n"
                         "[HKEY_LOCAL_MACHINE]\n"
                         "\n"
                         "[HKEY_USERS]\n"
                         "\n"
                         "[HKEY_USERS\\S-1-5-21-0-0-0-1000]\n"
                         "\n"
                         "[HKEY_USERS\\S-1-5-21-0-0-0-1000\\Software]\n"
                         "\n",
                         0),
              0u)
        << text.substr(0, 300);
    // The user hive is written under HKEY_USERS with this identifier, not under HKEY_CURRENT_USER.
    const auto at = text.find("[HKEY_USERS\\S-1-5-21-0-0-0-1000\\Software\\KTest]\n");
    ASSERT_NE(at, std::string::npos);
    // From the KTest key to the end, the text must match the expected export byte for byte once
    // the CRs are removed.
    EXPECT_EQ(text.substr(at), kWineExport);
}

TEST(RegFileExport, WritesTheMachineFirstAndLeavesLinksOut) {
    // The machine hive holds a plain key, a link key marked #link with its SymbolicLinkValue, and
    // a sibling of the link; the user hive holds one key.
    auto store = storeOf("\n[Software\\\\A] 1700000000\n\"v\"=\"1\"\n"
                         "\n[Software\\\\Wow6432Node\\\\Classes] 1700000000\n#link\n"
                         "\"SymbolicLinkValue\"=hex(6):5c,00,52,00\n"
                         "\n[Software\\\\Wow6432Node\\\\Other] 1700000000\n",
                         "\n[Console] 1700000000\n\"n\"=dword:00000001\n");
    // The link key and its value are missing from the output, while its parent Wow6432Node and its
    // sibling Other are kept; the machine keys come before HKEY_USERS.
    EXPECT_EQ(exportText(exportRegistry(*store)), "Windows Registry Editor Version 5.00\n"
                                                  "\n"
                                                  "[HKEY_LOCAL_MACHINE]\n"
                                                  "\n"
                                                  "[HKEY_LOCAL_MACHINE\\Software]\n"
                                                  "\n"
                                                  "[HKEY_LOCAL_MACHINE\\Software\\A]\n"
                                                  "\"v\"=\"1\"\n"
                                                  "\n"
                                                  "[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node]\n"
                                                  "\n"
                                                  "[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Other]\n"
                                                  "\n"
                                                  "[HKEY_USERS]\n"
                                                  "\n"
                                                  "[HKEY_USERS\\S-1-5-21-0-0-0-1000]\n"
                                                  "\n"
                                                  "[HKEY_USERS\\S-1-5-21-0-0-0-1000\\Console]\n"
                                                  "\"n\"=dword:00000001\n"
                                                  "\n");
}

TEST(RegFileExport, KeepsDataThatATextFormWouldLose) {
    // Wine's regedit writes these as "a", "", "" and dword:<garbage>; we
    // write their bytes.
    auto store = storeOf("\n[S] 1700000000\n"
                         "\"dw3\"=hex(4):01,02,03\n"
                         "\"emb\"=\"a\\0b\"\n"
                         "\"empty\"=hex(1):\n"
                         "\"nonul\"=hex(1):41,00\n"
                         "\"odd\"=hex(1):41,00,00\n");
    // Data whose text form would be lossy is written as hex of the type it has, so the bytes
    // survive.
    const std::string text = exportText(exportRegistry(*store));
    // "emb" is held as "a", zero, "b" and a terminator, eight bytes in all; "dw3" keeps its three
    // bytes as hex(4), and "nonul" and "odd" keep their exact lengths.
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\S]\n"
                        "\"dw3\"=hex(4):01,02,03\n"
                        "\"emb\"=hex(1):61,00,00,00,62,00,00,00\n"
                        "\"empty\"=hex(1):\n"
                        "\"nonul\"=hex(1):41,00\n"
                        "\"odd\"=hex(1):41,00,00\n"),
              std::string::npos)
        << text;

    // The string with a zero inside and the empty one read back the same.
    auto back = storeOf("");
    // The export goes straight back into an empty store.
    ASSERT_TRUE(importRegistry(*back, exportRegistry(*store), "x.reg").ok());
    // utf16 adds the terminator, so the expected bytes are the same eight that hex(1) wrote.
    EXPECT_EQ(valueAt(*back, Root::LocalMachine, "S", "emb")->data, utf16(std::u16string(u"a\0b", 3)));
    EXPECT_EQ(valueAt(*back, Root::LocalMachine, "S", "empty")->data, "");
    // The empty value keeps type REG_SZ, because hex(1) carries the type along with its bytes.
    EXPECT_EQ(valueAt(*back, Root::LocalMachine, "S", "empty")->type, REG_SZ);
}

TEST(RegFileExport, WritesValuesInTheRegistrysOrderWhateverTheFileHolds) {
    // A hive file may hold a key's values out of order, a name twice (the
    // first spelling stays, the last data wins) and lines ending in CRLF;
    // the export has each key's values sorted, each name once.
    auto store = storeOf("\n[Order] 1700000000\n"
                         "\"b\"=\"2\"\n"
                         "\"a\"=dword:00000001\n"
                         "\"B\"=\"two\"\n"
                         "\n[Plain] 1700000000\n"
                         "@=\"d\"\n"
                         "\"x\"=\"a\\\\b\\\"c\"\r\n"
                         "\"y\"=dword:0000000a\n"
                         "\"z\"=\"caf\\xe9\"\n"
                         "\"zz\"=dword:0000000B\n");
    // The hive body mixes out-of-order names, a name given twice in different case, a CRLF line
    // end and an escaped non-ASCII character.
    const std::string bytes = exportRegistry(*store);
    // In UTF-16LE two CRs in a row are the bytes 0D 00 0D 00; the CR from the hive line must not
    // survive next to the CR the export writes.
    EXPECT_EQ(bytes.find(std::string("\r\0\r\0", 4)), std::string::npos);  // CRLF, never CR CR LF
    const std::string text = exportText(bytes);
    // "a" comes before "b", and the name keeps its first spelling "b" while the data "two" comes
    // from the later "B" line.
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Order]\n"
                        "\"a\"=dword:00000001\n"
                        "\"b\"=\"two\"\n"
                        "\n"),
              std::string::npos)
        << text;
    // The \xe9 escape comes out as UTF-8 'é', and dword digits are written in lower case: 0000000B
    // becomes 0000000b.
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Plain]\n"
                        "@=\"d\"\n"
                        "\"x\"=\"a\\\\b\\\"c\"\n"
                        "\"y\"=dword:0000000a\n"
                        "\"z\"=\"caf\xC3\xA9\"\n"
                        "\"zz\"=dword:0000000b\n"
                        "\n"),
              std::string::npos)
        << text;
}

// ---------------------------------------------------------------- importing

TEST(RegFileImport, AnExportReadsBackAsTheSameRegistry) {
    // Every value type, awkward names and data, and a key with no values are written into the
    // source store.
    auto store = storeOf("");
    // ASSERT in a lambda returns only from the lambda, so a failed put is reported but the test
    // goes on.
    auto put = [&](Root root, const char* path, Value v) {
        auto key = store->createKey(root, path);
        ASSERT_TRUE(key.ok());
        ASSERT_TRUE(store->setValue(*key, std::move(v)).ok());
    };
    // i * 7 wraps when cast to char, so the 300 bytes cover many values and the export has to wrap
    // several hex lines.
    std::string binary;
    for (int i = 0; i < 300; ++i)
        binary += static_cast<char>(i * 7);
    put(Root::LocalMachine, "Software\\Types", Value::string("", "default"));
    put(Root::LocalMachine, "Software\\Types", Value::string("quote\"back\\slash\nline", "a\\b\"c\r\nd\te"));
    put(Root::LocalMachine, "Software\\Types", Value::string("exp", "%SystemRoot%\\x", REG_EXPAND_SZ));
    put(Root::LocalMachine, "Software\\Types", Value::multiString("multi", {"one", "", "three"}));
    put(Root::LocalMachine, "Software\\Types", Value::dword("dw", 0xdeadbeef));
    put(Root::LocalMachine, "Software\\Types", Value::binary("qw", "12345678", REG_QWORD));
    put(Root::LocalMachine, "Software\\Types", Value::binary("long", binary));
    put(Root::LocalMachine, "Software\\Types", Value::binary("none", "", REG_NONE));
    put(Root::LocalMachine, "Software\\Types", Value::binary("odd type", "\x01", 0xffff0007));
    // A key name with non-ASCII letters and brackets, and an emoji as a value name.
    put(Root::CurrentUser, "Software\\\xc3\x9cml\xc3\xa4ut [x]\\Leaf", Value::string("\xf0\x9f\x98\x80", "\xe2\x9c\x93"));
    // An empty key must survive the export and import on its own.
    ASSERT_TRUE(store->createKey(Root::CurrentUser, "Software\\Empty").ok());

    auto copy = storeOf("");
    ImportReport report;
    ASSERT_TRUE(importRegistry(*copy, exportRegistry(*store), "backup.reg", &report).ok());
    // dump compares keys, values, types, data and order, so any loss or reordering shows up here.
    EXPECT_EQ(dump(*copy), dump(*store));
    // Nine values under Types and one under Leaf make ten.
    EXPECT_EQ(report.valuesSet, 10u);
    // The export holds no link keys and no keys of other roots, so neither count is raised.
    EXPECT_EQ(report.belowLinks, 0u);
    EXPECT_TRUE(report.otherRoots.empty());
}

TEST(RegFileImport, AppliesKeysValuesAndDeletions) {
    // Old holds a subtree two levels deep, Stay is a sibling that must survive, and Keep holds the
    // values that the file changes.
    auto store = storeOf("\n[Software\\\\Old\\\\Sub\\\\Deep] 1700000000\n\"v\"=\"1\"\n"
                         "\n[Software\\\\Old\\\\Sub2] 1700000000\n"
                         "\n[Software\\\\Stay] 1700000000\n",
                         "\n[Software\\\\Keep] 1700000000\n@=\"d\"\n\"a\"=\"1\"\n\"b\"=dword:00000001\n");
    ImportReport report;
    auto s = importRegistry(*store,
                            unicodeFile("Windows Registry Editor Version 5.00\n"
                                        "\n"
                                        "[HKEY_LOCAL_MACHINE\\Software\\New\\Deeper]\n"
                                        "\"s\"=\"x\"\n"
                                        "\n"
                                        "[HKCU\\Software\\Keep]\n"
                                        "\"a\"=-\n"
                                        "\"missing\"=-\n"
                                        "@=-\n"
                                        "\"b\"=dword:00000002\n"
                                        "\n"
                                        "[HKEY_USERS\\S-1-5-21-0-0-0-1000\\Software\\ViaUsers]\n"
                                        "\"u\"=\"1\"\n"
                                        "\n"
                                        "[-HKEY_LOCAL_MACHINE\\Software\\Old]\n"
                                        "[-HKEY_LOCAL_MACHINE\\Software\\NotThere]\n"
                                        "\n"
                                        "[HKEY_CLASSES_ROOT\\.txt]\n"
                                        "@=\"txtfile\"\n"),
                            "change.reg", &report);
    ASSERT_TRUE(s.ok()) << s.error().message;
    // Software\New\Deeper did not exist before; opening its section creates the whole path.
    EXPECT_EQ(valueAt(*store, Root::LocalMachine, "Software\\New\\Deeper", "s")->text(), "x");
    // "missing"=- names a value that does not exist: the import still succeeds, and it does not
    // count as a deletion.
    EXPECT_FALSE(valueAt(*store, Root::CurrentUser, "Software\\Keep", "a"));
    EXPECT_FALSE(valueAt(*store, Root::CurrentUser, "Software\\Keep", ""));
    EXPECT_EQ(valueAt(*store, Root::CurrentUser, "Software\\Keep", "b")->asDword(), 2u);
    // A key under HKEY_USERS with the user's identifier lands in the current user's hive.
    EXPECT_EQ(valueAt(*store, Root::CurrentUser, "Software\\ViaUsers", "u")->text(), "1");
    // [-...Old] takes Old with Sub, Deep and Sub2; [-...NotThere] is not an error and is not
    // counted.
    EXPECT_FALSE(store->keyExists(Root::LocalMachine, "Software\\Old"));
    EXPECT_TRUE(store->keyExists(Root::LocalMachine, "Software\\Stay"));
    // HKEY_CLASSES_ROOT lands in the machine's classes.
    EXPECT_EQ(store->machineHive().find("Software\\Classes\\.txt")->value("")->text(), "txtfile");
    // Four key sections are applied: New\Deeper, Keep, ViaUsers and .txt.
    EXPECT_EQ(report.keys, 4u);
    // Values set: "s", "b", "u" and the default of .txt; values deleted: "a" and the default of
    // Keep.
    EXPECT_EQ(report.valuesSet, 4u);
    EXPECT_EQ(report.valuesDeleted, 2u);
    EXPECT_EQ(report.treesDeleted, 1u);
}

// A section's values in any order, a name set, deleted and set again: the
// outcome is the file's, read from top to bottom; tens of thousands of
// values backwards go in as fast as in order.
TEST(RegFileImport, ValuesInAnyOrderGiveTheFilesOutcome) {
    // The key starts with "a" and "m", so the file both overwrites and deletes values that were
    // already there.
    auto store = storeOf("", "\n[Software\\\\Keep] 1700000000\n\"a\"=\"0\"\n\"m\"=\"0\"\n");
    // Traced in order: b=1 new, A=1 overwrites "a", B=- removes b, c=x, a=2, b=3 adds b again, m=-
    // removes m; what is left is a=2, b=3, c=x.
    std::string file = "Windows Registry Editor Version 5.00\n\n[HKCU\\Software\\Keep]\n"
                       "\"b\"=\"1\"\n\"A\"=\"1\"\n\"B\"=-\n\"c\"=\"x\"\n\"a\"=\"2\"\n\"b\"=\"3\"\n\"m\"=-\n"
                       "\n[HKCU\\Software\\Many]\n";
    // Names run from v120000 down to v100001; with six digits each, string order and number order
    // agree, so the sorted key must list them in reverse of how the file gives them.
    constexpr int kCount = 20000;
    for (int i = kCount; i > 0; --i)
        file += "\"v" + std::to_string(100000 + i) + "\"=dword:" + std::to_string(i % 10) + "\n";
    ImportReport report;
    auto s = importRegistry(*store, unicodeFile(file), "order.reg", &report);
    ASSERT_TRUE(s.ok()) << s.error().message;
    const Key* keep = store->userHive().find("Software\\Keep");
    ASSERT_TRUE(keep);
    std::vector<std::string> seen;
    for (const Value& v : keep->values())
        seen.push_back(v.name + "=" + v.text());
    EXPECT_EQ(seen, (std::vector<std::string>{"a=2", "b=3", "c=x"}));  // the first spelling stays
    // The two deletions are "B" and "m"; the earlier "b" it removed counts once, as the one line
    // does.
    EXPECT_EQ(report.valuesDeleted, 2u);
    const Key* many = store->userHive().find("Software\\Many");
    ASSERT_TRUE(many);
    const std::vector<Value> values = many->values();
    // Every value is there once, sorted by name, with the data its line gave.
    ASSERT_EQ(values.size(), static_cast<std::size_t>(kCount));
    for (int i = 1; i <= kCount; ++i) {
        ASSERT_EQ(values[static_cast<std::size_t>(i - 1)].name, "v" + std::to_string(100000 + i));
        ASSERT_EQ(values[static_cast<std::size_t>(i - 1)].asDword(), static_cast<std::uint32_t>(i % 10));
    }
}

TEST(RegFileImport, LeavesOutWhatThePrefixDoesNotHold) {
    // The machine hive holds a link key that the file tries to write into, below and at the link.
    auto store = storeOf("\n[Software\\\\Wow6432Node\\\\Classes] 1700000000\n#link\n"
                         "\"SymbolicLinkValue\"=hex(6):5c,00,52,00\n");
    ImportReport report;
    auto s = importRegistry(*store,
                            unicodeFile("Windows Registry Editor Version 5.00\n"
                                        "[HKEY_USERS]\n"
                                        "[HKEY_USERS\\.Default\\Software]\n"
                                        "\"d\"=\"1\"\n"
                                        "[HKEY_CURRENT_CONFIG\\Software]\n"
                                        "\"c\"=\"1\"\n"
                                        "[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Classes]\n"
                                        "\"SymbolicLinkValue\"=hex(6):5c,00,52,00\n"
                                        "[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Classes\\CLSID]\n"
                                        "\"x\"=\"1\"\n"
                                        "[-HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Classes\\CLSID]\n"
                                        "[HKEY_LOCAL_MACHINE\\Software\\Real]\n"
                                        "\"r\"=\"1\"\n"),
                            "wine.reg", &report);
    ASSERT_TRUE(s.ok()) << s.error().message;
    // Sections whose key the prefix does not hold are listed by root, each once; the bare
    // [HKEY_USERS] line is not listed.
    EXPECT_EQ(report.otherRoots, (std::vector<std::string>{"HKEY_USERS\\.Default", "HKEY_CURRENT_CONFIG"}));
    // The link key's own section, the CLSID section below it and the deletion of CLSID are the
    // three operations counted as lying at or below a link.
    EXPECT_EQ(report.belowLinks, 3u);
    // Only Software\Real is written; the other key sections are left out.
    EXPECT_EQ(report.keys, 1u);
    const Key* link = store->machineHive().find("Software\\Wow6432Node\\Classes");
    ASSERT_NE(link, nullptr);
    // The link stays a link, and nothing is created beneath it.
    EXPECT_TRUE(link->isLink());
    EXPECT_TRUE(link->subkeys().empty());
    EXPECT_EQ(valueAt(*store, Root::LocalMachine, "Software\\Real", "r")->text(), "1");
    // Nothing from HKEY_USERS\.Default ends up in the user's hive.
    EXPECT_EQ(store->userHive().root()->subkeys().size(), 0u);
}

TEST(RegFileImport, ChangesNothingWhenAnyPartCannotBeApplied) {
    // The same machine hive for every case: a link key under Wow6432Node and a plain sibling.
    const std::string system = "\n[Software\\\\Wow6432Node\\\\Classes] 1700000000\n#link\n"
                               "\"SymbolicLinkValue\"=hex(6):5c,00,52,00\n"
                               "\n[Software\\\\Wow6432Node\\\\Other] 1700000000\n";
    struct Case {
        const char* what;
        std::string file;
        std::string says;
        bool userReadOnly;
    };
    // Each file first sets a valid value in Software\A and then has a part that cannot be applied;
    // the failure must leave that earlier value unwritten.
    const Case cases[] = {
        {"a broken last line",
         "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\A]\n\"a\"=\"1\"\n\"b\"=hex:zz\n", "in.reg, line 4: bad hex byte",
         false},
        {"a read-only hive",
         "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\A]\n\"a\"=\"1\"\n[HKEY_CURRENT_USER\\Software\\B]\n",
         "in.reg, line 4: HKEY_CURRENT_USER\\Software\\B cannot be written", true},
        {"a tree holding a link",
         "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\A]\n\"a\"=\"1\"\n[-HKEY_LOCAL_MACHINE\\Software\\Wow6432Node]\n",
         "in.reg, line 4: HKEY_LOCAL_MACHINE\\Software\\Wow6432Node holds a link key", false},
        {"a whole hive",
         "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\A]\n[-HKEY_USERS\\S-1-5-21-0-0-0-1000]\n",
         "in.reg, line 3: a root key cannot be deleted", false},
    };
    for (const auto& c : cases) {
        auto store = storeOf(system);
        // Only the read-only case marks the user hive as not writable.
        store->setReadOnly(Root::CurrentUser, c.userReadOnly);
        auto s = importRegistry(*store, c.file, "in.reg");
        ASSERT_FALSE(s.ok()) << c.what;
        EXPECT_EQ(s.error().message.rfind(c.says, 0), 0u) << c.what << ": " << s.error().message;
        // All or nothing: a failure anywhere leaves the store unchanged, so the Software\A written
        // earlier in the file is not there.
        EXPECT_FALSE(store->changed()) << c.what;
        EXPECT_FALSE(store->keyExists(Root::LocalMachine, "Software\\A")) << c.what;
        // Read from the disk, the file fails alike.
        const std::filesystem::path dir = test::makeTempDir("regfile-fails");
        test::writeFile(dir / "in.reg", c.file);
        auto other = storeOf(system);
        other->setReadOnly(Root::CurrentUser, c.userReadOnly);
        s = importRegistryFile(*other, (dir / "in.reg").string());
        std::filesystem::remove_all(dir);
        ASSERT_FALSE(s.ok()) << c.what;
        // Read from the disk, the message names the file by the path it was given, so it begins
        // with the directory.
        EXPECT_EQ(s.error().message.rfind(dir.string() + "/" + c.says, 0), 0u) << c.what << ": " << s.error().message;
    }
}

// The operations as text, to compare two readings of one file.
std::string listed(const std::vector<RegOperation>& ops) {
    // One line per operation with kind, key, section, line, value name, type and the raw data
    // bytes, so any difference between two readings shows.
    std::string out;
    for (const RegOperation& op : ops)
        out += std::to_string(static_cast<int>(op.kind)) + ' ' + op.key + ' ' + std::to_string(op.section) + ' ' +
               std::to_string(op.line) + " [" + op.value.name + "] " + std::to_string(op.value.type) + ' ' +
               op.value.data + '\n';
    return out;
}

// A file read from the disk a piece at a time gives what the whole of it
// gives: the same operations, the same error, the same registry.
TEST(RegFileRead, PiecesGiveWhatTheWholeFileGives) {
    const std::filesystem::path dir = test::makeTempDir("regfile-pieces");
    // The body has a non-ASCII key name, emojis whose surrogate pairs may straddle pieces, a
    // continued value, a comment, a 3000-character value longer than most pieces, a deletion
    // followed by a value it makes ignored, and a second root.
    const std::string body =
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\T\xc3\xa9st]\n@=\"default\"\n"
        "\"pair\"=\"\xf0\x9f\x98\x80 smile \xf0\x9f\x98\x80\"\n\"wrapped\"=hex:01,02,\\\n  03,04\n; a comment\n"
        "\"long\"=\"" + std::string(3000, 'x') + "\"\n[-HKEY_CURRENT_USER\\Software\\Gone]\n\"after\"=\"-\"\n"
        "[HKEY_LOCAL_MACHINE\\Software\\M]\n\"d\"=dword:00000001\n\"z\"=\"1\"\n\"a\"=-\n";
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
    };
    // The LF variant: the mark and the UTF-16 text without CRs and without a closing zero unit.
    std::string lf = "\xFF\xFE" + utf16(text::toUtf16(body), false);
    // Files that end without a line end, on a blank line or in a continuation, a broken line, an
    // odd byte count, a lone mark, and a Windows-1252 byte file.
    const Case cases[] = {
        {"CRLF", unicodeFile(body), true},
        {"LF", lf, true},
        {"no line end at the end", unicodeFile(body + "\"end\"=\"1\""), true},
        {"a blank line at the end", unicodeFile(body + "\n"), true},
        {"a continuation at the end", unicodeFile(body + "\"c\"=hex:01,\\\n"), true},
        {"a broken line", unicodeFile(body + "\"bad\"=hex:zz\n" + body), false},
        {"an odd number of bytes", unicodeFile(body) + "x", false},
        {"nothing after the mark", "\xFF\xFE", false},
        {"a byte file", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\B]\n\"c\"=\"caf\xe9\"\n", true},
    };
    for (const auto& c : cases) {
        const std::string file = (dir / "in.reg").string();
        test::writeFile(file, c.bytes);
        auto whole = parseRegFile(c.bytes, file);
        ASSERT_EQ(whole.ok(), c.ok) << c.what;
        // Pieces of 2 and 3 bytes split UTF-16 units and line ends, 34 and 1000 split lines in the
        // middle, and kRegFilePiece is the size used by default.
        for (std::size_t piece : {std::size_t{2}, std::size_t{3}, std::size_t{34}, std::size_t{1000}, kRegFilePiece}) {
            std::vector<RegOperation> ops;
            // readRegFile hands over each operation as it is read, and the callback collects them
            // in order.
            Status read = readRegFile(file, [&](RegOperation&& op) { ops.push_back(std::move(op)); }, piece);
            ASSERT_EQ(read.ok(), c.ok) << c.what << ", pieces of " << piece;
            if (c.ok)
                EXPECT_EQ(listed(ops), listed(whole.value())) << c.what << ", pieces of " << piece;
            else
                EXPECT_EQ(read.error().message, whole.error().message) << c.what << ", pieces of " << piece;
        }
        // The import of the file as it is read ends where the import of the
        // whole file ends, or fails as it fails.
        const std::string system = "\n[Software\\M] 1700000000\n\"a\"=\"old\"\n";
        // Gone\Sub gives the file's deletion something to remove in both stores.
        auto viaBytes = storeOf(system, "\n[Software\\Gone\\Sub] 1700000000\n");
        auto viaFile = storeOf(system, "\n[Software\\Gone\\Sub] 1700000000\n");
        ImportReport bytesReport, fileReport;
        // The same name is passed for the bytes as for the file, so the messages of the two paths
        // can be compared as they are.
        Status a = importRegistry(*viaBytes, c.bytes, file, &bytesReport);
        Status b = importRegistryFile(*viaFile, file, &fileReport);
        ASSERT_EQ(a.ok(), b.ok()) << c.what;
        if (!a.ok()) {
            EXPECT_EQ(b.error().message, a.error().message) << c.what;
            // After a failure only the messages are compared; the stores are not.
            continue;
        }
        // Both stores and all four counts must agree.
        EXPECT_EQ(dump(*viaFile), dump(*viaBytes)) << c.what;
        EXPECT_EQ(fileReport.keys, bytesReport.keys) << c.what;
        EXPECT_EQ(fileReport.valuesSet, bytesReport.valuesSet) << c.what;
        EXPECT_EQ(fileReport.valuesDeleted, bytesReport.valuesDeleted) << c.what;
        EXPECT_EQ(fileReport.treesDeleted, bytesReport.treesDeleted) << c.what;
    }
    std::filesystem::remove_all(dir);
    // The directory was just removed, so the file cannot exist; the message is the path followed
    // by the system's error text.
    Status missing = readRegFile((dir / "none.reg").string(), [](RegOperation&&) {});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message, (dir / "none.reg").string() + ": No such file or directory");
}

TEST(RegFileImport, LeavesEqualValuesAlone) {
    // A small registry whose export is imported back into the same store.
    auto store = storeOf("\n[Software\\\\A] 1700000000\n\"s\"=\"1\"\n\"d\"=dword:00000002\n", "\n[Console] 1700000000\n");
    // Restoring an export of the same registry changes nothing at all.
    ASSERT_TRUE(importRegistry(*store, exportRegistry(*store), "same.reg").ok());
    // Values equal to those already held are not written again, so the store does not count as
    // changed.
    EXPECT_FALSE(store->changed());
    ASSERT_TRUE(importRegistry(*store, "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\A]\n\"s\"=\"2\"\n", "x.reg").ok());
    // One different value is enough to mark the store as changed.
    EXPECT_TRUE(store->changed());
    EXPECT_EQ(valueAt(*store, Root::LocalMachine, "Software\\A", "s")->text(), "2");
}

TEST(RegFileImport, DeleteTreeRemovesBothSidesOfTheClasses) {
    // Key X lies in both hives' Software\Classes, with a deeper subtree on the machine side.
    auto store = storeOf("\n[Software\\\\Classes\\\\X\\\\Machine\\\\Deep] 1700000000\n\"m\"=\"1\"\n",
                         "\n[Software\\\\Classes\\\\X\\\\User] 1700000000\n\"u\"=\"1\"\n");
    // Deleting through HKEY_CLASSES_ROOT removes X from both the machine's and the user's classes.
    ASSERT_TRUE(deleteTree(*store, Root::ClassesRoot, "X").ok());
    EXPECT_FALSE(store->keyExists(Root::ClassesRoot, "X"));
    EXPECT_EQ(store->machineHive().find("Software\\Classes\\X"), nullptr);
    EXPECT_EQ(store->userHive().find("Software\\Classes\\X"), nullptr);
    // Only X goes; the Classes key above it stays.
    EXPECT_NE(store->userHive().find("Software\\Classes"), nullptr);
    // An empty path names the root, which cannot be deleted.
    EXPECT_FALSE(deleteTree(*store, Root::CurrentUser, "").ok());
    // A missing tree fails with NotFound rather than succeeding silently.
    EXPECT_EQ(deleteTree(*store, Root::CurrentUser, "Nothing").error().kind, ErrorKind::NotFound);
}

// ------------------------------------------------------------ the journal and its undo file

TEST(UndoFile, GivesBackWhatTheJournalSawTaken) {
    // The machine hive has a CLSID key with a subkey and a Vendor key holding values of several
    // types, some with escapes; the user hive has the same CLSID key and a Run value.
    auto machine = Hive::parse(std::string(test::kSystemHeader) +
                        "\n[Software\\\\Classes\\\\CLSID\\\\{A}\\\\InprocServer32] 1\n@=\"C:\\\\a.dll\"\n"
                        "\"ThreadingModel\"=\"Both\"\n"
                        "\n[Software\\\\Vendor] 1\n@=\"C:\\\\old\"\n\"Bin\"=hex:00,01,ff\n\"N\"=dword:0000002a\n"
                        "\"Multi\"=str(7):\"a\\0b\\0\"\n\"Quote\"=\"say \\\"hi\\\"\\\\\"\n",
                    "system.reg");
    auto user = Hive::parse(std::string(test::kUserHeader) +
                        "\n[Software\\\\Classes\\\\CLSID\\\\{A}] 1\n@=\"user side\"\n"
                        "\n[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Run] 1\n\"Gone\"=\"C:\\\\gone.exe\"\n",
                    "user.reg");
    ASSERT_TRUE(machine.ok() && user.ok());
    auto store = RegistryStore::fromHives(std::move(machine.value()), std::move(user.value()));
    // The export before any change, which the undo must give back exactly.
    const std::string before = exportRegistry(*store);

    // From here until stopJournal, the store records what each change takes away.
    store->startJournal();
    auto run = store->openKey(Root::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", KEY_ALL_ACCESS);
    ASSERT_TRUE(run.ok());
    // A deleted value must come back with its data in the undo file.
    ASSERT_TRUE(store->deleteValue(*run, "Gone").ok());
    // A key of both hives through HKCR, with its subtree.
    ASSERT_TRUE(deleteTree(*store, Root::ClassesRoot, "CLSID\\{A}").ok());
    // Values overwritten (twice), deleted, and one that is new.
    auto vendor = store->openKey(Root::LocalMachine, "Software\\Vendor", KEY_ALL_ACCESS);
    ASSERT_TRUE(vendor.ok());
    // The default is overwritten twice; the undo has to restore the value first seen, "C:\old",
    // not the empty one between.
    ASSERT_TRUE(store->setValue(*vendor, Value::string("", "")).ok());
    ASSERT_TRUE(store->setValue(*vendor, Value::string("", "again")).ok());
    for (const char* name : {"Bin", "N", "Multi", "Quote"})
        ASSERT_TRUE(store->deleteValue(*vendor, name).ok()) << name;
    // A new value: since the final export must equal the one taken before, the undo has to leave
    // no "Fresh" behind.
    ASSERT_TRUE(store->setValue(*vendor, Value::string("Fresh", "new")).ok());
    // stopJournal returns what was recorded and ends the recording.
    const std::vector<Removal> removed = store->stopJournal();
    EXPECT_FALSE(store->journaling());
    // The changes are real, so the comparison after the undo means something.
    EXPECT_NE(exportRegistry(*store), before);

    // undoFile writes the removals as .reg text.
    const std::string undo = undoFile(removed);
    // The undo file must itself be a valid .reg file.
    auto ops = parseRegFile(undo, "undo.reg");
    ASSERT_TRUE(ops.ok()) << ops.error().message;
    ASSERT_TRUE(importRegistry(*store, undo, "undo.reg").ok());
    // Applying the undo file restores both hives exactly, the subtree deleted through HKCR
    // included.
    EXPECT_EQ(exportRegistry(*store), before);

    // Nothing is journaled once the journal stops.
    ASSERT_TRUE(store->setValue(*vendor, Value::string("Later", "x")).ok());
    EXPECT_TRUE(store->stopJournal().empty());
}
