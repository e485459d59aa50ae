/*
 * Allocates byte buffers that std::free releases and reads a whole file into one. allocateBytes
 * always leaves room for one byte past the requested size, and it aligns large buffers to 2 MiB
 * with a huge-page hint. readFileBytes takes the first buffer size from fstat, reads until read()
 * returns zero, and whenever the buffer fills it reads one probe byte to choose between stopping
 * and growing. EINTR is retried, and the descriptor is closed on every return from the loop.
 */
#include "platform/FileBytes.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrane::files {

void FreeBytes::operator()(char* bytes) const { std::free(bytes); }

Bytes allocateBytes(std::size_t size) {
    // 2 << 20 is 2 MiB, and buffers of 8 MiB or more take this path.
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    if (size >= 4 * kHugePage) {
        // Rounds size + 2 MiB down to a multiple of 2 MiB, which is always above size, so the
        // spare byte exists. aligned_alloc also gets the multiple of the alignment it requires. A
        // 9 MiB request gets 10 MiB, and an 8 MiB request also gets 10 MiB. If aligned_alloc
        // fails, the request falls through to malloc.
        const std::size_t capacity = (size + kHugePage) & ~(kHugePage - 1);
        if (void* p = std::aligned_alloc(kHugePage, capacity)) {
#ifdef MADV_HUGEPAGE
            (void)::madvise(p, capacity, MADV_HUGEPAGE);
#endif
            // madvise is only a hint, so its result is ignored.
            return Bytes(static_cast<char*>(p));
        }
    }
    // The extra byte is the spare one. A size of 0 still allocates 1 byte.
    void* p = std::malloc(size + 1);
    if (!p)
        throw std::bad_alloc();
    return Bytes(static_cast<char*>(p));
}

Result<FileBytes> readFileBytes(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return makeError(ErrorKind::NotFound, std::strerror(errno));
    struct stat st {};
    // Capacity is 0 when fstat fails, for a non-regular file such as a pipe, and for a reported
    // size of zero. The loop then starts with the probe.
    std::size_t capacity =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    FileBytes file;
    file.bytes = allocateBytes(capacity);
    for (;;) {
        if (file.size == capacity) {
            // The size was not known, or the file grew: one byte more tells
            // whether it ends here, a larger buffer takes the rest.
            char probe;
            // The probe goes to a separate byte because the full buffer has no room left.
            ssize_t n = ::read(fd, &probe, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                const int error = n < 0 ? errno : 0;
                ::close(fd);
                if (error)
                    return makeError(ErrorKind::Failure, std::strerror(error));
                return file;
            }
            // Growth goes from 0 to 65536 bytes, then doubles: 65536, 131072 and so on. The new
            // capacity always exceeds file.size, so the probe byte fits.
            capacity = capacity < (1u << 16) ? (1u << 16) : capacity * 2;
            Bytes larger = allocateBytes(capacity);
            std::memcpy(larger.get(), file.bytes.get(), file.size);
            larger[file.size++] = probe;
            file.bytes = std::move(larger);
            continue;
        }
        // Fills the rest of the buffer. A short read only advances size, and the loop reads again.
        const ssize_t n = ::read(fd, file.bytes.get() + file.size, capacity - file.size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return makeError(ErrorKind::Failure, std::strerror(error));
        }
        // read() returned zero at end of file, so size holds the file's final length.
        if (n == 0) {
            ::close(fd);
            return file;
        }
        file.size += static_cast<std::size_t>(n);
    }
}

}  // namespace kestrane::files
