#pragma once
// Large byte buffers, and whole files read into one.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Result.h"

namespace kestrane::files {

struct FreeBytes {
    void operator()(char* bytes) const;
};
// Bytes from allocateBytes(); not zero-filled.
using Bytes = std::unique_ptr<char[], FreeBytes>;

// Room for `size` bytes and one more. A large buffer goes to huge pages
// where the system gives them, so that its pages are not faulted in 4 KB
// at a time.
Bytes allocateBytes(std::size_t size);

struct FileBytes {
    Bytes bytes;
    std::size_t size = 0;
    std::string_view view() const { return {bytes.get(), size}; }
};

// The whole file, read to its end (a pipe, or a file that grew, too). The
// error's message is the system's reason; its kind is NotFound when the
// file cannot be opened.
Result<FileBytes> readFileBytes(const std::string& fileName);

}  // namespace kestrane::files
