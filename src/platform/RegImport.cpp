// The registry editor file importer: a parsed file applied to the store,
// after everything that can be checked was checked.

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/Hive.h"
#include "platform/RegFile.h"
#include "platform/RegFileFormat.h"
#include "platform/Text.h"

namespace kestrane::reg {

using namespace regformat;

namespace {

// Where a key of the file lands in the store.
struct Target {
    bool apply = false;
    Root root = Root::CurrentUser;
    std::string path;        // from the root: its parts joined by one '\\'
    std::string otherRoot;   // a root the prefix does not hold, e.g. "HKEY_USERS\\.Default"
};

// Whether the path below `key` meets a link key on its way (`key` itself
// included).
bool throughLink(const Key* key, std::string_view path) {
    for (std::string_view part : text::nonEmptyPieces(path, '\\')) {
        if (!key || key->isLink())
            return key != nullptr;
        key = key->findSubkey(part);
    }
    return key && key->isLink();
}

bool holdsLink(const Key* key) {
    if (!key)
        return false;
    if (key->isLink())
        return true;
    return std::any_of(key->subkeys().begin(), key->subkeys().end(), [](const Key* k) { return holdsLink(k); });
}

// Where a key name of the file lands, as far as the name tells: the links
// of the registry are not looked at yet (`apply` stays to be checked).
Target named(std::string_view name) {
    Target t;
    std::vector<std::string_view> parts = splitPath(name);
    std::size_t from = 1;
    const std::string_view root = parts.front();
    if (text::equalNames(root, "HKEY_USERS") || text::equalNames(root, "HKU")) {
        if (parts.size() == 1)
            return t;  // the parent of the users' hives: nothing to do
        if (!text::equalNames(parts[1], kUserSid)) {
            t.otherRoot = "HKEY_USERS\\" + std::string(parts[1]);
            return t;
        }
        t.root = Root::CurrentUser;
        from = 2;
    } else if (auto r = parseRootName(root)) {
        t.root = *r;
    } else {
        t.otherRoot = text::asciiLower(root) == "hkcc" ? "HKEY_CURRENT_CONFIG" : std::string(root);
        return t;
    }
    t.path = joinPath(parts, from);
    t.apply = true;
    return t;
}

Error importError(const std::string& fileName, std::size_t line, const std::string& what) {
    return makeError(ErrorKind::Failure, fileName + ", line " + std::to_string(line) + ": " + what);
}

Status deleteBelow(RegistryStore& store, Root root, const std::string& path) {
    auto key = store.openKey(root, path, KEY_READ);
    if (!key)
        return key.error();
    for (const std::string& name : store.subkeyNames(*key))
        if (auto s = deleteBelow(store, root, path + '\\' + name); !s)
            return s;
    return store.deleteKey(root, path);
}

}  // namespace

Status deleteTree(RegistryStore& store, Root root, std::string_view path) {
    const std::string keyPath(path);
    auto key = store.openKey(root, keyPath, KEY_READ);
    if (!key)
        return key.error();
    if (splitPath(keyPath).empty())
        return makeError(ErrorKind::AccessDenied, "A root key cannot be deleted.");
    if (holdsLink(key->user) || holdsLink(key->machine))
        return makeError(ErrorKind::AccessDenied, std::string(rootName(root)) + '\\' + keyPath +
                                                      " holds a link key, which is never changed.");
    return deleteBelow(store, root, keyPath);
}

namespace {

bool isKeyOperation(const RegOperation& op) {
    return op.kind == RegOperation::Kind::OpenKey || op.kind == RegOperation::Kind::DeleteTree;
}

// Applies the operations of a file, in its order. A key operation comes
// with its target, checked by check(). A section's values wait for the
// section's end: a key's values are kept in name order, and one added
// before others moves them all, so they go in in name order. Those of one
// name keep their order among themselves, so the outcome is the file's.
class Importer {
public:
    Importer(RegistryStore& store, const std::string& fileName, ImportReport& report)
        : m_store(store), m_fileName(fileName), m_report(report) {
        m_report = ImportReport{};
    }

