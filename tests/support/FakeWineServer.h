#pragma once
// A stand-in for a wineserver serving a prefix: the server folder where
// Debian's wine puts it (named in <prefix>/wineserver, under $TMPDIR), and a
// child process that holds the write lock on byte 0 of its `lock` file, as a
// running server does. TMPDIR is restored when the object dies.

#include <filesystem>
#include <sys/types.h>

#include "support/EnvGuard.h"
#include "support/TempDir.h"

namespace kestrane::test {

class FakeWineServer {
public:
    explicit FakeWineServer(const std::filesystem::path& prefix);
    ~FakeWineServer();
    FakeWineServer(const FakeWineServer&) = delete;
    FakeWineServer& operator=(const FakeWineServer&) = delete;

    // Ends the server; its lock file stays, as after a real server's exit.
    void stop();
    pid_t pid() const { return m_pid; }
    const std::filesystem::path& serverFolder() const { return m_serverFolder; }

private:
    TempDir m_tmp{"kestrane-tmpdir"};
    EnvGuard m_tmpdir{"TMPDIR", m_tmp.path().string()};
    std::filesystem::path m_serverFolder;
    pid_t m_pid = -1;
};

}  // namespace kestrane::test
