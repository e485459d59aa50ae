#include <gtest/gtest.h>

#include "platform/Hive.h"

using namespace kestrane::reg;

namespace {

const std::string kHeader = "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=win64\n";

std::unique_ptr<Hive> parseOk(const std::string& body) {
    auto r = Hive::parse(kHeader + body, "system.reg");
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
    return r.ok() ? std::move(r.value()) : nullptr;
}

std::uint64_t fixedClock() { return 0x1dd87992a8b4b72ULL; }

}  // namespace

// Text exactly as Wine 8.0 writes it, with every kind of value.
const std::string kWineBody =
    "\n[Software\\\\Borland\\\\Database Engine\\\\Settings\\\\SYSTEM\\\\INIT] 1796791980\n"
    "#time=1dd87992a8b4b72\n"
    "\"SHAREDMEMLOCATION\"=\"9000\"\n"
    "\n[Software\\\\RT\\\\key\\[with\\]brackets] 1796791980\n"
    "#time=1dd87992a8b4b72\n"
    "@=\"default\"\n"
    "\"bin\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\n"
    "  17,18,19,1a,1b,1c,1d,1e,1f,20\n"
    "\"ctl\"=\"a\\tb\\nc\\1d\\0015e\\efg\"\n"
    "\"dw\"=dword:0000002a\n"
    "\"empty\"=hex:\n"
    "\"exp\"=str(2):\"%SystemRoot%\\\\x\"\n"
    "\"multi\"=str(7):\"a\\0b\\0\"\n"
    "\"none\"=hex(0):\n"
    "\"qw\"=hex(b):01,00,00,00,00,00,00,00\n"
    "\"sz_odd\"=hex(1):41,00,00,00,00\n"
    "\"uni\"=\"h\\xe9llo\"\n"
    "\n[Software\\\\Wow6432Node\\\\Classes] 1796791980\n"
    "#time=1dd87992a8b4b72\n"
    "#link\n"
    "\"SymbolicLinkValue\"=hex(6):5c,00\n";

TEST(Hive, UnchangedTextIsWrittenBackByteForByte) {
    for (const std::string& body : {kWineBody, std::string(), std::string("\n[] 1\n#time=0\n\"a\"=\"b\"\n"),
                                    std::string("\r\n[A] 1\r\n\"x\"=\"y\"\r\n; a comment\r\n\r\n\r\n[B] 2\r\n")}) {
        auto hive = parseOk(body);
        ASSERT_TRUE(hive);
        EXPECT_EQ(hive->serialize(), kHeader + body);
        EXPECT_FALSE(hive->dirty());
    }
}

TEST(Hive, DecodesEveryValueType) {
    auto hive = parseOk(kWineBody);
    Key* k = hive->find("software\\rt\\KEY[WITH]BRACKETS");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->name(), "key[with]brackets");
    auto names = k->valueNames();
    std::vector<std::string> expected = {"", "bin", "ctl", "dw", "empty", "exp", "multi", "none", "qw", "sz_odd", "uni"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(k->value("")->text(), "default");
    EXPECT_EQ(k->value("BIN")->data.size(), 33u);
    EXPECT_EQ(k->value("bin")->data[32], '\x20');
    EXPECT_EQ(k->value("ctl")->units(), u"a\tb\nc\x01" u"d\x01" u"5e\x1b" u"fg");
    EXPECT_EQ(k->value("dw")->asDword(), 42u);
    EXPECT_EQ(k->value("exp")->type, REG_EXPAND_SZ);
    EXPECT_EQ(k->value("exp")->text(), "%SystemRoot%\\x");
    EXPECT_EQ(k->value("multi")->data, std::string("a\0\0\0b\0\0\0\0\0", 10));
    EXPECT_EQ(k->value("none")->type, REG_NONE);
    EXPECT_EQ(k->value("qw")->type, REG_QWORD);
    EXPECT_EQ(k->value("sz_odd")->data, std::string("A\0\0\0\0", 5));
    EXPECT_EQ(k->value("uni")->text(), "h\xc3\xa9llo");
    // Keys that hold only subkeys are implied.
    ASSERT_NE(hive->find("Software\\Borland"), nullptr);
    EXPECT_TRUE(hive->find("Software\\Wow6432Node\\Classes")->isLink());
}