    // Where a key operation lands, and whether the import may go on: it
    // fails before any change for a key of a read-only hive, a root key to
    // be deleted, or a tree to be deleted that holds a link key. Roots the
    // prefix lacks and keys below links are counted in the report.
    Result<Target> check(const RegOperation& op, Target t) {
        if (!t.otherRoot.empty()) {
            auto& roots = m_report.otherRoots;
            if (std::find(roots.begin(), roots.end(), t.otherRoot) == roots.end())
                roots.push_back(t.otherRoot);
            return t;
        }
        if (!t.apply)
            return t;
        if (linked(t)) {
            ++m_report.belowLinks;
            t.apply = false;
            return t;
        }
        if (op.kind == RegOperation::Kind::DeleteTree && t.path.empty())
            return importError(m_fileName, op.line, "a root key cannot be deleted. Nothing was imported.");
        if (!m_store.writable(t.root))
            return importError(m_fileName, op.line, op.key + " cannot be written: the hive file is read-only. "
                                                             "Nothing was imported.");
        if (op.kind == RegOperation::Kind::DeleteTree)
            if (auto key = m_store.openKey(t.root, t.path, KEY_READ);
                key && (holdsLink(key->user) || holdsLink(key->machine)))
                return importError(m_fileName, op.line, op.key + " holds a link key, which is never changed. "
                                                                 "Nothing was imported.");
        return t;
    }

    Status key(RegOperation&& op, const Target& t) {
        if (Status s = finishSection(); !s)
            return s;
        m_current.reset();
        if (!t.apply)
            return {};
        if (op.kind == RegOperation::Kind::OpenKey) {
            auto key = create(t);
            if (!key)
                return importError(m_fileName, op.line, "cannot create " + op.key + ": " + key.error().message);
            m_current = std::move(key.value());
            m_currentName = std::move(op.key);
            ++m_report.keys;
            return {};
        }
        m_lastPath.clear();
        m_lastChain.clear();
        if (!m_store.keyExists(t.root, t.path))
            return {};
        if (auto s = deleteTree(m_store, t.root, t.path); !s)
            return importError(m_fileName, op.line, "cannot delete " + op.key + ": " + s.error().message);
        ++m_report.treesDeleted;
        return {};
    }

    void value(RegOperation&& op) {
        if (m_current)
            m_section.push_back(std::move(op));
    }

    // Applies the values of the section that ends here.
    Status finishSection() {
        const auto nameLess = [&](std::size_t a, std::size_t b) {
            return text::compareNames(m_section[a].value.name, m_section[b].value.name) < 0;
        };
        m_order.resize(m_section.size());
        for (std::size_t k = 0; k < m_order.size(); ++k)
            m_order[k] = k;
        if (!std::is_sorted(m_order.begin(), m_order.end(), nameLess))
            std::stable_sort(m_order.begin(), m_order.end(), nameLess);
        Status result;
        for (std::size_t k : m_order)
            if (result = applyValue(m_section[k]); !result)
                break;
        m_section.clear();
        return result;
    }

private:
    // The deepest key created last on the way to the target's key (above
    // it), and where its path ends in the target's path; 0 for none. A
    // file's next key is mostly below the one before it, or beside it.
    std::size_t known(const Target& t, std::size_t& end) const {
        if (t.root != m_lastRoot || t.root == Root::ClassesRoot)
            return 0;
        std::size_t depth = m_lastChain.size();
        for (end = m_lastPath.size(); depth > 0; --depth, end = m_lastPath.rfind('\\', end - 1))
            if (t.path.size() > end && t.path[end] == '\\' && t.path.compare(0, end, m_lastPath, 0, end) == 0 &&
                !m_lastChain[depth - 1]->deleted())
                break;
        return depth;
    }

