#include "platform/RecycleBin.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "platform/FileTree.h"
#include "platform/Text.h"

namespace kestrane::files {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kInfoSuffix = ".trashinfo";
constexpr std::size_t kMaxRecord = 64 * 1024;

// A real folder (not a link to somewhere else).
bool isRealFolder(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A record of at most kMaxRecord bytes: a regular file, not a link.
std::optional<std::string> readRecord(const fs::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::optional<std::string> out;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= kMaxRecord) {
        std::string text(static_cast<std::size_t>(st.st_size), '\0');
        ssize_t n = ::read(fd, text.data(), text.size());
        if (n >= 0) {
            text.resize(static_cast<std::size_t>(n));
            out = std::move(text);
        }
    }
    ::close(fd);
    return out;
}

bool isInside(const fs::path& child, const fs::path& root) {
    const std::string& c = child.native();
    const std::string& r = root.native();
    return c.size() >= r.size() && c.compare(0, r.size(), r) == 0 && (c.size() == r.size() || c[r.size()] == '/');
}

fs::path realOrNormal(const fs::path& p) {
    std::error_code ec;
    fs::path c = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : c;
}

// Where an absolute path leads, looked up as the kernel looks it up: each
// link replaced by its target where it stands (also a link whose target is
// gone), a ".." taken from the folder reached so far; from the first part
// that does not exist on, the rest as written. Nothing for a link loop (or
// more links than the kernel follows) or a path holding a zero byte. Taken
// as written first, "c:/../../x" or "loop/x" would seem to stay inside.
// Plain strings throughout: a record may name a path of tens of thousands
// of parts, and a path object parses its whole text again at every append.
std::optional<fs::path> lookedUp(const fs::path& path) {
    if (path.native().find('\0') != std::string::npos)
        return std::nullopt;
    std::vector<std::string_view> todo;  // the parts still to look up, the next last
    std::deque<std::string> targets;  // the link targets todo's parts lie in (never moved)
    const auto pushParts = [&](std::string_view p) {
        const std::vector<std::string_view> parts = text::nonEmptyPieces(p, '/');
        todo.insert(todo.end(), parts.rbegin(), parts.rend());
    };
    pushParts(path.native());
    std::string at = "/";
    const auto up = [&at] {
        const std::size_t sep = at.rfind('/');
        at.resize(sep == 0 ? 1 : sep);
    };
    bool missing = false;
    int links = 0;
    char target[PATH_MAX];
    while (!todo.empty()) {
        const std::string_view part = todo.back();
        todo.pop_back();
        if (part == ".")
            continue;
        if (part == "..") {
            up();
            continue;
        }
        const std::size_t before = at.size();
        if (at.size() > 1)
            at += '/';
        at += part;
        if (missing)
            continue;
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) {
            missing = true;
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            if (++links > 40)
                return std::nullopt;
            const ssize_t n = ::readlink(at.c_str(), target, sizeof target);
            if (n <= 0)
                return std::nullopt;
            at.resize(before);
            if (target[0] == '/')
                at = "/";
            pushParts(targets.emplace_back(target, static_cast<std::size_t>(n)));
        }
    }
    return fs::path(std::move(at));
}

// The top folder of the file system holding `trash`, for the records'
// relative paths: the parent of ".Trash-UID", or of ".Trash" for
// ".Trash/UID"; the root for the home Trash, whose paths are absolute.
fs::path topFolderOf(const fs::path& trash) {
    const std::string name = trash.filename().string();
    if (name.rfind(".Trash-", 0) == 0)
        return trash.parent_path();
    if (trash.parent_path().filename() == ".Trash")
        return trash.parent_path().parent_path();
    return "/";
}

int hexValue(char c) { return text::hexDigit(c); }

}  // namespace

fs::path trashInfoPath(std::string_view record, const fs::path& topFolder) {
    std::size_t pos = 0;
    while (pos <= record.size()) {
        std::size_t end = record.find('\n', pos);
        std::string_view line = record.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.substr(0, 5) == "Path=") {
            std::string decoded;
            std::string_view v = line.substr(5);
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (v[i] == '%' && i + 2 < v.size() && hexValue(v[i + 1]) >= 0 && hexValue(v[i + 2]) >= 0) {
                    decoded += static_cast<char>(hexValue(v[i + 1]) * 16 + hexValue(v[i + 2]));
                    i += 2;
                } else {
                    decoded += v[i];
                }
            }
            if (decoded.empty())
                return {};
            fs::path p(decoded);
            return p.is_absolute() ? p : topFolder / p;
        }
        if (end == std::string_view::npos)
            break;
        pos = end + 1;
    }
    return {};
}

