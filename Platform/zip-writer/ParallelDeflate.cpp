#include "ParallelDeflate.h"

#include "Platform/FileDescriptor.h"

#include "BlockDeflater.h"
#include "OpenBeneath.h"
#include "ShrinkScreen.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <atomic>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace Platform::ZipWriter {

namespace {

// Added blocks not yet handed out that wake an idle thread.
constexpr std::size_t wakeBatch = 8;
// Where the window is taken to have room again for waiting threads: any
// thread waiting for room saw less than a block's worth of it.
constexpr std::size_t resumeAt = ParallelDeflate::window - ParallelDeflate::window / 4;
static_assert(ParallelDeflate::window - resumeAt >= ParallelDeflate::blockSize);

// What a file costs of the window at least, so that many empty files do
// not let the threads run arbitrarily far ahead.
constexpr std::size_t smallestCharge = 4096;

[[noreturn]] void fail(int error, const std::string& what, const std::string& path) {
    throw std::system_error(error, std::generic_category(), what + " “" + path + "”");
}

// Bytes that are not zeroed when allocated: every byte is written before it
// is read.
struct Buffer {
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t capacity = 0;

    unsigned char* data() const { return bytes.get(); }
};

// Full-size buffers (a block, or its deflated or framed form) are kept for the next blocks, so that the threads do not fault in
// fresh memory for each one; small ones come from the allocator.
class BufferPool {
public:
    static constexpr std::size_t fullSize = ParallelDeflate::blockSize + 64;

    Buffer take(std::size_t size) {
        if (size > fullSize / 4) {
            std::lock_guard lock(mutex_);
            if (!spare_.empty()) {
                Buffer buffer = std::move(spare_.back());
                spare_.pop_back();
                if (buffer.capacity >= size) return buffer;
            }
        }
        const std::size_t capacity = size > fullSize / 4 ? std::max(size, fullSize) : std::max<std::size_t>(size, 1);
        return Buffer{std::unique_ptr<unsigned char[]>(new unsigned char[capacity]), capacity};
    }

    void give(Buffer buffer) {
        if (!buffer.bytes || buffer.capacity < fullSize) return;
        std::lock_guard lock(mutex_);
        if (spare_.size() < maxSpare) spare_.push_back(std::move(buffer));
    }

private:
    static constexpr std::size_t maxSpare = 64;
    std::mutex mutex_;
    std::vector<Buffer> spare_;
};

enum class Form { deflated, stored };

struct Block {
    Buffer data;
    std::size_t length = 0;  // of the archive data in `data`
    std::uint32_t crc = 0;
    std::size_t rawLength = 0;
    bool ready = false;
};

// One file; made empty in a chunk of files and started once added.
struct File {
    void start(DeflateInput in) {
        input = std::move(in);
        blockCount =
            std::max<std::size_t>(1, (input.size + ParallelDeflate::blockSize - 1) / ParallelDeflate::blockSize);
        readsLeft = blockCount;
        laterBlocks.resize(blockCount - 1);
    }

    std::size_t charge(std::size_t block) const {
        const std::uint64_t start = static_cast<std::uint64_t>(block) * ParallelDeflate::blockSize;
        return std::max<std::size_t>(smallestCharge, static_cast<std::size_t>(std::min<std::uint64_t>(
                                                         ParallelDeflate::blockSize, input.size - start)));
    }

    DeflateInput input;
    std::size_t blockCount = 1;
    std::once_flag opening;
    FileDescriptor fd;
    std::atomic<std::size_t> readsLeft = 1;
    // Under the state's lock:
    Form form = Form::deflated;  // a file of one block that did not shrink is stored
    std::exception_ptr error;
    // Block `index`; the first is kept inline, as most files have one.
    Block& block(std::size_t index) { return index == 0 ? firstBlock : laterBlocks[index - 1]; }
    Block firstBlock;
    std::vector<Block> laterBlocks;
    // The writer's own:
    std::size_t taken = 0;  // blocks handed to the writer
    std::uint32_t crc = 0;
};

}  // namespace

