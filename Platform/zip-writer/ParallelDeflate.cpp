#include "ParallelDeflate.h"

#include "Platform/FileDescriptor.h"

#include "BlockDeflater.h"
#include "ShrinkScreen.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <linux/openat2.h>
#include <mutex>
#include <new>
#include <atomic>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace Platform::ZipWriter {

namespace {

// What a file costs of the window at least, so that many empty files do
// not let the threads run arbitrarily far ahead.
constexpr std::size_t smallestCharge = 4096;

[[noreturn]] void fail(int error, const std::string& what, const std::string& path) {
    throw std::system_error(error, std::generic_category(), what + " “" + path + "”");
}

// Opens `relativePath` below the folder open at `folderFd` without following
// a symbolic link anywhere on the way: in one call where the kernel offers
// it, else one component at a time.
int openBeneath(int folderFd, const std::string& relativePath, int flags) {
    struct open_how how {};
    how.flags = static_cast<std::uint64_t>(flags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    long fd;
    do {
        fd = ::syscall(SYS_openat2, folderFd, relativePath.c_str(), &how, sizeof how);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);

    FileDescriptor folder;
    int at = folderFd;
    std::size_t start = 0;
    for (std::size_t slash; (slash = relativePath.find('/', start)) != std::string::npos; start = slash + 1) {
        const std::string component = relativePath.substr(start, slash - start);
        const int next = ::openat(at, component.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) return -1;
        folder.reset(next);
        at = next;
    }
    return ::openat(at, relativePath.c_str() + start, flags);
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

struct File {
    explicit File(DeflateInput in)
        : input(std::move(in)),
          blockCount(
              std::max<std::size_t>(1, (input.size + ParallelDeflate::blockSize - 1) / ParallelDeflate::blockSize)),
          readsLeft(blockCount),
          blocks(blockCount) {}

    std::size_t charge(std::size_t block) const {
        const std::uint64_t start = static_cast<std::uint64_t>(block) * ParallelDeflate::blockSize;
        return std::max<std::size_t>(smallestCharge, static_cast<std::size_t>(std::min<std::uint64_t>(
                                                         ParallelDeflate::blockSize, input.size - start)));
    }

    DeflateInput input;
    std::size_t blockCount;
    std::once_flag opening;
    FileDescriptor fd;
    std::atomic<std::size_t> readsLeft;
    // Under the state's lock:
    Form form = Form::deflated;  // a file of one block that did not shrink is stored
    std::exception_ptr error;
    std::vector<Block> blocks;
    // The writer's own:
    std::size_t taken = 0;  // blocks handed to the writer
    std::uint32_t crc = 0;
};

}  // namespace

struct ParallelDeflate::State {
    int folderFd;
    std::vector<std::unique_ptr<File>> files;
    std::mutex mutex;
    std::condition_variable work;   // threads waiting for room in the window
    std::condition_variable ready;  // the writer waiting for a block
    std::size_t nextFile = 0;       // the next block to hand to a thread
    std::size_t nextBlock = 0;
    std::size_t inFlight = 0;  // input handed out and not yet written
    bool stopping = false;
    std::vector<std::thread> threads;
    BufferPool pool;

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
                if (stopping || nextFile == files.size()) return;
                const std::size_t charge = files[nextFile]->charge(nextBlock);
                if (inFlight == 0 || inFlight + charge <= window) {
                    inFlight += charge;
                    break;
                }
                work.wait(lock);
            }
            file = files[nextFile].get();
            index = nextBlock;
            if (++nextBlock == file->blockCount) {
                ++nextFile;
                nextBlock = 0;
            }
            // Room for more: the next waiting thread takes it.
            if (inFlight < window && nextFile < files.size()) work.notify_one();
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
        file.blocks[index] = std::move(block);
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

ParallelDeflate::ParallelDeflate(int folderFd, std::vector<DeflateInput> files, std::size_t threads)
    : state_(std::make_unique<State>()) {
    state_->folderFd = folderFd;
    state_->files.reserve(files.size());
    for (DeflateInput& input : files) state_->files.push_back(std::make_unique<File>(std::move(input)));
    std::size_t blocks = 0;
    for (const auto& file : state_->files) blocks += file->blockCount;
    threads = std::max<std::size_t>(1, std::min(threads, blocks));
    try {
        for (std::size_t i = 0; i < threads; ++i)
            state_->threads.emplace_back([state = state_.get()] { state->run(); });
    } catch (const std::system_error&) {
        // Fewer threads than asked: the work goes on with those that started.
        if (state_->threads.empty() && !state_->files.empty()) throw;
    }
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
    File& file = *state.files[index];
    std::unique_lock lock(state.mutex);
    for (;;) {
        if (file.taken > 0) {
            // The writer is done with the block it took last.
            Block& done = file.blocks[file.taken - 1];
            if (done.ready) {
                state.pool.give(std::move(done.data));
                state.inFlight -= file.charge(file.taken - 1);
                done.ready = false;
                state.work.notify_one();
            }
        }
        if (file.taken == file.blockCount) return {};
        state.ready.wait(lock, [&] { return file.blocks[file.taken].ready || file.error || state.stopping; });
        if (file.error) std::rethrow_exception(file.error);
        if (state.stopping) throw std::system_error(ECANCELED, std::generic_category(), "The archive was abandoned");
        Block& block = file.blocks[file.taken];
        file.crc =
            file.taken == 0
                ? block.crc
                : static_cast<std::uint32_t>(crc32_combine(file.crc, block.crc, static_cast<z_off_t>(block.rawLength)));
        ++file.taken;
        if (block.length > 0) return {reinterpret_cast<const char*>(block.data.data()), block.length};
    }
}

DeflateOutcome ParallelDeflate::outcome(std::size_t index) const {
    std::lock_guard lock(state_->mutex);
    const File& file = *state_->files[index];
    return {file.crc, file.form == Form::stored};
}

const DeflateInput& ParallelDeflate::input(std::size_t index) const {
    return state_->files[index]->input;
}

}  // namespace Platform::ZipWriter
