// Registry editor files (.reg) through the reader and the import, into a
// registry of two empty hives. A file that is refused changes nothing. A
// file that imports imports a second time to the same registry; when it
// neither deletes anything nor gives one value two different data (and does
// not go through HKEY_CLASSES_ROOT, whose writes land where the key already
// is), the second import changes nothing at all, not even a time stamp.
// The export of the result reads again, and imported into empty hives gives
// the same registry and the same export. Read from the disk a piece at a
// time, the file gives what its bytes give.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <unistd.h>
#include <vector>

#include "FuzzCheck.h"
#include "platform/Hive.h"
#include "platform/RegFile.h"
#include "platform/RegistryStore.h"
#include "platform/Text.h"

using namespace kestrane;
using namespace kestrane::reg;
using fuzz::shown;

namespace {

// Each time stamp a second after the one before: a key touched again never
// keeps its old text.
std::uint64_t g_ticks = 0;
std::uint64_t tickingClock() { return 0x1d0000000000000ULL + (++g_ticks) * 10000000ULL; }

std::unique_ptr<RegistryStore> emptyStore() {
    auto machine = Hive::empty("REGISTRY\\Machine");
    auto user = Hive::empty("REGISTRY\\User\\S-1-5-21-0-0-0-1000");
    machine->setClock(tickingClock);
    user->setClock(tickingClock);
    machine->markSaved();
    user->markSaved();
    return RegistryStore::fromHives(std::move(machine), std::move(user));
}

std::string hives(RegistryStore& store) {
    return store.machineHive().serialize() + "\n=== user.reg\n" + store.userHive().serialize();
}

// The hives' text without time stamps: the seconds after a key line and the
// #time= lines. An empty root section ("[]" with nothing in it) is left out
// too: the root is written so once it was changed and holds nothing, as Wine
// writes it, but not in hives that were never touched; either way it is the
// same registry.
std::string withoutTimes(const std::string& text) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        if (line.substr(0, 6) == "#time=")
            continue;
        if (!line.empty() && line.front() == '[') {
            std::size_t close = line.rfind(']');
            if (close != std::string_view::npos)
                line = line.substr(0, close + 1);
        }
        lines.push_back(line);
    }
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool emptyRoot = lines[i] == "[]" && (i + 1 == lines.size() || lines[i + 1].empty() ||
                                                    lines[i + 1].substr(0, 3) == "===");
        if (emptyRoot) {
            if (!out.empty() && out.size() >= 2 && out.compare(out.size() - 2, 2, "\n\n") == 0)
                out.pop_back();  // the blank line before the section
            continue;
        }
        out += lines[i];
        out += '\n';
    }
    return out;
}

std::u16string folded(std::string_view name) {
    std::u16string units = text::toUtf16(name);
    for (auto& c : units)
        c = text::foldUnit(c);
    return units;
}

bool throughClassesRoot(const std::vector<RegOperation>& ops) {
    for (const RegOperation& op : ops) {
        std::string_view root = std::string_view(op.key).substr(0, op.key.find('\\'));
        if (parseRootName(root) == Root::ClassesRoot)
            return true;
    }
    return false;
}

// No [-key], no "name"=-, and no value name (whatever its key) set to two
// different data: then nothing the file does undoes another part of it.
bool neverUndoesItself(const std::vector<RegOperation>& ops) {
    std::map<std::u16string, std::pair<std::uint32_t, std::string>> set;
    for (const RegOperation& op : ops) {
        if (op.kind == RegOperation::Kind::DeleteTree || op.kind == RegOperation::Kind::DeleteValue)
            return false;
        if (op.kind != RegOperation::Kind::SetValue)
            continue;
        auto [it, fresh] = set.try_emplace(folded(op.value.name), op.value.type, op.value.data);
        if (!fresh && (it->second.first != op.value.type || it->second.second != op.value.data))
            return false;
    }
    return true;
}

// Where two readings of one file part: the first operation that differs,
// or -1 when they are the same.
long firstDifference(const std::vector<RegOperation>& a, const std::vector<RegOperation>& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].key != b[i].key || a[i].section != b[i].section ||
            a[i].line != b[i].line || a[i].value.name != b[i].value.name || a[i].value.type != b[i].value.type ||
            a[i].value.data != b[i].value.data)
            return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

// The file read from the disk, in pieces of a few bytes and as the import
// reads it, gives what its bytes give.
// The file each input is written to, removed when the process ends.
const std::string& diskFile() {
    static const std::string file = "/tmp/kestrane-regfile-fuzz-" + std::to_string(::getpid()) + ".reg";
    static const int removed = std::atexit([] { std::remove(diskFile().c_str()); });
    (void)removed;
    return file;
}