struct ParallelDeflate::State {
    int folderFd;
    // The files in archive order from the first the writer has not finished,
    // made in chunks so that adding one seldom allocates (a file never moves
    // once made); a chunk is freed once the writer has finished its files.
    // Only the writer's thread adds and frees chunks, under the lock.
    std::deque<std::unique_ptr<File[]>> chunks;
    static constexpr std::size_t chunkSize = 256;
    std::size_t firstChunk = 0;         // the number of chunks freed
    std::size_t chunkUsed = chunkSize;  // files made in the last chunk
    std::size_t added = 0;              // files added, under the lock
    std::mutex mutex;
    std::condition_variable work;   // threads waiting for a file or for room in the window
    std::condition_variable ready;  // the writer waiting for a block
    std::size_t nextFile = 0;       // the next block to hand to a thread
    std::size_t nextBlock = 0;
    std::size_t inFlight = 0;   // input handed out and not yet written
    std::size_t unclaimed = 0;  // blocks added and not yet handed out
    bool finished = false;      // no more files come
    bool stopping = false;
    std::size_t blocks = 0;  // of all the files added
    std::size_t maxThreads = 1;
    std::vector<std::thread> threads;
    BufferPool pool;

    // File `index`, not yet finished by the writer.
    File& at(std::size_t index) { return chunks[index / chunkSize - firstChunk][index % chunkSize]; }
    void run();
    void compress(File& file, std::size_t index, BlockDeflater& deflater, ShrinkScreen& screen);
    void open(File& file);
    void failed(File& file, std::exception_ptr error);
    void publish(File& file, std::size_t index, Block block, Form form);
};

void ParallelDeflate::State::run() {
    BlockDeflater deflater;
    ShrinkScreen screen;
    for (;;) {
        File* file;
        std::size_t index;
        {
            std::unique_lock lock(mutex);
            for (;;) {
                if (stopping || (finished && nextFile == added)) return;
                if (nextFile == added) {
                    work.wait(lock);
                    continue;
                }
                const std::size_t charge = at(nextFile).charge(nextBlock);
                if (inFlight == 0 || inFlight + charge <= window) {
                    inFlight += charge;
                    break;
                }
                work.wait(lock);
            }
            file = &at(nextFile);
            index = nextBlock;
            --unclaimed;
            if (++nextBlock == file->blockCount) {
                ++nextFile;
                nextBlock = 0;
            }
            // Room for more: the next waiting thread takes it.
            if (inFlight < window && nextFile < added) work.notify_one();
        }
        try {
            compress(*file, index, deflater, screen);
        } catch (...) {
            // Boundary of a compressing thread's task: the thread goes on with
            // other files; the writer rethrows the error when it reaches this file.
            failed(*file, std::current_exception());
        }
    }
}

void ParallelDeflate::State::open(File& file) {
    const DeflateInput& in = file.input;
    // O_NONBLOCK: should the item have become a FIFO since, opening it does
    // not wait for a writer; fstat then refuses it.
    const int fd = openBeneath(folderFd, in.relativePath, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) fail(errno, "Couldn't open", in.displayPath);
    file.fd.reset(fd);
    struct stat now;
    if (::fstat(fd, &now) != 0) fail(errno, "Couldn't read", in.displayPath);
    if (!S_ISREG(now.st_mode) || now.st_dev != in.device || now.st_ino != in.inode ||
        static_cast<std::uint64_t>(now.st_size) < in.size) {
        fail(EIO, "The file changed while it was read:", in.displayPath);
    }
}

void ParallelDeflate::State::failed(File& file, std::exception_ptr error) {
    {
        std::lock_guard lock(mutex);
        if (!file.error) file.error = error;
    }
    ready.notify_one();
}