    // Whether the target's path meets a link key on its way. The keys
    // created last on the way are none: their path was checked.
    bool linked(const Target& t) const {
        std::size_t end = 0;
        if (const std::size_t depth = known(t, end))
            return throughLink(m_lastChain[depth - 1], std::string_view(t.path).substr(end));
        if (t.root == Root::ClassesRoot) {
            const std::string full = "Software\\Classes\\" + t.path;
            return throughLink(m_store.machineHive().root(), full) || throughLink(m_store.userHive().root(), full);
        }
        return throughLink((t.root == Root::LocalMachine ? m_store.machineHive() : m_store.userHive()).root(), t.path);
    }

    // createKey(), from the deepest key created last on the way when there
    // is one (check() found no link and no read-only hive on the way).
    Result<KeyHandle> create(const Target& t) {
        std::size_t end = 0;
        const std::size_t depth = known(t, end);
        KeyHandle parent;
        if (depth) {
            parent.root = t.root;
            (t.root == Root::CurrentUser ? parent.user : parent.machine) = m_lastChain[depth - 1];
            parent.path = m_lastPath.substr(0, end);
        }
        Result<KeyHandle> key = depth ? m_store.createBelow(parent, std::string_view(t.path).substr(end + 1))
                                      : m_store.createKey(t.root, t.path);
        m_lastPath.clear();
        m_lastChain.clear();
        if (key && t.root != Root::ClassesRoot) {
            m_lastRoot = t.root;
            m_lastPath = t.path;
            for (Key* k = key->primary(); k && k->parent(); k = k->parent())
                m_lastChain.push_back(k);
            std::reverse(m_lastChain.begin(), m_lastChain.end());
        }
        return key;
    }

    Status applyValue(RegOperation& op) {
        if (op.kind == RegOperation::Kind::DeleteValue) {
            if (auto s = m_store.deleteValue(*m_current, op.value.name); s)
                ++m_report.valuesDeleted;
            else if (s.error().kind != ErrorKind::NotFound)
                return importError(m_fileName, op.line,
                                   "cannot delete a value of " + m_currentName + ": " + s.error().message);
            return {};
        }
        // An equal value is left alone, so that restoring a backup rewrites
        // only what differs. The value read is the one queryValue() would
        // give: the user's, else the machine's.
        std::optional<bool> same;
        if (m_current->user)
            same = m_current->user->holdsSame(op.value);
        if (!same && m_current->machine)
            same = m_current->machine->holdsSame(op.value);
        if (!same || !*same)
            if (Status s = m_store.setValue(*m_current, std::move(op.value)); !s)
                return importError(m_fileName, op.line,
                                   "cannot set a value of " + m_currentName + ": " + s.error().message);
        ++m_report.valuesSet;
        return {};
    }

    RegistryStore& m_store;
    const std::string& m_fileName;
    ImportReport& m_report;
    std::optional<KeyHandle> m_current;  // the key the values go to, if any
    std::string m_currentName;           // its name as the file writes it
    std::vector<RegOperation> m_section;  // its values not applied yet
    std::vector<std::size_t> m_order;
    // The key created last: its root, its path, and its keys from the
    // hive's root down, one for each part of the path.
    Root m_lastRoot = Root::ClassesRoot;
    std::string m_lastPath;
    std::vector<Key*> m_lastChain;
};

}  // namespace

Status importRegistry(RegistryStore& store, const std::string& fileBytes, const std::string& fileName,
                      ImportReport* report) {
    auto parsed = parseRegFile(fileBytes, fileName);
    if (!parsed)
        return parsed.error();
    std::vector<RegOperation>& ops = parsed.value();
    ImportReport local;
    Importer importer(store, fileName, report ? *report : local);
    // Everything that can be checked is checked before the first change.
    std::vector<Target> targets;
    for (const RegOperation& op : ops) {
        if (!isKeyOperation(op))
            continue;
        auto t = importer.check(op, named(op.key));
        if (!t)
            return t.error();
        targets.push_back(std::move(t.value()));
    }
    std::size_t next = 0;
    for (RegOperation& op : ops) {
        if (!isKeyOperation(op))
            importer.value(std::move(op));
        else if (Status s = importer.key(std::move(op), targets[next++]); !s)
            return s;
    }
    return importer.finishSection();
}

namespace {

// Operations read, with the targets of their key operations as far as
// the names tell, in the order of the file.
struct Batch {
    std::vector<RegOperation> ops;
    std::vector<Target> targets;
};

// Operations handed from the thread that reads a file to the thread that
// applies them, in batches, at most a few batches waiting at a time.
class Handover {
public:
    static constexpr std::size_t kBatch = 4096;
    static constexpr std::size_t kWaiting = 4;

