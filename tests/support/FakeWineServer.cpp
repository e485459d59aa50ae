/*
 * Builds the folder a wineserver for `prefix` would use under the temporary directory set up by
 * the members, then forks a child that takes the write lock on the first byte of its `lock` file
 * and sleeps until killed. The constructor waits on a pipe, so the lock is already held when it
 * returns. `stop` kills and reaps the child once.
 */
#include "support/FakeWineServer.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempPrefix.h"

namespace kestrane::test {

FakeWineServer::FakeWineServer(const std::filesystem::path& prefix) {
    writeFile(prefix / "wineserver", "wine-Fake01");
    struct stat st {};
    ::stat(prefix.c_str(), &st);
    char name[64];
    // Device and inode of the prefix in hex: device 0x803 and inode 0x1a2b give "server-803-1a2b".
    std::snprintf(name, sizeof name, "server-%lx-%lx", static_cast<unsigned long>(st.st_dev),
                  static_cast<unsigned long>(st.st_ino));
    m_serverFolder = m_tmp.path() / "wine-Fake01" / name;
    std::filesystem::create_directories(m_serverFolder);
    const std::filesystem::path lock = m_serverFolder / "lock";

    int ready[2];
    if (::pipe(ready) != 0)
        return;
    m_pid = ::fork();
    if (m_pid == 0) {
        int fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0600);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_len = 1;
        ::fcntl(fd, F_SETLK, &fl);
        char c = 'x';
        (void)!::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    // Blocks until the child has called fcntl and written its byte.
    char c;
    (void)!::read(ready[0], &c, 1);
    ::close(ready[0]);
    ::close(ready[1]);
}

void FakeWineServer::stop() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        // Reset so a later stop or the destructor does not signal a pid that may have been reused.
        m_pid = -1;
    }
}

// TMPDIR comes back, then the folder goes.
FakeWineServer::~FakeWineServer() { stop(); }

}  // namespace kestrane::test