RecycleBin::RecycleBin(fs::path prefix, std::vector<fs::path> trashFolders)
    : m_realPrefix(lookedUp(fs::absolute(prefix)).value_or(fs::absolute(prefix).lexically_normal())),
      m_trashFolders(std::move(trashFolders)) {}

fs::path RecycleBin::homeTrash() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/')
        return fs::path(data) / "Trash";
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : "") / ".local/share/Trash";
}

std::vector<fs::path> RecycleBin::trashFoldersFor(const fs::path& prefix) {
    std::vector<fs::path> folders{homeTrash()};
    struct stat pst {};
    struct stat hst {};
    const fs::path real = realOrNormal(prefix);
    fs::path homeSide = homeTrash();
    while (!homeSide.empty() && ::stat(homeSide.c_str(), &hst) != 0 && homeSide != homeSide.root_path())
        homeSide = homeSide.parent_path();
    if (::stat(real.c_str(), &pst) != 0 || pst.st_dev == hst.st_dev)
        return folders;
    // The top of the prefix's file system: the last folder up on the same device.
    fs::path top = real;
    for (fs::path up = top.parent_path(); up != top; top = up, up = up.parent_path()) {
        struct stat ust {};
        if (::stat(up.c_str(), &ust) != 0 || ust.st_dev != pst.st_dev)
            break;
    }
    const std::string uid = std::to_string(::getuid());
    folders.push_back(top / (".Trash-" + uid));
    folders.push_back(top / ".Trash" / uid);
    return folders;
}

bool RecycleBin::insidePrefix(const fs::path& original) const {
    if (original.empty() || !original.is_absolute())
        return false;
    // Through the prefix's drive links (dosdevices/c: -> ../drive_c) as
    // through any link; a drive the prefix does not have leads nowhere known.
    const auto where = lookedUp(original);
    return where && isInside(*where, m_realPrefix) && !isInside(*where, m_realPrefix / "dosdevices");
}

std::vector<TrashEntry> RecycleBin::entries() const {
    std::vector<TrashEntry> out;
    for (const fs::path& trash : m_trashFolders) {
        const fs::path info = trash / "info";
        const fs::path files = trash / "files";
        if (!isRealFolder(trash) || !isRealFolder(info) || !isRealFolder(files))
            continue;
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(info, ec), end; !ec && it != end; it.increment(ec)) {
            std::string name = it->path().filename().string();
            if (name.size() > kInfoSuffix.size() && name.compare(name.size() - kInfoSuffix.size(), kInfoSuffix.size(),
                                                                 kInfoSuffix) == 0)
                names.push_back(std::move(name));
        }
        std::sort(names.begin(), names.end());
        const fs::path top = topFolderOf(trash);
        for (const auto& recordName : names) {
            auto record = readRecord(info / recordName);
            if (!record)
                continue;
            const std::string name = recordName.substr(0, recordName.size() - kInfoSuffix.size());
            struct stat st {};
            if (::lstat((files / name).c_str(), &st) != 0)
                continue;
            fs::path original = trashInfoPath(*record, top);
            if (insidePrefix(original))
                out.push_back({trash, name, std::move(original)});
        }
    }
    return out;
}

RecycleBinContents RecycleBin::query() const {
    RecycleBinContents c;
    for (const auto& e : entries()) {
        ++c.items;
        c.bytes += treeSize(e.trash / "files" / e.name);
    }
    return c;
}

Status RecycleBin::empty() {
    std::string failed;
    for (const auto& e : entries()) {
        const fs::path item = e.trash / "files" / e.name;
        // Links inside are removed themselves, never followed.
        if (!removeTree(item)) {
            if (failed.empty())
                failed = item.string() + ": not all of it could be removed";
            continue;
        }
        std::error_code ec;
        fs::remove(e.trash / "info" / (e.name + std::string(kInfoSuffix)), ec);
        if (ec && failed.empty())
            failed = item.string() + ": " + ec.message();
    }
    if (!failed.empty())
        return makeError(ErrorKind::Failure, "the recycle bin was not emptied: " + failed);
    return {};
}

}  // namespace kestrane::files