void readFromTheDisk(const std::string& input, std::size_t piece) {
    const std::string& file = diskFile();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << input;
    }
    auto whole = parseRegFile(input, file);
    std::vector<RegOperation> ops;
    Status read = readRegFile(file, [&](RegOperation&& op) { ops.push_back(std::move(op)); }, piece);
    KESTRANE_CHECK(read.ok() == whole.ok(), "read in pieces of " + std::to_string(piece) + ": " +
                                                (read.ok() ? "read" : read.error().message) + "; whole: " +
                                                (whole.ok() ? "read" : whole.error().message));
    if (!read.ok()) {
        KESTRANE_CHECK(read.error().message == whole.error().message,
                       "pieces: " + read.error().message + "\nwhole: " + whole.error().message);
    } else {
        const long differs = firstDifference(ops, whole.value());
        KESTRANE_CHECK(differs < 0, "read in pieces of " + std::to_string(piece) + ", operation " +
                                        std::to_string(differs) + " differs from the whole file's");
    }
    auto viaBytes = emptyStore();
    auto viaFile = emptyStore();
    Status a = importRegistry(*viaBytes, input, file);
    Status b = importRegistryFile(*viaFile, file);
    KESTRANE_CHECK(a.ok() == b.ok() && (a.ok() || a.error().message == b.error().message),
                   "imported from the disk: " + (b.ok() ? std::string("ok") : b.error().message) +
                       "; from its bytes: " + (a.ok() ? std::string("ok") : a.error().message));
    if (a.ok())
        KESTRANE_CHECK(withoutTimes(hives(*viaFile)) == withoutTimes(hives(*viaBytes)),
                       "imported from the disk:\n" + shown(hives(*viaFile), 3000) + "\nfrom its bytes:\n" +
                           shown(hives(*viaBytes), 3000));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    readFromTheDisk(input, 2 + size % 61);
    auto store = emptyStore();
    auto parsed = parseRegFile(input, "fuzz.reg");
    ImportReport first;
    Status imported = importRegistry(*store, input, "fuzz.reg", &first);
    if (!parsed.ok()) {
        KESTRANE_CHECK(parsed.error().kind == ErrorKind::Malformed, parsed.error().message);
        KESTRANE_CHECK(parsed.error().message.rfind("fuzz.reg", 0) == 0, parsed.error().message);
        KESTRANE_CHECK(!imported.ok(), "a file the reader refuses was imported");
        KESTRANE_CHECK(imported.error().message == parsed.error().message,
                       "import: " + imported.error().message + "\nreader: " + parsed.error().message);
    }
    if (!imported.ok()) {
        KESTRANE_CHECK(!store->changed(), "a refused import changed the registry (" + imported.error().message +
                                              "):\n" + shown(hives(*store), 3000));
        return 0;
    }
    const std::vector<RegOperation>& ops = parsed.value();
    KESTRANE_CHECK(first.belowLinks == 0, "a link key in hives that hold none");

    const std::string once = hives(*store);
    store->machineHive().markSaved();
    store->userHive().markSaved();
    ImportReport second;
    Status again = importRegistry(*store, input, "fuzz.reg", &second);
    KESTRANE_CHECK(again.ok(), "a file that imported once is refused the second time: " + again.error().message);
    KESTRANE_CHECK(second.keys == first.keys && second.valuesSet == first.valuesSet &&
                       second.otherRoots == first.otherRoots,
                   "the second import reports other keys or values");
    const std::string twice = hives(*store);
    if (!throughClassesRoot(ops)) {
        KESTRANE_CHECK(withoutTimes(twice) == withoutTimes(once),
                       "the second import gives another registry:\nonce:\n" + shown(once, 3000) + "\ntwice:\n" +
                           shown(twice, 3000));
        if (neverUndoesItself(ops)) {
            KESTRANE_CHECK(!store->changed(), "the second import of a file that never undoes itself changed "
                                              "the registry:\nonce:\n" + shown(once, 3000) + "\ntwice:\n" +
                                                  shown(twice, 3000));
            KESTRANE_CHECK(twice == once, "the second import rewrote keys:\nonce:\n" + shown(once, 3000) +
                                              "\ntwice:\n" + shown(twice, 3000));
        }
    }

    const std::string exported = exportRegistry(*store);
    auto reread = parseRegFile(exported, "export.reg");
    KESTRANE_CHECK(reread.ok(), "the export cannot be read: " + (reread.ok() ? std::string() : reread.error().message) +
                                    "\n" + shown(exported, 3000));
    auto copy = emptyStore();
    Status restored = importRegistry(*copy, exported, "export.reg");
    KESTRANE_CHECK(restored.ok(), "the export cannot be imported: " + restored.error().message);
    KESTRANE_CHECK(withoutTimes(hives(*copy)) == withoutTimes(twice),
                   "the export imported into empty hives gives another registry:\noriginal:\n" + shown(twice, 3000) +
                       "\nfrom the export:\n" + shown(hives(*copy), 3000));
    KESTRANE_CHECK(exportRegistry(*copy) == exported, "the export of the copy differs from the original's export");
    return 0;
}