TEST(Hive, ChangedKeysAreWrittenAsWineWritesThem) {
    auto hive = parseOk(kWineBody);
    hive->setClock(fixedClock);
    Key* k = hive->find("Software\\RT\\key[with]brackets");
    // Re-setting every value makes the key changed; Wine's own output must come back.
    for (auto& v : k->values())
        ASSERT_TRUE(k->setValue(v));
    EXPECT_TRUE(hive->dirty());
    EXPECT_EQ(hive->serialize(), kHeader + kWineBody);
}

TEST(Hive, EditsKeepOrderAndTouchOnlyWhatChanged) {
    auto hive = parseOk(kWineBody);
    hive->setClock(fixedClock);
    Key* sw = hive->find("Software");
    Key* fresh = sw->createSubkey("Apple");
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(fresh->setValue(Value::string("Zeta", "1")));
    ASSERT_TRUE(fresh->setValue(Value::string("alpha", "2")));
    ASSERT_TRUE(fresh->setValue(Value::string("ALPHA", "3")));  // same value, other case
    EXPECT_EQ(fresh->valueNames(), (std::vector<std::string>{"alpha", "Zeta"}));
    EXPECT_EQ(fresh->value("alpha")->text(), "3");
    EXPECT_EQ(sw->subkeys().front()->name(), "Apple");
    // The long value "bin" wraps; deleting the value "ctl" rewrites only that key.
    Key* rt = hive->find("Software\\RT\\key[with]brackets");
    ASSERT_TRUE(rt->deleteValue("CTL"));
    EXPECT_FALSE(rt->deleteValue("ctl"));
    std::string out = hive->serialize();
    EXPECT_NE(out.find("\n[Software\\\\Apple] 1796791980\n#time=1dd87992a8b4b72\n\"alpha\"=\"3\"\n\"Zeta\"=\"1\"\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("\"ctl\""), std::string::npos);
    EXPECT_NE(out.find("[Software\\\\Borland\\\\Database Engine\\\\Settings\\\\SYSTEM\\\\INIT] 1796791980\n"),
              std::string::npos);
    // The result reads back to the same tree.
    auto again = Hive::parse(out, "x");
    ASSERT_TRUE(again.ok()) << again.error().message;
    EXPECT_EQ(again.value()->find("software\\apple")->value("zeta")->text(), "1");
}

TEST(Hive, LinksAndDeletions) {
    auto hive = parseOk(kWineBody);
    Key* link = hive->find("Software\\Wow6432Node\\Classes");
    EXPECT_FALSE(link->setValue(Value::string("x", "y")));
    EXPECT_EQ(link->createSubkey("child"), nullptr);
    EXPECT_TRUE(link->values().empty());
    EXPECT_FALSE(hive->find("Software\\Wow6432Node")->deleteSubkey("Classes"));
    // A key with subkeys is not deleted; a leaf is, and its parent is then written.
    Key* sw = hive->find("Software");
    EXPECT_FALSE(sw->deleteSubkey("Borland"));
    Key* settings = hive->find("Software\\Borland\\Database Engine\\Settings");
    Key* init = hive->find("Software\\Borland\\Database Engine\\Settings\\SYSTEM\\INIT");
    ASSERT_TRUE(hive->find("Software\\Borland\\Database Engine\\Settings\\SYSTEM")->deleteSubkey("init"));
    EXPECT_TRUE(init->deleted());
    EXPECT_FALSE(init->setValue(Value::string("a", "b")));  // a stale pointer is refused, not used
    std::string out = hive->serialize();
    EXPECT_EQ(out.find("INIT]"), std::string::npos);
    EXPECT_NE(out.find("[Software\\\\Borland\\\\Database Engine\\\\Settings\\\\SYSTEM] "), std::string::npos);
    EXPECT_NE(settings, nullptr);
}

TEST(Hive, ToleratesWhatWineAccepts) {
    auto hive = parseOk(
        "\n[A\\\\B]\n"                       // no time stamp
        "  \"x\" = \"1\"\n"                  // blanks around '='
        "\"X\"=\"2\"\n"                      // duplicate name: first spelling, last data
        "#unknown=thing\n"
        "\n[A\\\\B] 5\n\"y\"=hex:01 , 02,\\\n   03\n"  // the same key again, odd spacing
        "\n[Long] 1240428288\n#time=000000000\n");
    ASSERT_TRUE(hive);
    Key* k = hive->find("a\\b");
    ASSERT_NE(k, nullptr);
    auto vals = k->values();
    ASSERT_EQ(vals.size(), 2u);
    EXPECT_EQ(vals[0].name, "x");
    EXPECT_EQ(vals[0].text(), "2");
    EXPECT_EQ(vals[1].data, "\x01\x02\x03");
    EXPECT_NE(hive->find("Long"), nullptr);
}

