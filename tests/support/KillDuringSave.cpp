/*
 * Times three uninterrupted saves of the machine hive through inotify events on the prefix's
 * folder. It then runs trials that each restore the old hive, fork a child that makes one change
 * and reports over a pipe just before saving, wait for a chosen folder event, sleep a random delay
 * drawn from the measured times and SIGKILL the child. The hive's bytes and inode and the
 * temporary files left beside it then show where each kill fell and whether the hive was ever half
 * written. Reopening the prefix must clear what the kill left. FolderWatch keeps unread events in
 * its buffer between calls, so it is drained before every save.
 */
#include "support/KillDuringSave.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <poll.h>
#include <random>
#include <sstream>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/RegistryStore.h"

namespace kestrane::test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void put(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

ino_t inodeOf(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

double millisecondsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// A constant clock gives every save in this file the same time stamps, so each save's bytes can be
// compared with the first calibration save byte for byte.
std::uint64_t fixedClock() { return 0x1dd87fb20d9eb8aULL; }

// The child: open, change, tell the parent, save. Exit 0 when saved.
[[noreturn]] void saveInChild(const fs::path& prefix, int ready) {
    // Each failing step exits with its own code from 3 to 6. The byte on `ready` is sent only
    // after the change is made, so the parent's wait covers only the save itself.
    auto store = reg::RegistryStore::openPrefix(prefix);
    if (!store)
        ::_exit(3);
    store.value()->machineHive().setClock(fixedClock);
    auto key = store.value()->createKey(reg::Root::LocalMachine, "Software\\Kestrane Kill Test");
    if (!key || !store.value()->setValue(*key, reg::Value::string("Saved", "yes")))
        ::_exit(4);
    char c = 'r';
    if (::write(ready, &c, 1) != 1)
        ::_exit(5);
    ::_exit(store.value()->save() ? 0 : 6);
}

// The temporary files of the machine hive's saves beside it.
std::vector<fs::path> temporaryFiles(const fs::path& prefix) {
    // Matches names that begin with "system.reg" and the marker. countLeftovers differs: it counts
    // the marker anywhere in any name, so temporary files of other hives count there too.
    const std::string stem = "system.reg" + std::string(reg::kSaveMarker);
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(prefix))
        if (e.path().filename().string().rfind(stem, 0) == 0)
            found.push_back(e.path());
    return found;
}

int countLeftovers(const fs::path& prefix) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(prefix))
        if (e.path().filename().string().find(std::string(reg::kSaveMarker)) != std::string::npos)
            ++n;
    return n;
}

// What happens in the prefix's folder, through inotify.
class FolderWatch {
public:
    enum class Event { Created, Modified, Renamed };

    explicit FolderWatch(const fs::path& folder) {
        // If either call fails, m_fd ends at -1 and ok() reports false.
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0 && ::inotify_add_watch(m_fd, folder.c_str(), IN_CREATE | IN_MODIFY | IN_MOVED_TO) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FolderWatch() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    bool ok() const { return m_fd >= 0; }

    // Forgets what happened so far.
    void drain() {
        // With a zero wait, poll returns at once when nothing is queued, so this ends once the
        // buffer and the queue are both empty.
        while (next(std::chrono::milliseconds(0))) {
        }
    }

    // The next event of the machine hive's save, waiting at most `wait`:
    // its temporary file created or written to, or a file renamed to the hive.
    std::optional<Event> next(std::chrono::milliseconds wait) {
        // Buffered events are returned first without waiting. Only when the buffer runs out does
        // it poll for the time left and refill. Each record is a header followed by e->len name
        // bytes, and events matching none of the three cases are skipped.
        const Clock::time_point until = Clock::now() + wait;
        for (;;) {
            while (m_pos < m_len) {
                const auto* e = reinterpret_cast<const inotify_event*>(m_buffer + m_pos);
                m_pos += sizeof(inotify_event) + e->len;
                const std::string name = e->len ? std::string(e->name) : std::string();
                const bool temporary = name.rfind("system.reg" + std::string(reg::kSaveMarker), 0) == 0;
                if ((e->mask & IN_CREATE) && temporary)
                    return Event::Created;
                if ((e->mask & IN_MODIFY) && temporary)
                    return Event::Modified;
                if ((e->mask & IN_MOVED_TO) && name == "system.reg")
                    return Event::Renamed;
            }
            // Past the deadline `left` goes negative. Clamping it to 0 makes poll return at once,
            // because a negative timeout would block with no limit.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0)
                return std::nullopt;
            // A single read takes as many whole events as fit into the 16 KiB buffer.
            const ssize_t n = ::read(m_fd, m_buffer, sizeof m_buffer);
            if (n <= 0)
                return std::nullopt;
            m_len = static_cast<std::size_t>(n);
            m_pos = 0;
        }
    }

    // Waits for the given event; false when it does not come.
    bool waitFor(Event wanted, std::chrono::milliseconds wait) {
        const Clock::time_point until = Clock::now() + wait;
        while (Clock::now() < until) {
            // Events other than `wanted` are used up and dropped, and each call to next gets only
            // the time still left.
            auto e = next(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()));
            if (!e)
                return false;
            if (*e == wanted)
                return true;
        }
        return false;
    }

private:
    int m_fd = -1;
    // The alignment lets the cast in next read events in place.
    alignas(inotify_event) char m_buffer[16 * 1024];
    std::size_t m_len = 0;
    std::size_t m_pos = 0;
};

