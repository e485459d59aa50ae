#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Text.h"
#include "platform/WineText.h"

using namespace kestrane;

TEST(Text, Utf16RoundTripKeepsLoneSurrogatesAndAstralCharacters) {
    std::u16string units = {u'h', 0xE9, 0xD83D, 0xDE00, 0xD800, u'x'};
    EXPECT_EQ(text::toUtf16(text::toUtf8(units)), units);
    EXPECT_EQ(text::utf16Length(text::toUtf8(units)), units.size());
}

TEST(Text, FirstUtf16UnitsCutsBetweenCharacters) {
    EXPECT_EQ(text::firstUtf16Units("abc", 2), "ab");
    EXPECT_EQ(text::firstUtf16Units("abc", 5), "abc");
    EXPECT_EQ(text::firstUtf16Units("abc", 0), "");
    // "\xC3\xA9" takes two bytes and one unit, "\xF0\x9F\x98\x80" four bytes and two units.
    EXPECT_EQ(text::firstUtf16Units("a\xC3\xA9" "b", 2), "a\xC3\xA9");
    EXPECT_EQ(text::firstUtf16Units("a\xF0\x9F\x98\x80" "b", 2), "a");
    EXPECT_EQ(text::firstUtf16Units("a\xF0\x9F\x98\x80" "b", 3), "a\xF0\x9F\x98\x80");
}

TEST(Text, NamesCompareAsWineSortsThem) {
    // Upper case letters sort as lower case, so '[' '_' sort before letters.
    EXPECT_LT(text::compareNames("[bracket]name", "A"), 0);
    EXPECT_LT(text::compareNames("_u", "a1"), 0);
    EXPECT_LT(text::compareNames("b", "bin"), 0);  // a prefix comes first
    EXPECT_LT(text::compareNames("Z", "\xC3\x84"), 0);  // non-ASCII after ASCII
    EXPECT_EQ(text::compareNames("Software", "SOFTWARE"), 0);
    EXPECT_EQ(text::compareNames("\xC3\x84rger", "\xC3\xA4RGER"), 0);  // Ärger == äRGER
    EXPECT_NE(text::compareNames("ab", "abc"), 0);
}

TEST(Text, LongNamesCompareCharacterByCharacter) {
    // Names longer than eight bytes, each differing from a base name in one
    // place by a letter of either case or a character next to the letters
    // ('@' '[' '`' '{'), against the rule spelled out one character at a time.
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    auto expected = [&](const std::string& a, const std::string& b) {
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (fold(a[i]) != fold(b[i]))
                return fold(a[i]) < fold(b[i]) ? -1 : 1;
        return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    };
    const std::string base = "ComponentItem17";
    std::vector<std::string> names = {base, base + "x", base.substr(0, 9)};
    for (std::size_t at = 0; at < base.size(); ++at)
        for (char c : std::string("@AMZ[`amz{_0")) {
            std::string name = base;
            name[at] = c;
            names.push_back(name);
        }
    for (const auto& a : names)
        for (const auto& b : names) {
            const int got = text::compareNames(a, b);
            EXPECT_EQ((got > 0) - (got < 0), expected(a, b)) << a << " / " << b;
        }
    // Non-ASCII text after eight ASCII bytes is folded as well.
    EXPECT_EQ(text::compareNames("Programs\xC3\x84rger", "PROGRAMS\xC3\xA4RGER"), 0);
    EXPECT_LT(text::compareNames("ProgramsZ", "Programs\xC3\x84"), 0);
}

namespace {
std::string esc(std::u16string_view s, bool key = false) {
    std::string out;
    reg::winetext::escape(out, s, key);
    return out;
}
std::u16string unesc(std::string_view s, char term = '"') {
    std::u16string out;
    EXPECT_NE(reg::winetext::unescape(s, term, out), std::string_view::npos) << s;
    return out;
}
}  // namespace

TEST(WineText, EscapesAsWineWrites) {
    // Examples written by Wine itself.
    EXPECT_EQ(esc(u"a\tb\nc\x01" u"d\x01" u"5e\x1b" u"fg"), R"(a\tb\nc\1d\0015e\efg)");
    EXPECT_EQ(esc(u"\x00e9" u"a \x00e9G"), R"(\x00e9a \xe9G)");
    EXPECT_EQ(esc(u"h\xe9llo w\xf6rld \x2713 \xd83d\xde00"), R"(h\xe9llo w\xf6rld \x2713 \xd83d\xde00)");
    EXPECT_EQ(esc(u"q\"b\\"), R"(q\"b\\)");
    EXPECT_EQ(esc(u"key[with]\"q\"", true), R"(key\[with\]"q")");
    EXPECT_EQ(esc(u"\x7f"), "\x7f");
}

TEST(WineText, UnescapesWhatWineReads) {
    EXPECT_EQ(unesc(R"(a\tb\nc\1d\0015e\efg")"), u"a\tb\nc\x01" u"d\x01" u"5e\x1b" u"fg");
    EXPECT_EQ(unesc(R"(\x00e9a \xe9G")"), u"\x00e9" u"a \x00e9G");
    EXPECT_EQ(unesc(R"(\q\"\\")"), u"q\"\\");               // unknown escapes are literal
    EXPECT_EQ(unesc("h\xc3\xa9llo\""), u"h\x00e9llo");        // raw UTF-8
    EXPECT_EQ(unesc(R"(a\]b])", ']'), u"a]b");
    std::u16string out;
    EXPECT_EQ(reg::winetext::unescape("no end\n\"", '"', out), std::string_view::npos);
}