    // Reader: a full batch waits for room.
    void put(Batch&& batch) {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [&] { return m_batches.size() < kWaiting || m_stopped; });
        if (m_stopped)
            return;
        m_batches.push_back(std::move(batch));
        m_ready.notify_one();
    }
    void end() {
        std::lock_guard lock(m_mutex);
        m_ended = true;
        m_ready.notify_one();
    }
    // Applier: the next batch; false once the reader ended and all are
    // taken. The batch it hands back, applied, is the reader's next one.
    bool take(Batch& batch) {
        std::unique_lock lock(m_mutex);
        if (batch.ops.capacity() != 0) {
            batch.ops.clear();
            batch.targets.clear();
            m_spare = std::move(batch);
        }
        m_ready.wait(lock, [&] { return !m_batches.empty() || m_ended; });
        if (m_batches.empty())
            return false;
        batch = std::move(m_batches.front());
        m_batches.pop_front();
        m_room.notify_one();
        return true;
    }
    // Reader: an empty batch to fill, with room for a whole one.
    Batch fresh() {
        Batch batch;
        {
            std::lock_guard lock(m_mutex);
            batch = std::move(m_spare);
        }
        batch.ops.reserve(kBatch);
        return batch;
    }
    // Applier: nothing more is wanted; the reader reads on alone.
    void stop() {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_batches.clear();
        m_room.notify_one();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready, m_room;
    std::deque<Batch> m_batches;
    Batch m_spare;
    bool m_ended = false;
    bool m_stopped = false;
};

}  // namespace

Status importRegistryFile(RegistryStore& store, const std::string& fileName, ImportReport* report) {
    ImportReport local;
    Importer importer(store, fileName, report ? *report : local);
    // This thread reads the file while another applies what was read. After
    // the first failure the rest of the file is still read: an error of the
    // file goes before an error of the import, as when the whole file is
    // read first.
    Handover handover;
    Status failed;
    std::exception_ptr thrown;
    std::thread applier([&] {
        try {
            Batch batch;
            while (failed && handover.take(batch)) {
                std::size_t next = 0;
                for (RegOperation& op : batch.ops) {
                    if (!isKeyOperation(op)) {
                        importer.value(std::move(op));
                        continue;
                    }
                    auto t = importer.check(op, std::move(batch.targets[next++]));
                    if (failed = t ? importer.key(std::move(op), t.value()) : Status(t.error()); !failed)
                        break;
                }
            }
            if (failed)
                failed = importer.finishSection();
        } catch (...) {
            thrown = std::current_exception();
        }
        if (!failed || thrown)
            handover.stop();
    });
    const auto finish = [&](bool stop) {
        if (stop)
            handover.stop();
        handover.end();
        applier.join();
        if (thrown)
            std::rethrow_exception(thrown);
    };
    Batch batch = handover.fresh();
    Status read;
    try {
        read = readRegFile(fileName, [&](RegOperation&& op) {
            if (isKeyOperation(op))
                batch.targets.push_back(named(op.key));
            batch.ops.push_back(std::move(op));
            if (batch.ops.size() == Handover::kBatch) {
                handover.put(std::move(batch));
                batch = handover.fresh();
            }
        });
    } catch (...) {
        finish(true);
        throw;
    }
    if (read && !batch.ops.empty())
        handover.put(std::move(batch));
    finish(!read);
    if (!read)
        return read;
    return failed;
}

}  // namespace kestrane::reg