void ParallelDeflate::State::publish(File& file, std::size_t index, Block block, Form form) {
    {
        std::lock_guard lock(mutex);
        block.ready = true;
        file.block(index) = std::move(block);
        if (form == Form::stored) file.form = Form::stored;
    }
    ready.notify_one();
}

void ParallelDeflate::State::compress(File& file, std::size_t index, BlockDeflater& deflater, ShrinkScreen& screen) {
    std::call_once(file.opening, [&] {
        try {
            open(file);
        } catch (...) {
            // Boundary of a compressing thread's task, as in the loop above.
            failed(file, std::current_exception());
        }
    });
    // A file that could not be opened has its error; its blocks are left.
    if (!file.fd) return;

    const std::uint64_t start = static_cast<std::uint64_t>(index) * blockSize;
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(blockSize, file.input.size - start));
    const StreamEnd end = index + 1 == file.blockCount ? StreamEnd::finishes : StreamEnd::continues;

    Buffer raw = pool.take(length);
    std::size_t got = 0;
    while (got < length) {
        const ssize_t n = ::pread(file.fd.get(), raw.data() + got, length - got, static_cast<off_t>(start + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(errno, "Couldn't read", file.input.displayPath);
        if (n == 0) fail(EIO, "The file changed while it was read:", file.input.displayPath);
        got += static_cast<std::size_t>(n);
    }
    if (file.readsLeft.fetch_sub(1) == 1) file.fd.reset();

    Block block;
    block.rawLength = length;
    block.crc = static_cast<std::uint32_t>(libdeflate_crc32(0, raw.data(), length));
    if (length > 0 && !screen.cannotShrink(raw.data(), length)) {
        Buffer deflated = pool.take(length);
        const Piece piece = file.blockCount == 1 ? Piece::wholeFile : Piece::blockOfFile;
        block.length = deflater.deflate(raw.data(), length, piece, end, deflated.data());
        if (block.length > 0) {
            pool.give(std::move(raw));
            block.data = std::move(deflated);
            publish(file, index, std::move(block), Form::deflated);
            return;
        }
        pool.give(std::move(deflated));
    }
    if (file.blockCount == 1) {
        // The whole file does not shrink: the entry is stored.
        block.data = std::move(raw);
        block.length = length;
        publish(file, index, std::move(block), Form::stored);
        return;
    }
    // One block of a larger file: stored blocks inside the deflated stream.
    block.data = pool.take(BlockDeflater::storedLength(length));
    block.length = BlockDeflater::store(raw.data(), length, end, block.data.data());
    pool.give(std::move(raw));
    publish(file, index, std::move(block), Form::deflated);
}

ParallelDeflate::ParallelDeflate(int folderFd, std::size_t threads) : state_(std::make_unique<State>()) {
    state_->folderFd = folderFd;
    state_->maxThreads = std::max<std::size_t>(1, threads);
}

std::size_t ParallelDeflate::add(DeflateInput input) {
    State& state = *state_;
    // The file's place, in a new chunk when the last is full. Only the
    // writer's thread makes them, and no other sees the file before it is
    // counted as added.
    if (state.chunkUsed == State::chunkSize) {
        std::unique_ptr<File[]> chunk(new File[State::chunkSize]);
        std::lock_guard lock(state.mutex);
        state.chunks.push_back(std::move(chunk));
        state.chunkUsed = 0;
    }
    File* file = &state.chunks.back()[state.chunkUsed++];
    file->start(std::move(input));
    std::size_t index;
    std::size_t blocks;
    bool wake;
    {
        std::lock_guard lock(state.mutex);
        blocks = state.blocks += file->blockCount;
        index = state.added++;
        const File& first = state.at(state.nextFile);
        const std::size_t charge = first.charge(state.nextBlock);
        wake = (state.unclaimed += file->blockCount) >= wakeBatch &&
               (state.inFlight == 0 || state.inFlight + charge <= window);
    }
    // Idle threads are woken for a few blocks at once, not for each small
    // file (waking one is a system call, and a woken thread wakes the next
    // while work is left), and only when the window has room for the next
    // block: threads waiting for room are woken as the writer frees it.
    if (wake) state.work.notify_one();
    // A thread for each block up to the number asked (only the writer's
    // thread starts them).
    while (state.threads.size() < std::min(state.maxThreads, blocks)) {
        try {
            state.threads.emplace_back([state = state_.get()] { state->run(); });
        } catch (const std::system_error&) {
            // Fewer threads than asked: the work goes on with those that started.
            if (state.threads.empty()) throw;
            state.maxThreads = state.threads.size();
        }
    }
    return index;
}

void ParallelDeflate::finish() {
    {
        std::lock_guard lock(state_->mutex);
        state_->finished = true;
    }
    state_->work.notify_all();
}

ParallelDeflate::~ParallelDeflate() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->work.notify_all();
    state_->ready.notify_all();
    for (std::thread& thread : state_->threads) thread.join();
}

