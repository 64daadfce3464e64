#pragma once
// Deflating one piece of a file into a raw deflate stream that the pieces
// after it continue, one deflater per thread.
//
// A piece is deflated on its own with libdeflate, which writes a complete
// stream: its last block marked final, padded with
// zero bits to a byte. A piece that the next one continues has that final
// mark cleared and an empty stored block appended, so it ends on a byte
// boundary without ending the stream; the pieces of a file joined in order
// are then one valid raw deflate stream, and only its last piece ends it.
// The final block is found by walking the piece's blocks (DeflateBlocks),
// which decodes their symbols without inflating them.
//
// A file small enough to be one piece is deflated at level 7, whose output
// matches zip's default (zlib's level 6) in size at about its speed; the
// blocks of a large file, deflated on every core at once, at level 6, which
// is twice as fast and a few percent larger on repetitive text.
//
// A piece that does not shrink is written as stored deflate blocks instead
// (five bytes of framing per 64 KiB), so a file whose other parts compress
// is still deflated.

#include <cstddef>

struct libdeflate_compressor;

namespace Platform::ZipWriter {

// Whether a piece ends the file's stream or the next piece continues it.
enum class StreamEnd { finishes, continues };
// Whether a piece is a whole file or one block of a larger one.
enum class Piece { wholeFile, blockOfFile };

class BlockDeflater {
public:
    BlockDeflater();
    ~BlockDeflater();
    BlockDeflater(const BlockDeflater&) = delete;
    BlockDeflater& operator=(const BlockDeflater&) = delete;

    // Deflates `length` bytes at `input` into `out` (room for `length`
    // bytes) and returns the length of the deflated form, or 0 when it is
    // not smaller than `length`.
    std::size_t deflate(const unsigned char* input, std::size_t length, Piece piece, StreamEnd end, unsigned char* out);

    // The length of `length` bytes as stored deflate blocks.
    static std::size_t storedLength(std::size_t length);
    // Writes `length` bytes at `input` as stored deflate blocks into `out`
    // (room for storedLength(length)); returns that length.
    static std::size_t store(const unsigned char* input, std::size_t length, StreamEnd end, unsigned char* out);

    static constexpr int wholeFileLevel = 7;
    static constexpr int blockLevel = 6;

private:
    // Makes the complete stream of `length` bytes at `data` one that the next
    // piece continues (room for five bytes more); returns its new length, or
    // 0 should the stream not be what libdeflate writes.
    std::size_t continuable(unsigned char* data, std::size_t length);

    libdeflate_compressor* wholeFiles_;
    libdeflate_compressor* blocks_;
};

}  // namespace Platform::ZipWriter
