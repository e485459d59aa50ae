/*
 * Keeps undo files in the prefix's undo folder. write stores a .reg text under a name built from
 * the local time, list returns the files oldest first with their date and time, and apply imports
 * one back into the registry store and saves it. Undo names follow backup names with "Undo_" in
 * place of "Backup_", so readBackupName parses both kinds. hostFolder maps the folder, which is
 * held as a prefix path, to a host path; write and apply both call it first, and only write lets
 * it create the folder.
 */
#include "backup/UndoFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "backup/BackupFolder.h"
#include "backup/BackupNames.h"
#include "platform/RegFile.h"
#include "platform/WineServer.h"
#include "platform/WriteAll.h"

namespace kestrane::backup {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kStem = "Undo_";

// What the name of an undo file gives, read as a backup's name is read.
NameDate readUndoName(std::string_view name) {
    if (name.substr(0, kStem.size()) != kStem)
        return {};
    // "Undo_9-5-7_3-12-2024_2.reg" becomes "Backup_9-5-7_3-12-2024_2.reg", whose third piece
    // "3-12-2024" gives the date; a name without the stem reads as nothing.
    return readBackupName("Backup_" + std::string(name.substr(kStem.size())));
}

Status writeNew(const fs::path& file, const std::string& bytes, bool& taken) {
    taken = false;
    // O_EXCL makes the open fail when the name already exists, so no file is overwritten; taken
    // tells the caller to try the next name instead of giving up.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        taken = errno == EEXIST;
        return makeError(ErrorKind::Failure, file.string() + ": " + std::strerror(errno));
    }
    // A file that could not be written in full is unlinked, so no partial undo file is left
    // behind.
    if (const int error = files::writeAll(fd, bytes)) {
        ::close(fd);
        ::unlink(file.c_str());
        return makeError(ErrorKind::Failure, file.string() + ": " + std::strerror(error));
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        // errno is saved right away, before unlink can change it.
        const int error = errno;
        ::unlink(file.c_str());
        return makeError(ErrorKind::Failure, file.string() + ": " + std::strerror(error));
    }
    // The parent folder is synced as well so that the new entry is on disk; a failure to open or
    // sync the folder is not reported.
    if (int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace

Result<fs::path> UndoFolder::hostFolder(bool make) {
    // The folder is created only when make is set and the folder is missing.
    if (make && !m_s.files.folderExists(m_s.folder))
        if (Status made = m_s.files.createFolders(m_s.folder); !made)
            return makeError(made.error().kind,
                             "cannot make the undo folder " + m_s.folder + ": " + made.error().message);
    auto host = m_s.files.paths().toHost(m_s.folder);
    if (!host)
        return makeError(ErrorKind::NotFound, "the undo folder " + m_s.folder + " is not a folder of this prefix");
    return *host;
}

Result<std::string> UndoFolder::write(const std::string& regFile) {
    auto folder = hostFolder();
    if (!folder)
        return folder.error();
    const std::string base = backupFileName(files::localNow(m_s.clock)).substr(std::string_view("Backup_").size());
    // Dropping ".reg" leaves room for a counter to go in front of it.
    const std::string stem = std::string(kStem) + base.substr(0, base.size() - 4);  // without ".reg"
    for (int n = 1; n < 1000; ++n) {
        // The first try has no counter; later tries add _2, _3 and so on up to _999, each one only
        // after the name before it was taken.
        const std::string name = stem + (n == 1 ? "" : "_" + std::to_string(n)) + ".reg";
        bool taken = false;
        Status written = writeNew(*folder / name, regFile, taken);
        if (written) {
            m_s.files.paths().forgetCache();
            return name;
        }
        // Any failure other than an existing name ends the loop at once.
        if (!taken)
            return written.error();
    }
    return makeError(ErrorKind::Failure, "no free name for an undo file in " + folder.value().string());
}

std::vector<BackupRow> UndoFolder::list() {
    std::vector<std::string> names;
    m_s.files.listFolder(names, m_s.folder + "\\", "*.reg");
    struct Item {
        std::string name;
        NameDate read;
    };
    std::vector<Item> items;
    for (auto& name : names) items.push_back({name, readUndoName(name)});
    auto key = [](const NameDate& r) {
        // Complete names sort first because !complete is false for them, and then oldest first by
        // year, month, day, hour, minute and second; names that were not fully read all share one
        // zero key.
        return std::tuple(!r.complete, r.complete ? r.date->year : 0, r.complete ? r.date->month : 0,
                          r.complete ? r.date->day : 0, r.complete ? r.time->hour : 0,
                          r.complete ? r.time->minute : 0, r.complete ? r.time->second : 0);
    };
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        // Equal keys fall back to name length, so "..._2024.reg" comes before "..._2024_2.reg" and
        // _9 before _10; stable_sort keeps the listing order among names whose length is also
        // equal.
        return key(a.read) < key(b.read) || (key(a.read) == key(b.read) && a.name.size() < b.name.size());
    });
    const RegionalFormats f = regionalFormats(m_s.store);
    // A date read without a time still shows its date, with the time left empty.
    std::vector<BackupRow> rows;
    for (const auto& item : items)
        rows.push_back({item.name, item.read.date ? formatDate(f, *item.read.date) : "",
                        item.read.time ? formatTime(f, *item.read.time) : ""});
    return rows;
}

Status UndoFolder::apply(const std::string& file) {
    if (!plainFileName(file))
        return makeError(ErrorKind::NotFound, "\"" + file + "\" is not a file of the undo folder");
    // The command is refused while a wineserver serves the prefix, before any file is read.
    if (auto pid = reg::runningWineServer(m_s.prefix))
        return makeError(ErrorKind::WineRunning, "Wine is running on " + m_s.prefix.string() + " (wineserver pid " +
                                                     std::to_string(*pid) +
                                                     "). Close all Wine programs of this prefix first; nothing "
                                                     "was changed.");
    // false: applying never creates the folder.
    auto folder = hostFolder(false);
    if (!folder)
        return folder.error();
    const fs::path path = *folder / file;
    std::error_code ec;
    // symlink_status does not follow links, so a symbolic link in the folder counts as no undo
    // file.
    if (!fs::is_regular_file(fs::symlink_status(path, ec)))
        return makeError(ErrorKind::NotFound, "no undo file " + file + " in " + folder.value().string());
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // The store is saved only after the whole file imports; an import error returns before the
    // save.
    if (Status imported = reg::importRegistry(m_s.store, bytes.str(), path.string()); !imported)
        return imported;
    return m_s.store.save();
}

}  // namespace kestrane::backup