std::string_view ParallelDeflate::next(std::size_t index) {
    State& state = *state_;
    std::unique_lock lock(state.mutex);
    File& file = state.at(index);
    for (;;) {
        if (file.taken > 0) {
            // The writer is done with the block it took last.
            Block& done = file.block(file.taken - 1);
            if (done.ready) {
                state.pool.give(std::move(done.data));
                const std::size_t before = state.inFlight;
                state.inFlight -= file.charge(file.taken - 1);
                done.ready = false;
                // Threads wait for room only while the window is nearly
                // full; they are woken once a quarter of it is free again,
                // not for each block taken.
                if (before > resumeAt && state.inFlight <= resumeAt) state.work.notify_one();
            }
        }
        if (file.taken == file.blockCount) return {};
        // A block no thread has taken yet: idle threads may be waiting for
        // more blocks to be added before they wake.
        if (index > state.nextFile || (index == state.nextFile && file.taken >= state.nextBlock)) {
            state.work.notify_one();
        }
        state.ready.wait(lock, [&] { return file.block(file.taken).ready || file.error || state.stopping; });
        if (file.error) std::rethrow_exception(file.error);
        if (state.stopping) throw std::system_error(ECANCELED, std::generic_category(), "The archive was abandoned");
        Block& block = file.block(file.taken);
        file.crc =
            file.taken == 0
                ? block.crc
                : static_cast<std::uint32_t>(crc32_combine(file.crc, block.crc, static_cast<z_off_t>(block.rawLength)));
        ++file.taken;
        if (block.length > 0) return {reinterpret_cast<const char*>(block.data.data()), block.length};
    }
}

DeflateOutcome ParallelDeflate::finishFile(std::size_t index) {
    State& state = *state_;
    std::unique_ptr<File[]> done;
    std::lock_guard lock(state.mutex);
    const File& file = state.at(index);
    const DeflateOutcome outcome{file.crc, file.form == Form::stored};
    // The last file of its chunk: no thread has anything left in the chunk
    // (every block of its files was taken by the writer).
    if (index % State::chunkSize == State::chunkSize - 1) {
        done = std::move(state.chunks.front());
        state.chunks.pop_front();
        ++state.firstChunk;
    }
    return outcome;
}

std::uint64_t ParallelDeflate::windowCost(std::uint64_t size) {
    const std::uint64_t last = size == 0 ? 0 : (size - 1) % blockSize + 1;
    return size - last + std::max<std::uint64_t>(smallestCharge, last);
}

std::uint64_t ParallelDeflate::largestData(std::uint64_t size) {
    const std::uint64_t blocks = std::max<std::uint64_t>(1, (size + blockSize - 1) / blockSize);
    return size + blocks * (BlockDeflater::storedLength(blockSize) - blockSize);
}

const DeflateInput& ParallelDeflate::input(std::size_t index) const {
    std::lock_guard lock(state_->mutex);
    return state_->at(index).input;
}

}  // namespace Platform::ZipWriter
