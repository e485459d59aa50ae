// File names as the command line reports them. The program reads nothing of
// a shortcut but its name: the Recent Documents category lists the "*.lnk"
// names of the user's Recent folder (through the wildcard matcher, which
// the winpath harness checks) and each name becomes a row, caption and
// "Path Location" alike. Whatever bytes the name holds, the report takes it:
//   - the JSON report, written whole (prefix, the list with its rows,
//     status, summary, badges), parses as JSON (the end, which no name
//     reaches, parsed once and then compared), and every name in it reads
//     back as the name with each byte that begins no well-formed UTF-8
//     sequence (stray byte, overlong form, surrogate, beyond U+10FFFF, a
//     sequence cut short) replaced by one U+FFFD, valid UTF-8 unchanged;
//   - the text report holds the name's bytes exactly, in the row's line.
// The input is the name; the prefix's path is "/tmp/" and the name, so that
// the prefix line is taken through the same writers.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "cli/Report.h"
#include "platform/Hive.h"
#include "platform/Pacer.h"
#include "platform/RegistryStore.h"
#include "results/Frontend.h"
#include "results/MainWindowModel.h"
#include "scan/Categories.h"
#include "scan/FileList.h"

using namespace kestrane;
using fuzz::shown;
using json = nlohmann::json;

