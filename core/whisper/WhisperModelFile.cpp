/*
 * Parses a ggml Whisper model from a byte span in a fixed order: magic, eleven 32-bit header
 * fields, the mel filter matrix, the token list, and then tensor records until the bytes run out.
 * A ByteCursor carries the read position through every step. Each reader checks counts and sizes
 * against fixed bounds and against the bytes that remain before taking any data, and throws
 * WhisperModelError at the first mismatch. Mel filters are copied into floats, while the token
 * list and tensor data stay as spans into the input, so open keeps the mapping inside the returned
 * object. tokens() walks the stored token span again each time it is called.
 */
#include "core/whisper/WhisperModelFile.hpp"

#include <bit>
#include <cstring>
#include <limits>
#include <utility>

#include "core/whisper/ByteCursor.hpp"
#include "core/whisper/WhisperModelError.hpp"

namespace parlo {
namespace {

// Bounds well above every published model and far below what could exhaust memory; a header
// outside them is damaged or hostile.
constexpr std::int32_t kMaxVocabulary = 1 << 20;
constexpr std::int32_t kMaxContext = 1 << 16;
constexpr std::int32_t kMaxState = 1 << 15;
constexpr std::int32_t kMaxLayers = 1024;
constexpr std::int32_t kMaxMelBins = 1024;
constexpr std::uint32_t kMaxTokenBytes = 1 << 16;
constexpr std::int32_t kMaxNameBytes = 1024;

// Both bounds are inclusive, so requireRange(v, 1, 1024, …) accepts 1 and 1024.
void requireRange(std::int32_t value, std::int32_t low, std::int32_t high, const char* what) {
    if (value < low || value > high) {
        throw WhisperModelError(std::string(what) + " is " + std::to_string(value) + ", outside " +
                                std::to_string(low) + "…" + std::to_string(high));
    }
}

WhisperHyperParameters readHyperParameters(ByteCursor& cursor) {
    WhisperHyperParameters h;
    h.vocabularySize = cursor.int32("the header");
    h.audioContext = cursor.int32("the header");
    h.audioState = cursor.int32("the header");
    h.audioHeads = cursor.int32("the header");
    h.audioLayers = cursor.int32("the header");
    h.textContext = cursor.int32("the header");
    h.textState = cursor.int32("the header");
    h.textHeads = cursor.int32("the header");
    h.textLayers = cursor.int32("the header");
    h.melBins = cursor.int32("the header");
    h.fileType = cursor.int32("the header");

    requireRange(h.vocabularySize, 1, kMaxVocabulary, "the vocabulary size");
    requireRange(h.audioContext, 1, kMaxContext, "the audio context");
    requireRange(h.audioState, 1, kMaxState, "the audio state size");
    // Head counts are bounded by their state size rather than by a constant, and the divisibility
    // check below then requires whole heads: a state of 512 with 8 heads gives 64 per head, while
    // 7 heads throws.
    requireRange(h.audioHeads, 1, h.audioState, "the audio head count");
    requireRange(h.audioLayers, 1, kMaxLayers, "the audio layer count");
    requireRange(h.textContext, 1, kMaxContext, "the text context");
    requireRange(h.textState, 1, kMaxState, "the text state size");
    requireRange(h.textHeads, 1, h.textState, "the text head count");
    requireRange(h.textLayers, 1, kMaxLayers, "the text layer count");
    requireRange(h.melBins, 1, kMaxMelBins, "the mel bin count");
    if (h.audioState % h.audioHeads != 0 || h.textState % h.textHeads != 0) {
        throw WhisperModelError("the state sizes are not divisible by the head counts");
    }
    return h;
}

std::vector<float> readMelFilters(ByteCursor& cursor, const WhisperHyperParameters& h) {
    // The filter header repeats the bin count, which must equal melBins, and the frequency count,
    // which must equal kFilterBins.
    const std::int32_t bins = cursor.int32("the mel filter header");
    const std::int32_t frequencies = cursor.int32("the mel filter header");
    if (bins != h.melBins || frequencies != WhisperModelFile::kFilterBins) {
        throw WhisperModelError("the mel filters are " + std::to_string(bins) + " × " +
                                std::to_string(frequencies) + ", expected " +
                                std::to_string(h.melBins) + " × " +
                                std::to_string(WhisperModelFile::kFilterBins));
    }
    const auto count = static_cast<std::size_t>(bins) * static_cast<std::size_t>(frequencies);
    const auto raw = cursor.take(count * sizeof(float), "the mel filters");
    std::vector<float> filters(count);
    // The values are copied from the raw bytes rather than read in place, so the floats in the
    // file need no alignment; they are taken in host byte order.
    std::memcpy(filters.data(), raw.data(), raw.size());
    for (const float weight : filters) {
        // The comparison is written as a negation so that NaN, which fails every comparison, is
        // rejected together with negative and infinite weights.
        if (!(weight >= 0.0f && weight < std::numeric_limits<float>::infinity())) {
            throw WhisperModelError("a mel filter weight is negative or not finite");
        }
    }
    return filters;
}

// Checks the token list (a count, then each token's length and bytes) and returns its bytes
// after the count.
std::span<const std::byte> readTokens(ByteCursor& cursor, const WhisperHyperParameters& h,
                                      std::size_t& count) {
    const std::int32_t listed = cursor.int32("the vocabulary count");
    // A token list may be empty, and may not list more entries than the vocabulary size.
    requireRange(listed, 0, h.vocabularySize, "the vocabulary count");
    const std::size_t start = cursor.offset();
    // Each length is checked before its bytes are skipped, so a damaged length stops the parse
    // here instead of being trusted later by tokens().
    for (std::int32_t i = 0; i < listed; ++i) {
        const std::uint32_t length = cursor.uint32("the vocabulary");
        if (length > kMaxTokenBytes) {
            throw WhisperModelError("token " + std::to_string(i) + " claims " +
                                    std::to_string(length) + " bytes");
        }
        cursor.take(length, "the vocabulary");
    }
    count = static_cast<std::size_t>(listed);
    // The span starts after the count and ends where the last token ends, so tokens() can walk it
    // again with tokenCount_ entries.
    return cursor.readSince(start);
}

TensorView readTensor(ByteCursor& cursor) {
    const std::size_t start = cursor.offset();
    // A record holds the dimension count, the name length and the type, then one size per
    // dimension, then the name, then the data.
    const std::int32_t dimensionCount = cursor.int32("a tensor header");
    const std::int32_t nameLength = cursor.int32("a tensor header");
    const std::int32_t rawType = cursor.int32("a tensor header");
    const std::string where = "the tensor at byte " + std::to_string(start);
    if (dimensionCount < 1 || dimensionCount > 4) {
        throw WhisperModelError(where + " has " + std::to_string(dimensionCount) + " dimensions");
    }
    if (nameLength < 1 || nameLength > kMaxNameBytes) {
        throw WhisperModelError(where + " has a name of " + std::to_string(nameLength) + " bytes");
    }
    const auto type = ggmlTypeFromFile(rawType);
    if (!type) {
        throw WhisperModelError(where + " has the unsupported type " + std::to_string(rawType));
    }

    TensorView tensor;
    tensor.type = *type;
    tensor.dimensionCount = dimensionCount;
    std::int64_t elements = 1;
    for (int d = 0; d < dimensionCount; ++d) {
        const std::int32_t size = cursor.int32("a tensor header");
        if (size < 1) {
            throw WhisperModelError(where + " has the size " + std::to_string(size));
        }
        tensor.dims[static_cast<std::size_t>(d)] = size;
        // The product is tested by division before multiplying, so an element count that would
        // pass the int64 maximum throws instead of wrapping.
        if (elements > std::numeric_limits<std::int64_t>::max() / size) {
            throw WhisperModelError(where + " has too many elements");
        }
        elements *= size;
    }
    const auto name = cursor.take(static_cast<std::size_t>(nameLength), "a tensor name");
    tensor.name.assign(reinterpret_cast<const char*>(name.data()), name.size());

    const auto traits = traitsOf(tensor.type);
    // Rows must be whole blocks: for a type packing 32 values per block, a row of 1280 is 40
    // blocks, while a row of 1000 throws.
    if (tensor.dims[0] % static_cast<std::int64_t>(traits.valuesPerBlock) != 0) {
        throw WhisperModelError("tensor " + tensor.name + " has rows of " +
                                std::to_string(tensor.dims[0]) + " values, not whole blocks of " +
                                std::string(nameOf(tensor.type)));
    }
    // The division is exact because elements is a multiple of dims[0], which is a multiple of
    // valuesPerBlock.
    const auto blocks = static_cast<std::uint64_t>(elements) / traits.valuesPerBlock;
    // Comparing against remaining / bytesPerBlock avoids overflow in blocks · bytesPerBlock; the
    // take below can then not run past the end.
    if (blocks > cursor.remaining() / traits.bytesPerBlock) {
        throw WhisperModelError("tensor " + tensor.name + " needs more bytes than the file has (" +
                                std::to_string(cursor.remaining()) + " left at byte " +
                                std::to_string(cursor.offset()) + ")");
    }
    tensor.data = cursor.take(blocks * traits.bytesPerBlock, "tensor data");
    return tensor;
}

}  // namespace

WhisperModelFile WhisperModelFile::open(const std::filesystem::path& path) {
    // The mapping is created first so that parse can view its bytes, then moved into the result;
    // the spans stay valid through later moves because they point into the mapping, not into the
    // object.
    auto mapping = std::make_shared<const MappedFile>(path);
    WhisperModelFile file = parse(mapping->bytes());
    file.mapping_ = std::move(mapping);
    return file;
}

WhisperModelFile WhisperModelFile::parse(std::span<const std::byte> bytes) {
    ByteCursor cursor(bytes);
    // The length test comes first, so a file shorter than four bytes reports a wrong magic number.
    if (cursor.remaining() < 4 || cursor.uint32("the magic") != kMagic) {
        throw WhisperModelError("not a ggml Whisper model (wrong magic number)");
    }
    WhisperModelFile file;
    file.fileSize_ = bytes.size();
    file.hyper_ = readHyperParameters(cursor);
    file.melFilters_ = readMelFilters(cursor, file.hyper_);
    file.tokenList_ = readTokens(cursor, file.hyper_, file.tokenCount_);
    // Every byte after the token list must belong to a complete tensor record; trailing bytes that
    // do not form one throw.
    while (!cursor.atEnd()) {
        TensorView tensor = readTensor(cursor);
        std::string name = tensor.name;
        // A duplicate name would otherwise be dropped by the map, so it is rejected.
        if (file.tensors_.contains(name)) {
            throw WhisperModelError("the tensor " + name + " appears twice");
        }
        file.tensors_.emplace(std::move(name), std::move(tensor));
    }
    if (file.tensors_.empty()) {
        throw WhisperModelError("the file holds no tensors");
    }
    return file;
}

std::vector<std::string_view> WhisperModelFile::tokens() const {
    std::vector<std::string_view> tokens;
    tokens.reserve(tokenCount_);
    ByteCursor cursor(tokenList_);  // checked when the file was parsed
    for (std::size_t i = 0; i < tokenCount_; ++i) {
        // This re-reads each length and its bytes in the same layout readTokens validated, so the
        // same boundaries hold here.
        const auto bytes = cursor.take(cursor.uint32("the vocabulary"), "the vocabulary");
        tokens.emplace_back(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    return tokens;
}

const TensorView* WhisperModelFile::find(std::string_view name) const {
    const auto found = tensors_.find(name);
    // The pointer refers into tensors_ and stays valid as long as this object does.
    return found == tensors_.end() ? nullptr : &found->second;
}

}  // namespace parlo
