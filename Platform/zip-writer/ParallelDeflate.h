#pragma once
// Compressing the files of one archive on every core, in archive order.
//
// Each file is cut into blocks of 256 KiB that the threads deflate at the
// same time, each on its own (BlockDeflater): every block but a file's last
// ends on a byte boundary without ending the stream, so the blocks joined
// in order are one valid raw deflate stream. Before a block is deflated, a
// quick look at its bytes (ShrinkScreen) tells whether it can shrink at
// all; one that cannot, or that deflating does not make smaller, goes into
// the stream as stored deflate blocks, so a file whose other parts compress
// is still deflated. A file of one block that does not shrink is stored
// whole. The CRC-32 of each block is taken on its thread and the writer
// combines them.
//
// Files are added one by one while the source is still being listed, and
// the threads take them as they come; a thread is started for each block
// added until there are as many as asked, so a small archive starts few.
// The threads run ahead of the writer by at most a fixed amount of input,
// so memory stays bounded however large the archive; the writer takes each
// file's blocks in order and frees them as it goes, and a file is forgotten
// once the writer has finished it. Files are added and taken on one thread,
// the writer's.
//
// A file is opened below the archived folder without following any
// symbolic link, and must still be the regular file of the size the listing
// saw; anything else (or a read error) becomes that file's error, thrown to
// the writer when it reaches the file.
//
// Errors: std::system_error naming the file ("Couldn't open “…”", "Couldn't
// read “…”", "The file changed while it was read: “…”").

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Platform::ZipWriter {

// One file to compress.
struct DeflateInput {
    std::string relativePath;  // below the folder the compressor was given
    std::string displayPath;   // the path that messages show
    std::uint64_t size = 0;    // the size the listing saw: what is archived
    dev_t device = 0;          // the identity the listing saw
    ino_t inode = 0;
};

// The outcome of one file, once all its data has been taken.
struct DeflateOutcome {
    std::uint32_t crc = 0;
    bool stored = false;  // the data is the file's own bytes, not a deflate stream
};

class ParallelDeflate {
public:
    // Compresses files opened below the folder open at `folderFd` (not
    // owned; it must stay open) on up to `threads` threads.
    ParallelDeflate(int folderFd, std::size_t threads);
    // Stops the threads (dropping what they made) and joins them.
    ~ParallelDeflate();
    ParallelDeflate(const ParallelDeflate&) = delete;
    ParallelDeflate& operator=(const ParallelDeflate&) = delete;

    // Adds the next file in archive order; returns its index (0, 1, ...).
    std::size_t add(DeflateInput file);
    // Says that no more files come, so that the threads end when done.
    void finish();

    // The next piece of the archive data of file `index`, in order: the
    // deflated stream or, for a stored file, its bytes; empty after the
    // last piece. Valid until the next call. Files are taken one after the
    // other in the order given. Throws the file's error.
    std::string_view next(std::size_t index);
    // After the last piece of file `index`: its outcome. The writer is done
    // with the file, which is forgotten: files are finished in the order
    // given, and nothing more is asked of one that is.
    DeflateOutcome finishFile(std::size_t index);
    // File `index` as it was added, until it is finished.
    const DeflateInput& input(std::size_t index) const;

    // What a file of `size` bytes costs of the window until the writer has
    // taken all of its data.
    static std::uint64_t windowCost(std::uint64_t size);
    // The most archive data a file of `size` bytes can become: a block that
    // does not shrink is framed as stored deflate blocks, a few bytes more.
    static std::uint64_t largestData(std::uint64_t size);

    // Bytes of input the threads may read ahead of the writer: enough to keep
    // every core busy, few enough that the buffers are reused while warm.
    static constexpr std::size_t window = 16 * 1024 * 1024;
    static constexpr std::size_t blockSize = 256 * 1024;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace Platform::ZipWriter
