#pragma once
// Writes the whole of a buffer to a file descriptor.

#include <cerrno>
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

}  // namespace kestrane::files