TEST(Hive, MalformedFilesNameTheFileAndLine) {
    struct Case {
        std::string text;
        std::string where;
    } cases[] = {
        {"WINE REGISTRY Version 3\n", "system.reg, line 1"},
        {"", "system.reg, line 1"},
        {kHeader + "\n[Key] 1\n\"a\"=\"unterminated\n", "system.reg, line 7"},
        {kHeader + "\n[Key 1\n", "system.reg, line 6"},
        {kHeader + "\n[Key] 1\n\"a\"=DWORD:1\n", "system.reg, line 7"},
        {kHeader + "\n[Key] 1\n\"a\"=hex:01,zz\n", "system.reg, line 7"},
        {kHeader + "\n[Key] 1\n\"a\"=hex:01,\\\n  02\ngarbage\n", "system.reg, line 9"},
        // A continuation with no line below it, as in a file cut short.
        {kHeader + "\n[Key] 1\n\"a\"=hex:01,\\", "system.reg, line 7"},
        {kHeader + "\n[Key] 1\n\"a\"=hex:01,\\\n", "system.reg, line 7"},
        {kHeader + "\n[A\\\\B] 1\n\n[A\\\\=] 1\n\"a\"=hex:01, 02,\\ \r", "system.reg, line 9"},
        {kHeader + "\"a\"=\"value before any key\"\n", "system.reg, line 5"},
    };
    for (const auto& c : cases) {
        auto r = Hive::parse(c.text, "system.reg");
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.error().kind, kestrane::ErrorKind::Malformed);
        EXPECT_EQ(r.error().message.rfind(c.where, 0), 0u) << r.error().message;
    }
}

TEST(Hive, AnEmptiedRootIsWrittenAsWineWritesItAndReadsBack) {
    // Wine writes the hive's base key as "[]" once it holds no value and no
    // subkey (found by fuzz/RegFileFuzzer.cpp, inputs in
    // fuzz/regressions/regfile: a .reg file that makes a key and deletes it).
    auto hive = Hive::empty("REGISTRY\\Machine");
    hive->setClock(fixedClock);
    ASSERT_NE(hive->root()->createSubkey("CHIN"), nullptr);
    hive->markSaved();
    ASSERT_TRUE(hive->root()->deleteSubkey("CHIN"));
    const std::string out = hive->serialize();
    EXPECT_EQ(out, kHeader + "\n[] 1796791980\n#time=1dd87992a8b4b72\n");
    auto again = Hive::parse(out, "system.reg");
    ASSERT_TRUE(again.ok()) << again.error().message;
    EXPECT_EQ(again.value()->keyCount(), 1u);
    EXPECT_TRUE(again.value()->root()->subkeys().empty());
    EXPECT_TRUE(again.value()->root()->values().empty());
    EXPECT_EQ(again.value()->serialize(), out);
}

// A hand-made file may hold a key's values in any order and a name twice:
// the registry keeps them in name order, the first spelling with the last
// data. Tens of thousands of them, backwards, read as fast as in order.
TEST(Hive, ValuesInAnyOrderAreKeptInNameOrderEachNameOnce) {
    std::string body = "\n[Software\\\\Many] 1700000000\n";
    constexpr int kCount = 30000;
    for (int i = kCount; i > 0; --i)
        body += "\"v" + std::to_string(100000 + i) + "\"=\"" + std::to_string(i) + "\"\n";
    body += "\"Dup\"=\"first\"\n\"zz\"=\"z\"\n\"DUP\"=\"second\"\n\"dup\"=\"last\"\n";
    auto hive = parseOk(body);
    ASSERT_TRUE(hive);
    const Key* key = hive->find("Software\\Many");
    ASSERT_TRUE(key);
    const std::vector<Value> values = key->values();
    ASSERT_EQ(values.size(), kCount + 2u);
    EXPECT_EQ(values.front().name, "Dup");
    EXPECT_EQ(values.front().text(), "last");
    for (int i = 1; i <= kCount; ++i) {
        ASSERT_EQ(values[static_cast<std::size_t>(i)].name, "v" + std::to_string(100000 + i));
        ASSERT_EQ(values[static_cast<std::size_t>(i)].text(), std::to_string(i));
    }
    EXPECT_EQ(values.back().name, "zz");
    std::size_t visited = 0;
    key->forEachValue([&](const Value& v) { EXPECT_EQ(v.name, values[visited++].name); });
    EXPECT_EQ(visited, values.size());
}

