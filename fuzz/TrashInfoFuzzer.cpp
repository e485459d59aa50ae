// The Path= line of a freedesktop.org .trashinfo record. The result is the
// first Path= line's value with its %XX escapes decoded (a % not followed by
// two hex digits stays as it is): as it is when absolute, else below the top
// folder of the Trash's file system; empty when no line names a path. So a
// record of a Trash never names a relative path, nor a path outside the top
// folder's text unless the record itself wrote an absolute one.
//
// Then the decision that makes a Trash entry the prefix's, which the
// recycle bin empties: RecycleBin::insidePrefix of the path a record names.
// It runs on a prefix made once in a temporary folder, laid out as Wine lays
// one out (dosdevices/c: -> ../drive_c, z: -> /), with drives and folders
// that lead out of it and back in, a dangling drive, a link loop, and the
// prefix also reached through a link. The record's relative paths are taken
// below that folder, so that "Path=pfx/dosdevices/c:/..." names the prefix.
// The property: when insidePrefix says yes, the path, looked up as the
// kernel looks it up (each link replaced by its target where it stands, a
// ".." taken after the links before it, the rest as written from the first
// part that does not exist), lies inside the prefix's real folder, and the
// lookup ends (no link loop, no zero byte in the path). Inside the prefix,
// not only drive_c: the prefix's recycle bin is what Wine threw away from
// anywhere in the prefix. A drive that leads out of the prefix (z: -> /)
// never makes what lies there the prefix's. A few known paths, checked
// once, keep a bin that takes nothing from meeting the property.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "FuzzCheck.h"
#include "platform/RecycleBin.h"
#include "platform/Text.h"

using namespace kestrane;
using fuzz::shown;
namespace fs = std::filesystem;

namespace {

// The decoded value of the first line starting "Path=", or nothing.
bool firstPath(std::string_view record, std::string& decoded) {
    std::size_t start = 0;
    for (;;) {
        std::size_t end = record.find('\n', start);
        std::string_view line = record.substr(start, end == std::string_view::npos ? record.size() - start : end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() >= 5 && line.substr(0, 5) == "Path=") {
            decoded.clear();
            std::string_view v = line.substr(5);
            std::size_t i = 0;
            while (i < v.size()) {
                if (v[i] == '%' && v.size() - i >= 3 && kestrane::text::hexDigit(v[i + 1]) >= 0 && kestrane::text::hexDigit(v[i + 2]) >= 0) {
                    decoded += static_cast<char>(kestrane::text::hexDigit(v[i + 1]) * 16 + kestrane::text::hexDigit(v[i + 2]));
                    i += 3;
                } else {
                    decoded += v[i++];
                }
            }
            return true;
        }
        if (end == std::string_view::npos)
            return false;
        start = end + 1;
    }
}

void check(std::string_view record, const fs::path& top) {
    const fs::path result = files::trashInfoPath(record, top);
    std::string decoded;
    const bool named = firstPath(record, decoded);
    if (!named || decoded.empty()) {
        KESTRANE_CHECK(result.empty(), "a record naming no path gave " + shown(result.native()));
        return;
    }
    KESTRANE_CHECK(!result.empty() && result.is_absolute(), "a path that is not absolute: " + shown(result.native()));
    if (decoded.front() == '/') {
        KESTRANE_CHECK(result.native() == decoded,
                       "absolute Path " + shown(decoded) + " came back as " + shown(result.native()));
        return;
    }
    std::string under = top.native();
    if (under.back() != '/')
        under += '/';
    KESTRANE_CHECK(result.native() == under + decoded, "relative Path " + shown(decoded) + " below " +
                                                           shown(top.native()) + " came back as " +
                                                           shown(result.native()));
    KESTRANE_CHECK(result.native().rfind(under, 0) == 0, "not below the top folder: " + shown(result.native()));
}

// The lookup of an absolute path as the kernel does it: nothing when it
// meets a link loop (or more links than the kernel follows) or holds a
// zero byte.
std::optional<std::string> lookedUp(const std::string& path) {
    if (path.find('\0') != std::string::npos)
        return std::nullopt;  // no file has such a path
    std::deque<std::string> todo;
    const auto push = [&](const std::string& p, bool front) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        while (start <= p.size()) {
            std::size_t end = p.find('/', start);
            if (end == std::string::npos)
                end = p.size();
            if (end > start)
                parts.push_back(p.substr(start, end - start));
            start = end + 1;
        }
        if (front)
            todo.insert(todo.begin(), parts.begin(), parts.end());
        else
            todo.insert(todo.end(), parts.begin(), parts.end());
    };
    push(path, false);
    std::string real = "/";
    const auto parent = [](std::string& p) {
        std::size_t sep = p.rfind('/');
        p.resize(sep == 0 ? 1 : sep);
    };
    bool missing = false;
    int links = 0;
    while (!todo.empty()) {
        const std::string part = todo.front();
        todo.pop_front();
        if (part == ".")
            continue;
        if (part == "..") {
            parent(real);
            continue;
        }
        const std::size_t before = real.size();
        if (real != "/")
            real += '/';
        real += part;
        struct stat st {};
        if (missing || ::lstat(real.c_str(), &st) != 0) {
            missing = true;
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            if (++links > 40)
                return std::nullopt;
            char target[PATH_MAX];
            const ssize_t n = ::readlink(real.c_str(), target, sizeof target);
            if (n <= 0)
                return std::nullopt;
            const std::string to(target, static_cast<std::size_t>(n));
            real.resize(before);
            if (to.front() == '/')
                real = "/";
            push(to, true);
        }
    }
    return real;
}

