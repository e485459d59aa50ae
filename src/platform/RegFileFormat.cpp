/*
 * Registry key paths are split into parts at backslashes, then joined back from a chosen part
 * onward with one backslash between parts.
 */
#include "platform/RegFileFormat.h"

#include "platform/Text.h"

namespace kestrane::reg::regformat {

std::vector<std::string_view> splitPath(std::string_view path) { return text::nonEmptyPieces(path, '\\'); }

// Parts before `from` are dropped: {"HKU","X","Software"} from 2 gives "Software"; a `from` at or
// past the end gives an empty path.
std::string joinPath(const std::vector<std::string_view>& parts, std::size_t from) {
    std::string path;
    for (std::size_t i = from; i < parts.size(); ++i) {
        if (!path.empty())
            path += '\\';
        path += parts[i];
    }
    return path;
}

}  // namespace kestrane::reg::regformat