namespace {

// The name as the report must give it, decoded by code point value (not by
// the writer's table of leading bytes): a well-formed sequence is kept, a
// byte that begins none becomes U+FFFD and the next byte is looked at.
std::string replaced(std::string_view s) {
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
        const unsigned char c = b(i);
        std::size_t length = 0;
        std::uint32_t point = 0;
        if (c < 0x80) {
            length = 1;
            point = c;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
            point = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            point = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            point = c & 0x07;
        }
        bool good = length > 0 && i + length <= s.size();
        for (std::size_t k = 1; good && k < length; ++k) {
            good = (b(i + k) & 0xC0) == 0x80;
            point = point << 6 | (b(i + k) & 0x3F);
        }
        static constexpr std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
        good = good && point >= kShortest[length] && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
        if (good) {
            out.append(s.substr(i, length));
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

class QuietFrontend final : public Frontend {
public:
    void processMessages() override {}
    void statusChanged(const std::string&) override {}
    void terminate() override {}
    void showError(const std::string&) override {}
    void popupMenu(std::string_view) override {}
    void showMessage(const std::string&) override {}
};

// A model over an empty registry, once: its summary and badges close the
// JSON report; the names only go through the rows and the prefix.
struct Model {
    Model() {
        auto machine = reg::Hive::parse("WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n",
                                        "system.reg");
        auto user = reg::Hive::parse(
            "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n#arch=win64\n",
            "user.reg");
        if (!machine || !user)
            fuzz::propertyFailed(__FILE__, __LINE__, "the empty hives parse", "");
        store = reg::RegistryStore::fromHives(std::move(machine.value()), std::move(user.value()));
        context = std::make_unique<ScanContext>(ScanContext{.store = *store, .pacer = pacer});
        model = std::make_unique<MainWindowModel>(*context, frontend, builtCategories());
    }
    std::unique_ptr<reg::RegistryStore> store;
    NoPacer pacer;
    QuietFrontend frontend;
    std::unique_ptr<ScanContext> context;
    std::unique_ptr<MainWindowModel> model;
};

const std::string kRecent = "C:\\users\\kuser\\AppData\\Roaming\\Microsoft\\Windows\\Recent\\";
const std::string kDetail = "All items listed in Recent Documents";

// The Recent folder's list with two rows of the name: the name itself, and
// the name with ".lnk" in a folder of the name, unchecked.
ResultList recentList(const std::string& name) {
    ResultList list("lvpc", fileListColumns());
    list.add(name, {"Remove", kDetail, kRecent, "1.50 KB"});
    list.add(name + ".lnk", {"Remove", kDetail, kRecent + name + "\\", "412 bytes"}, false);
    return list;
}

// The report of the list, whole, and how much of it came before end().
struct Written {
    std::string text;
    std::size_t beforeEnd = 0;
};

Written written(cli::ReportWriter& report, std::ostringstream& out, const MainWindowModel& model,
                const std::string& prefix, const ResultList& list) {
    report.begin(model, prefix);
    report.list(list);
    const std::size_t beforeEnd = out.str().size();  // each list goes out whole when it ends
    report.end(model);
    return {out.str(), beforeEnd};
}

json parsed(const std::string& text, const std::string& name) {
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        fuzz::propertyFailed(__FILE__, __LINE__, "the JSON report parses",
                             std::string(e.what()) + "\nname " + shown(name) + "\nreport " + shown(text, 2000));
    }
}

// What end() writes (status, summary, badges) does not depend on the names:
// it is parsed once, with the report of a plain name, and afterwards only
// compared. The part before it is parsed closed as end() closes it.
const std::string& endOfReport(const MainWindowModel& model) {
    static const std::string tail = [&] {
        std::ostringstream out;
        const Written w = written(*cli::jsonReport(out), out, model, "/tmp/a", recentList("a.lnk"));
        const json doc = parsed(w.text, "a.lnk");
        KESTRANE_CHECK(doc["lists"]["lvpc"]["rows"].size() == 2 && doc.contains("summary"),
                       "the report of a plain name: " + shown(w.text, 2000));
        return w.text.substr(w.beforeEnd);
    }();
    return tail;
}

void checkJson(const MainWindowModel& model, const std::string& name) {
    const std::string prefix = "/tmp/" + name;
    const ResultList list = recentList(name);
    std::ostringstream out;
    const Written w = written(*cli::jsonReport(out), out, model, prefix, list);
    const std::string& tail = endOfReport(model);
    KESTRANE_CHECK(w.text.size() - w.beforeEnd == tail.size() && w.text.compare(w.beforeEnd, tail.size(), tail) == 0,
                   "the end of the report changes with the name " + shown(name) + ": " +
                       shown(w.text.substr(w.beforeEnd), 2000));
    const json doc = parsed(w.text.substr(0, w.beforeEnd) + "\n  }\n}", name);
    const std::string want = replaced(name);
    const auto same = [&](const json& v, const std::string& expected, const char* what) {
        KESTRANE_CHECK(v.is_string() && v.get<std::string>() == expected,
                       std::string(what) + " of the name " + shown(name) + " reads back as " + shown(v.dump()) +
                           ", not " + shown(expected));
    };
    same(doc["prefix"], replaced(prefix), "the prefix");
    const json& rows = doc["lists"]["lvpc"]["rows"];
    KESTRANE_CHECK(rows.is_array() && rows.size() == 2, "rows of the list: " + shown(doc["lists"].dump()));
    for (std::size_t i = 0; i < 2; ++i) {
        const ResultRow& r = list.rows()[i];
        same(rows[i]["caption"], replaced(r.caption), "the caption");
        KESTRANE_CHECK(rows[i]["checked"] == r.checked, "the check box of row " + std::to_string(i));
        KESTRANE_CHECK(rows[i]["subitems"].size() == r.subitems.size(), "the columns of row " + std::to_string(i));
        for (std::size_t s = 0; s < r.subitems.size(); ++s)
            same(rows[i]["subitems"][s], replaced(r.subitems[s]), "a column");
    }
    same(rows[0]["caption"], want, "the caption");
    // One string alone, as the writer takes every text.
    std::string one;
    cli::appendJsonString(one, name);
    try {
        same(json::parse(one), want, "the string");
    } catch (const json::exception& e) {
        fuzz::propertyFailed(__FILE__, __LINE__, "the JSON string parses", std::string(e.what()) + " " + shown(one));
    }
}

void checkText(const MainWindowModel& model, const std::string& name) {
    const std::string prefix = "/tmp/" + name;
    const ResultList list = recentList(name);
    std::ostringstream out;
    const std::string text = written(*cli::textReport(out), out, model, prefix, list).text;
    const std::string head = "Prefix: " + prefix + "\n\nlvpc: File Names | Repair Report | Detail Info | Path Location | Size\n"
                             "[x] " + name + " | Remove | " + kDetail + " | " + kRecent + " | 1.50 KB\n" +
                             "[ ] " + name + ".lnk | Remove | " + kDetail + " | " + kRecent + name + "\\ | 412 bytes\n";
    KESTRANE_CHECK(text.compare(0, head.size(), head) == 0,
                   "the text report of the name " + shown(name) + " begins " + shown(text.substr(0, head.size() + 40)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Model model;
    const std::string name(reinterpret_cast<const char*>(data), size);
    checkJson(*model.model, name);
    checkText(*model.model, name);
    return 0;
}
