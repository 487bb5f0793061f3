#include "core/whisper/CompressionRatio.hpp"

#include <vector>

#include <zlib.h>

namespace parlo {

double compressionRatio(std::string_view text) {
    // compressBound gives zlib's worst-case size for this length, and compress2 then sets `size`
    // to the bytes written. For example, 1000 characters compressed to 100 bytes give a ratio of
    // 10; a failure returns 0.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<Bytef> compressed(size);
    if (compress2(compressed.data(), &size, reinterpret_cast<const Bytef*>(text.data()),
                  static_cast<uLong>(text.size()), Z_DEFAULT_COMPRESSION) != Z_OK ||
        size == 0) {
        return 0.0;
    }
    return static_cast<double>(text.size()) / static_cast<double>(size);
}

}  // namespace parlo