bool within(const std::string& child, const std::string& root) {
    return child.size() >= root.size() && child.compare(0, root.size(), root) == 0 &&
           (child.size() == root.size() || child[root.size()] == '/');
}

// The prefix, made once:
//   base/pfx/drive_c/{windows/system32, users/kuser/Temp}
//   base/pfx/drive_c/users/kuser/Documents -> ../../../../outside/Documents
//   base/pfx/drive_c/{loop -> loop, up -> .., back -> ../drive_c, self -> .}
//   base/pfx/dosdevices/{c: -> ../drive_c, z: -> /, d: -> ../../outside,
//       e: -> ../drive_c/users, h: -> base/outside, p: -> .., x: -> ../gone}
//   base/pfx-link -> pfx
//   base/outside/{Documents, into -> ../pfx/drive_c, pfx-again -> ../pfx}
struct Prefix {
    Prefix() {
        char name[] = "/tmp/kestrane-fuzz-trash.XXXXXX";
        if (!::mkdtemp(name))
            fuzz::propertyFailed(__FILE__, __LINE__, "a temporary folder", "");
        base = fs::path(name);
        const fs::path p = base / "pfx";
        fs::create_directories(p / "drive_c/windows/system32");
        fs::create_directories(p / "drive_c/users/kuser/Temp");
        fs::create_directories(p / "dosdevices");
        fs::create_directories(base / "outside/Documents");
        const std::pair<const char*, std::string> links[] = {
            {"pfx/drive_c/users/kuser/Documents", "../../../../outside/Documents"},
            {"pfx/drive_c/loop", "loop"},
            {"pfx/drive_c/up", ".."},
            {"pfx/drive_c/back", "../drive_c"},
            {"pfx/drive_c/self", "."},
            {"pfx/dosdevices/c:", "../drive_c"},
            {"pfx/dosdevices/z:", "/"},
            {"pfx/dosdevices/d:", "../../outside"},
            {"pfx/dosdevices/e:", "../drive_c/users"},
            {"pfx/dosdevices/h:", (base / "outside").native()},
            {"pfx/dosdevices/p:", ".."},
            {"pfx/dosdevices/x:", "../gone"},
            {"pfx-link", "pfx"},
            {"outside/into", "../pfx/drive_c"},
            {"outside/pfx-again", "../pfx"},
        };
        for (const auto& [at, to] : links)
            fs::create_symlink(to, base / at);
        real = fs::canonical(p).native();
        bins.emplace_back(p, std::vector<fs::path>{});
        bins.emplace_back(base / "pfx-link", std::vector<fs::path>{});
        // What the recycle bin must say of a few paths, so that the property
        // is not met by a bin that takes nothing.
        const std::pair<std::string, bool> known[] = {
            {"pfx/dosdevices/c:/users/kuser/Temp/a.txt", true},
            {"pfx/drive_c/gone/a.txt", true},
            {"pfx-link/dosdevices/c:/a.txt", true},
            {"pfx/dosdevices/e:/kuser/a.txt", true},
            {"pfx/dosdevices/c:/../drive_c/a.txt", true},
            {"pfx/dosdevices/x:/a.txt", true},  // a drive whose folder is gone: still the prefix's
            {"outside/into/a.txt", true},
            {"pfx/dosdevices/c:/users/kuser/Documents/a.txt", false},
            {"pfx/dosdevices/d:/a.txt", false},
            {"pfx/dosdevices/z:/etc/passwd", false},
            {"pfx/dosdevices/q:/a.txt", false},  // a drive the prefix does not have
            {"pfx/dosdevices/c:/../../outside/a.txt", false},
            {"pfx/drive_c/loop/a.txt", false},
            {"pfx/drive_c/up/../outside/a.txt", false},
            {std::string("pfx\0/drive_c/a.txt", 18), false},
            {"outside/a.txt", false},
        };
        for (const auto& [path, inside] : known)
            for (const auto& bin : bins)
                if (bin.insidePrefix(base / path) != inside)
                    fuzz::propertyFailed(__FILE__, __LINE__, "a known path", path + (inside ? " is" : " is not") +
                                                                                 " inside the prefix");
        std::atexit([] { instance().remove(); });
    }
    void remove() {
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    static Prefix& instance() {
        static Prefix prefix;
        return prefix;
    }
    fs::path base;
    std::string real;
    std::vector<files::RecycleBin> bins;
};

void checkInside(std::string_view record) {
    Prefix& prefix = Prefix::instance();
    const fs::path original = files::trashInfoPath(record, prefix.base);
    for (const auto& bin : prefix.bins) {
        if (!bin.insidePrefix(original))
            continue;
        const auto where = lookedUp(original.native());
        KESTRANE_CHECK(where.has_value(), shown(original.native()) + " is taken as inside the prefix, and it "
                                                                          "holds a zero byte or meets a link loop");
        KESTRANE_CHECK(within(*where, prefix.real), shown(original.native()) + " is taken as inside the prefix " +
                                                        shown(prefix.real) + ", and it leads to " + shown(*where));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view record(reinterpret_cast<const char*>(data), size);
    check(record, "/media/usb");
    check(record, "/");
    check(record, "/mnt/disk with blanks/");
    checkInside(record);
    return 0;
}