TEST(Hive, EmptyHiveHasWinesHeader) {
    auto hive = Hive::empty("REGISTRY\\User\\S-1-5-21-0-0-0-1000");
    hive->setClock(fixedClock);
    hive->root()->createSubkey("Software")->setValue(Value::dword("v", 1));
    EXPECT_EQ(hive->serialize(),
              "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
              "#arch=win64\n\n[Software] 1796791980\n#time=1dd87992a8b4b72\n\"v\"=dword:00000001\n");
}

TEST(Hive, VisitingValuesMatchesDecodingThem) {
    // forEachValue reuses its buffers from key to key: names and data of one
    // key must never leak into the next (a default value has no name to set).
    auto hive = parseOk(kWineBody + "\n[Z1] 1\n\"long name\"=\"long data\"\n\"x\"=dword:1\n\n[Z2] 1\n@=\"d\"\n\"y\"=hex:\n");
    ASSERT_TRUE(hive);
    for (const char* path : {"Z1", "Z2", "Software\\RT\\key[with]brackets", "Z2"}) {
        Key* k = hive->find(path);
        std::vector<Value> seen;
        k->forEachValue([&](const Value& v) { seen.push_back(v); });
        auto decoded = k->values();
        ASSERT_EQ(seen.size(), decoded.size()) << path;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].name, decoded[i].name) << path;
            EXPECT_EQ(seen[i].type, decoded[i].type) << path;
            EXPECT_EQ(seen[i].data, decoded[i].data) << path;
        }
    }
}

TEST(Hive, ACarriageReturnInsideQuotesIsText) {
    // A CR that does not end its line, inside a quoted name or string that
    // also holds an escape (found by fuzz/HiveFuzzer.cpp, inputs in
    // fuzz/regressions/hive), is part of the name or data, as Wine reads
    // it: a visit of the values and their decoding agree (no name is left
    // over from the value visited before), and a change to the key writes
    // back what was read.
    const std::string body = "\n[A] 1\n\"first name\"=\"1\"\n\n[B] 1\n\"n\\[\r\"=\"v\"\n\"s\"=\"\\x41\rB\"\n";
    auto r = Hive::parse(kHeader + body, "system.reg");
    ASSERT_TRUE(r.ok()) << r.error().message;
    Hive& hive = *r.value();
    hive.find("A")->forEachValue([](const Value&) {});  // leaves its names in the visit's buffers
    Key* b = hive.find("B");
    std::vector<Value> seen;
    b->forEachValue([&](const Value& v) { seen.push_back(v); });
    const auto decoded = b->values();
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded[0].name, "n[\r");
    EXPECT_EQ(decoded[0].text(), "v");
    EXPECT_EQ(decoded[1].name, "s");
    EXPECT_EQ(decoded[1].units(), u"A\rB");
    ASSERT_EQ(seen.size(), decoded.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].name, decoded[i].name) << i;
        EXPECT_EQ(seen[i].data, decoded[i].data) << i;
    }
    hive.setClock(fixedClock);
    ASSERT_TRUE(b->setValue(Value::dword("d", 1)));
    auto again = Hive::parse(hive.serialize(), "again.reg");
    ASSERT_TRUE(again.ok()) << again.error().message;
    Key* b2 = again.value()->find("B");
    ASSERT_NE(b2, nullptr);
    ASSERT_TRUE(b2->value("n[\r").has_value()) << hive.serialize();
    EXPECT_EQ(b2->value("n[\r")->text(), "v");
    ASSERT_TRUE(b2->value("s").has_value());
    EXPECT_EQ(b2->value("s")->units(), u"A\rB");
}

