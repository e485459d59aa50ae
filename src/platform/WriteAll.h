#pragma once
// Writes the whole of a buffer to a file descriptor.

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace kestrane::files {

// Writes every byte, again after an interrupted call. Returns 0, or the
// error number of the failed write (ENOSPC when it wrote nothing).
inline int writeAll(int fd, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Writes a file's bytes in order, and every few megabytes asks the kernel
// to start writing back what came before: the fsync at the end then finds
// little left to wait for.
class WritebackWriter {
public:
    explicit WritebackWriter(int fd) : m_fd(fd) {}

    // As writeAll().
    int write(std::string_view bytes) {
        if (const int error = writeAll(m_fd, bytes))
            return error;
        m_written += bytes.size();
        if (m_written - m_started >= kStep) {
            (void)::sync_file_range(m_fd, static_cast<off_t>(m_started), static_cast<off_t>(m_written - m_started),
                                    SYNC_FILE_RANGE_WRITE);
            m_started = m_written;
        }
        return 0;
    }

private:
    static constexpr std::size_t kStep = std::size_t{8} << 20;
    int m_fd;
    std::size_t m_written = 0;
    std::size_t m_started = 0;  // written back from here on not asked yet
};

}  // namespace kestrane::files