// Starts a child that saves; returns its pid once it is about to save.
pid_t startSave(const fs::path& prefix) {
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    // If the child dies before writing, the parent's read sees end of file, because the parent has
    // closed its own write end. startSave then returns -1 instead of hanging.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        saveInChild(prefix, fds[1]);
    }
    ::close(fds[1]);
    char c = 0;
    if (pid < 0 || ::read(fds[0], &c, 1) != 1) {
        ::close(fds[0]);
        return -1;
    }
    ::close(fds[0]);
    return pid;
}

// Upper bound on each wait for a folder event.
constexpr std::chrono::milliseconds kPatience{60000};

}  // namespace

std::string describe(const KillTrials& r) {
    std::ostringstream s;
    s << r.trials << " kills: " << r.old << " left the old hive, " << r.fresh << " the new one; killed "
      << r.beforeWrite << " before the write, " << r.inWrite << " inside it, " << r.written
      << " after it and before the rename, " << r.renamed << " after the rename, " << r.finished
      << " after the end; " << r.leftovers << " temporary files left, " << r.removedAtStart
      << " removed by the next start (write " << r.writeMilliseconds << " ms, rename at " << r.renameMilliseconds
      << " ms, end " << r.afterMilliseconds << " ms later)";
    return s.str();
}

KillTrials killDuringSave(const fs::path& prefix, int trials, std::uint32_t seed, const fs::path& keep) {
    KillTrials r;
    const fs::path hive = prefix / "system.reg";
    // Every trial and calibration save starts again from these bytes.
    const std::string old = contents(hive);
    FolderWatch watch(prefix);
    if (!watch.ok()) {
        r.failure = "cannot watch " + prefix.string();
        return r;
    }

    // An uninterrupted save, three times: the new bytes and the times of its steps.
    std::string fresh;
    // Modified is overwritten on every write event, so it marks the last write seen before the
    // rename. For example, creation at 0 ms, last write at 2 ms, rename at 3 ms and exit 5 ms
    // later give 2, 3 and 5.
    for (int i = 0; i < 3; ++i) {
        put(hive, old);
        watch.drain();
        pid_t pid = startSave(prefix);
        if (pid < 0) {
            r.failure = "cannot start a save";
            return r;
        }
        std::optional<Clock::time_point> created, modified, renamed;
        while (!renamed) {
            auto e = watch.next(kPatience);
            if (!e)
                break;
            const Clock::time_point now = Clock::now();
            if (*e == FolderWatch::Event::Created)
                created = now;
            else if (*e == FolderWatch::Event::Modified)
                modified = now;
            else
                renamed = now;
        }
        int status = 0;
        // Reaped even when the loop stopped on a timeout, so no calibration child is left behind.
        const bool ended = ::waitpid(pid, &status, 0) == pid;
        const Clock::time_point end = Clock::now();
        if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            r.failure = "an uninterrupted save failed (status " + std::to_string(status) + ")";
            return r;
        }
        if (!created || !modified || !renamed) {
            r.failure = "an uninterrupted save was not seen to create, write and rename its temporary file";
            return r;
        }
        // The longest of three: a loaded machine saves slower.
        r.writeMilliseconds = std::max(r.writeMilliseconds, millisecondsBetween(*created, *modified));
        r.renameMilliseconds = std::max(r.renameMilliseconds, millisecondsBetween(*created, *renamed));
        r.afterMilliseconds = std::max(r.afterMilliseconds, millisecondsBetween(*renamed, end));
        std::string now = contents(hive);
        // On the first pass `fresh` is empty, so the first save's bytes become the reference for
        // the other two.
        if (!fresh.empty() && now != fresh) {
            r.failure = "two uninterrupted saves wrote different bytes";
            return r;
        }
        fresh = now;
    }
    if (fresh == old) {
        r.failure = "the save did not change the hive";
        return r;
    }

    std::mt19937 random(seed);
    const auto within = [&](double from, double to) {
        // If `to` is below `from`, for example a rename measured before the last write, the range
        // collapses to `from`, and the distribution never gets a reversed range.
        return std::uniform_real_distribution<double>(from, std::max(from, to))(random);
    };
    bool keptOld = false, keptNew = false, keptNewRunning = false;
    const auto keepHive = [&](const char* name) {
        if (!keep.empty())
            fs::copy_file(hive, keep / name, fs::copy_options::overwrite_existing);
    };
    for (int i = 0; i < trials; ++i) {
        put(hive, old);
        // The inode shows afterwards whether the hive was replaced by a rename or rewritten in the
        // same file.
        const ino_t oldFile = inodeOf(hive);
        watch.drain();
        pid_t pid = startSave(prefix);
        if (pid < 0) {
            r.failure = "cannot start a save";
            return r;
        }
        // The moment aimed at: inside the write, between it and the rename,
        // or after the rename.
        const int aim = i % 3;
        double delay = 0;
        bool seen = false;
        if (aim < 2) {
            seen = watch.waitFor(FolderWatch::Event::Created, kPatience);
            // Delays count from the temporary file's creation: aim 0 draws from the write time,
            // aim 1 from between the write and the rename. Aim 2 counts from the rename, up to 1.5
            // times the measured exit time, so some of those kills come after the process has
            // ended.
            delay = aim == 0 ? within(0, r.writeMilliseconds) : within(r.writeMilliseconds, r.renameMilliseconds);
        } else {
            seen = watch.waitFor(FolderWatch::Event::Renamed, kPatience);
            delay = within(0, r.afterMilliseconds * 1.5);
        }
        // A missing event only records the first failure. The trial still kills the child and
        // classifies what it left.
        if (!seen && r.failure.empty())
            r.failure = "trial " + std::to_string(i) + ": the save was not seen in the folder";
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(delay));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ++r.trials;

        const std::string now = contents(hive);
        const std::vector<fs::path> temporary = temporaryFiles(prefix);
        const auto fault = [&](const std::string& what) {
            if (r.failure.empty())
                r.failure = "trial " + std::to_string(i) + ": " + what;
        };
        bool insideWrite = false;
        // A kill that left the old bytes must leave them in the same inode. WIFEXITED is false
        // after SIGKILL, so a child that exited on its own means the save finished without
        // replacing the hive.
        if (now == old) {
            ++r.old;
            if (inodeOf(hive) != oldFile)
                fault("the hive has its old bytes in another file");
            if (WIFEXITED(status))
                fault("the save ended and left the old hive");
            if (temporary.empty()) {
                ++r.beforeWrite;
            } else if (temporary.size() > 1) {
                fault(std::to_string(temporary.size()) + " temporary files beside the hive");
            } else {
                const std::string part = contents(temporary.front());
                // The temporary file must hold a prefix of the new bytes. With a new hive of 900
                // bytes, 512 counts as inside the write and 900 as written but not renamed.
                if (fresh.compare(0, part.size(), part) != 0 || part.size() > fresh.size())
                    fault("the temporary file holds other bytes than the start of the new hive");
                insideWrite = part.size() < fresh.size();
                if (insideWrite)
                    ++r.inWrite;
                else
                    ++r.written;
            }
        } else if (now == fresh) {
            ++r.fresh;
            // New bytes must arrive in a new inode, with nothing left beside them.
            if (inodeOf(hive) == oldFile)
                fault("the hive has its new bytes in the old file");
            if (!temporary.empty())
                fault("a temporary file beside the new hive");
            if (WIFEXITED(status))
                ++r.finished;
            else
                ++r.renamed;
        } else {
            fault("the hive is neither the old nor the new file (" + std::to_string(now.size()) + " bytes)");
        }
        // Leftovers are counted before reopening, and the drop after reopening counts what the
        // next start removed.
        const int left = countLeftovers(prefix);
        r.leftovers += left;
        if (!reg::RegistryStore::openPrefix(prefix)) {
            fault("the prefix does not open after the kill");
            continue;
        }
        const int after = countLeftovers(prefix);
        r.removedAtStart += left - after;
        if (after != 0)
            fault("a temporary file is left after the next start");
        // The hives Wine is to read: one a kill inside the write left, one a
        // kill after the rename left (while the save still ran, when one did).
        if (!keptOld && insideWrite) {
            keepHive("system.reg.old");
            keptOld = true;
        }
        // The first trial ending with the new bytes is copied. A later one that found the child
        // still running overwrites it once, and after that keptNewRunning stops further copies.
        if (now == fresh && (!keptNew || (!keptNewRunning && !WIFEXITED(status)))) {
            keepHive("system.reg.new");
            keptNew = true;
            keptNewRunning = !WIFEXITED(status);
        }
    }
    // Leaves the hive as the calibration saves left it, whatever the last trial left.
    put(hive, fresh);  // as an uninterrupted save leaves it
    return r;
}

}  // namespace kestrane::test