TEST(Hive, TheLastKeyWithoutANewlineStaysOnItsOwnLineWhenWrittenEarlier) {
    // The file's last key has no final newline and sorts before the key above
    // it, so it is written first (found by fuzz/HiveFuzzer.cpp, inputs in
    // fuzz/regressions/hive): it must not run into the next key's line.
    for (const std::string& text : {kHeader + "\n[b] 1\n\"x\"=\"1\"\n\n[a] 1\n\"y\"=\"2\"",
                                    std::string("WINE REGISTRY Version 2\n[w]\n[]")}) {
        auto r = Hive::parse(text, "system.reg");
        ASSERT_TRUE(r.ok()) << r.error().message;
        const std::string written = r.value()->serialize();
        auto again = Hive::parse(written, "again.reg");
        ASSERT_TRUE(again.ok()) << again.error().message << "\n" << written;
        EXPECT_EQ(again.value()->keyCount(), r.value()->keyCount()) << written;
        EXPECT_EQ(again.value()->serialize(), written);
    }
    auto r = Hive::parse(kHeader + "\n[b] 1\n\"x\"=\"1\"\n\n[a] 1\n\"y\"=\"2\"", "system.reg");
    ASSERT_TRUE(r.ok());
    auto again = Hive::parse(r.value()->serialize(), "again.reg");
    ASSERT_TRUE(again.ok());
    ASSERT_NE(again.value()->find("a"), nullptr);
    ASSERT_NE(again.value()->find("b"), nullptr);
    EXPECT_EQ(again.value()->find("a")->value("y")->text(), "2");
    EXPECT_EQ(again.value()->find("b")->value("x")->text(), "1");
}

TEST(Hive, ALargeHiveIsWrittenAsItWouldBeWrittenWhole) {
    // Thousands of keys are written a few thousand at a time, by two
    // threads in turn. The file's last key, without a final newline, sorts
    // so that it ends the first piece; the second piece must not run into
    // its line.
    const auto key = [](const std::string& name) { return "\n[" + name + "] 1\n\"v\"=\"" + name + "\"\n"; };
    const auto numbered = [](char letter, int i) {
        std::string digits = std::to_string(i);
        return letter + std::string(5 - digits.size(), '0') + digits;
    };
    std::string inFileOrder, expected;
    for (int i = 0; i < 5000; ++i)
        inFileOrder += key(numbered('C', i));
    for (int i = 0; i < 4094; ++i) {
        inFileOrder += key(numbered('A', i));
        expected += key(numbered('A', i));
    }
    const std::string last = "\n[B] 1\n\"v\"=\"B\"";
    inFileOrder += last;
    expected += last + "\n";
    for (int i = 0; i < 5000; ++i)
        expected += key(numbered('C', i));
    auto hive = parseOk(inFileOrder);
    ASSERT_TRUE(hive);
    ASSERT_EQ(hive->keyCount(), 1u + 5000 + 4094 + 1);
    EXPECT_EQ(hive->serialize(), kHeader + expected);

    // Every key changed: what is written reads back as the same keys and
    // values, and is written again the same.
    hive->setClock(fixedClock);
    for (const Key* k : hive->root()->subkeys())
        ASSERT_TRUE(hive->find(k->name())->setValue(Value::string("w", std::string(k->name()) + "\xc3\xa9")));
    const std::string written = hive->serialize();
    auto again = Hive::parse(written, "again.reg");
    ASSERT_TRUE(again.ok()) << again.error().message;
    EXPECT_EQ(again.value()->keyCount(), hive->keyCount());
    EXPECT_EQ(again.value()->find("B")->value("w")->text(), "B\xc3\xa9");
    EXPECT_EQ(again.value()->find("C04999")->value("v")->text(), "C04999");
    EXPECT_EQ(again.value()->serialize(), written);
}

TEST(Hive, AClassAfterBlanksIsKeptByAKeyItsSubkeysImply) {
    // A key written twice is written anew; with no values and a subkey it
    // would be left out, implied by the subkey, unless it has a class. Its
    // #class= line stood after a blank (found by fuzz/HiveFuzzer.cpp, input
    // in fuzz/regressions/hive).
    auto hive = Hive::parse("WINE REGISTRY Version 2\n[]\n #class=\n[]\n[A]", "system.reg");
    ASSERT_TRUE(hive.ok()) << hive.error().message;
    ASSERT_TRUE(hive.value()->root()->hasClass());
    const std::string written = hive.value()->serialize();
    auto again = Hive::parse(written, "again.reg");
    ASSERT_TRUE(again.ok()) << again.error().message;
    EXPECT_TRUE(again.value()->root()->hasClass()) << written;
    ASSERT_NE(again.value()->find("A"), nullptr);
}
