#include "ParallelDeflate.h"

#include "Platform/FileDescriptor.h"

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

constexpr std::size_t dictionarySize = 32 * 1024;
// The deflate level of zip's default, and of the archiver before.
constexpr int level = 6;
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

// Full-size buffers (a block with its dictionary, or a block's deflated
// form) are kept for the next blocks, so that the threads do not fault in
// fresh memory for each one; small ones come from the allocator.
class BufferPool {
public:
    static constexpr std::size_t fullSize = ParallelDeflate::blockSize + dictionarySize;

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

// One zlib raw deflater, reused for every block a thread compresses.
class Deflater {
public:
    Deflater() {
        std::memset(&stream_, 0, sizeof stream_);
        if (deflateInit2(&stream_, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
    }
    ~Deflater() { deflateEnd(&stream_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Deflates `input` into `out`, as a continuation of `dictionary` (the
    // bytes before it), finishing the stream when `last` and else ending on
    // a byte boundary.
    // Returns the length of the deflated form.
    std::size_t deflate(const unsigned char* dictionary, std::size_t dictionaryLength, const unsigned char* input,
                        std::size_t length, bool last, BufferPool& pool, Buffer& out) {
        deflateReset(&stream_);
        if (dictionaryLength > 0) deflateSetDictionary(&stream_, dictionary, static_cast<uInt>(dictionaryLength));
        out = pool.take(deflateBound(&stream_, length) + 64);
        stream_.next_in = const_cast<unsigned char*>(input);
        stream_.avail_in = static_cast<uInt>(length);
        std::size_t produced = 0;
        for (;;) {
            stream_.next_out = out.data() + produced;
            stream_.avail_out = static_cast<uInt>(out.capacity - produced);
            const int result = ::deflate(&stream_, last ? Z_FINISH : Z_SYNC_FLUSH);
            produced = out.capacity - stream_.avail_out;
            if (result == Z_STREAM_ERROR) throw std::bad_alloc();
            if (last ? result == Z_STREAM_END : (stream_.avail_in == 0 && stream_.avail_out > 0)) break;
            // More than the bound: never expected, but handled.
            Buffer larger = pool.take(out.capacity * 2);
            std::memcpy(larger.data(), out.data(), produced);
            pool.give(std::move(out));
            out = std::move(larger);
        }
        return produced;
    }

private:
    z_stream stream_;
};

enum class Method { undecided, deflate, store };

struct Block {
    Buffer data;
    std::size_t offset = 0;  // where the archive data starts in `data`
    std::size_t length = 0;  // and how long it is
    std::uint32_t crc = 0;
    std::size_t rawLength = 0;
    bool ready = false;
    // A sample block keeps its deflated form beside its bytes until the
    // file's method is decided.
    Buffer deflated;
    std::size_t deflatedLength = 0;
};

// The blocks whose deflated size decides a file's method: the first, the
// last and three spread between them (all of a file of five or fewer).
std::vector<std::size_t> sampleBlocks(std::size_t count) {
    std::vector<std::size_t> samples;
    for (std::size_t quarter = 0; quarter < 4; ++quarter) samples.push_back(count * quarter / 4);
    samples.push_back(count - 1);
    std::sort(samples.begin(), samples.end());
    samples.erase(std::unique(samples.begin(), samples.end()), samples.end());
    return samples;
}

struct File {
    explicit File(DeflateInput in)
        : input(std::move(in)),
          blockCount(
              std::max<std::size_t>(1, (input.size + ParallelDeflate::blockSize - 1) / ParallelDeflate::blockSize)),
          readsLeft(blockCount),
          sample(blockCount, false),
          blocks(blockCount) {
        // The samples are handed out first, so that the method is decided
        // while the other blocks are read.
        const std::vector<std::size_t> samples = sampleBlocks(blockCount);
        for (std::size_t index : samples) sample[index] = true;
        order = samples;
        for (std::size_t index = 0; index < blockCount; ++index) {
            if (!sample[index]) order.push_back(index);
        }
        samplesLeft = samples.size();
    }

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
    std::vector<bool> sample;        // whether a block is one of the samples
    std::vector<std::size_t> order;  // the blocks in the order handed out
    // Under the state's lock:
    Method method = Method::undecided;
    std::exception_ptr error;
    std::vector<Block> blocks;
    std::size_t samplesLeft;
    std::uint64_t sampledRaw = 0;
    std::uint64_t sampledDeflated = 0;
    // The writer's own:
    std::size_t taken = 0;  // blocks handed to the writer
    std::uint32_t crc = 0;
};

}  // namespace

struct ParallelDeflate::State {
    int folderFd;
    std::vector<std::unique_ptr<File>> files;
    std::mutex mutex;
    std::condition_variable work;     // threads waiting for room in the window
    std::condition_variable decided;  // threads waiting for a file's method
    std::condition_variable ready;    // the writer waiting for a block
    std::size_t nextFile = 0;         // the next block to hand to a thread
    std::size_t nextBlock = 0;
    std::size_t inFlight = 0;  // input handed out and not yet written
    bool stopping = false;
    std::vector<std::thread> threads;
    BufferPool pool;

    void run();
    void compress(File& file, std::size_t index, Deflater& deflater);
    void open(File& file);
    void failed(File& file, std::exception_ptr error);
    void publish(File& file, std::size_t index, Block block);
    void decide(File& file);
};

void ParallelDeflate::State::run() {
    Deflater deflater;
    for (;;) {
        File* file;
        std::size_t index;
        {
            std::unique_lock lock(mutex);
            for (;;) {
                if (stopping || nextFile == files.size()) return;
                const std::size_t charge = files[nextFile]->charge(files[nextFile]->order[nextBlock]);
                if (inFlight == 0 || inFlight + charge <= window) {
                    inFlight += charge;
                    break;
                }
                work.wait(lock);
            }
            file = files[nextFile].get();
            index = file->order[nextBlock];
            if (++nextBlock == file->blockCount) {
                ++nextFile;
                nextBlock = 0;
            }
            // Room for more: the next waiting thread takes it.
            if (inFlight < window && nextFile < files.size()) work.notify_one();
        }
        try {
            compress(*file, index, deflater);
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
    decided.notify_all();
    ready.notify_one();
}

void ParallelDeflate::State::publish(File& file, std::size_t index, Block block) {
    {
        std::lock_guard lock(mutex);
        block.ready = true;
        file.blocks[index] = std::move(block);
    }
    ready.notify_one();
}

void ParallelDeflate::State::compress(File& file, std::size_t index, Deflater& deflater) {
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
    const bool last = index + 1 == file.blockCount;
    const std::size_t dictionary =
        index == 0 ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(dictionarySize, start));

    // The block with the bytes before it that serve as its dictionary.
    Block block;
    const std::size_t wanted = dictionary + length;
    block.data = pool.take(wanted);
    std::size_t got = 0;
    while (got < wanted) {
        const ssize_t n =
            ::pread(file.fd.get(), block.data.data() + got, wanted - got, static_cast<off_t>(start - dictionary + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(errno, "Couldn't read", file.input.displayPath);
        if (n == 0) fail(EIO, "The file changed while it was read:", file.input.displayPath);
        got += static_cast<std::size_t>(n);
    }
    if (file.readsLeft.fetch_sub(1) == 1) file.fd.reset();
    const unsigned char* raw = block.data.data() + dictionary;
    block.rawLength = length;
    block.crc = static_cast<std::uint32_t>(crc32(0, raw, static_cast<uInt>(length)));

    if (file.sample[index]) {
        // Deflated whatever comes of it; the last sample decides for all.
        block.deflatedLength = deflater.deflate(block.data.data(), dictionary, raw, length, last, pool, block.deflated);
        std::lock_guard lock(mutex);
        file.sampledRaw += length;
        file.sampledDeflated += block.deflatedLength;
        file.blocks[index] = std::move(block);
        if (--file.samplesLeft == 0) decide(file);
        return;
    }

    {
        std::unique_lock lock(mutex);
        decided.wait(lock, [&] { return file.method != Method::undecided || file.error || stopping; });
        if (file.method == Method::undecided) return;
    }
    if (file.method == Method::deflate) {
        Buffer deflated;
        const std::size_t deflatedLength =
            deflater.deflate(block.data.data(), dictionary, raw, length, last, pool, deflated);
        pool.give(std::move(block.data));
        block.data = std::move(deflated);
        block.offset = 0;
        block.length = deflatedLength;
    } else {
        block.offset = dictionary;
        block.length = length;
    }
    publish(file, index, std::move(block));
}

// Under the lock, once every sample is in: deflate when the samples shrink
// together (a file of one block: when it shrinks), and each sample keeps the
// form that goes into the archive.
void ParallelDeflate::State::decide(File& file) {
    file.method = file.sampledRaw > 0 && file.sampledDeflated < file.sampledRaw ? Method::deflate : Method::store;
    for (std::size_t index = 0; index < file.blockCount; ++index) {
        if (!file.sample[index]) continue;
        Block& block = file.blocks[index];
        if (file.method == Method::deflate) {
            pool.give(std::move(block.data));
            block.data = std::move(block.deflated);
            block.offset = 0;
            block.length = block.deflatedLength;
        } else {
            pool.give(std::move(block.deflated));
            block.offset = block.data.capacity > 0 && index > 0
                               ? static_cast<std::size_t>(std::min<std::uint64_t>(
                                     dictionarySize, static_cast<std::uint64_t>(index) * blockSize))
                               : 0;
            block.length = block.rawLength;
        }
        block.ready = true;
    }
    decided.notify_all();
    ready.notify_one();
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
    state_->decided.notify_all();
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
        if (block.length > 0) return {reinterpret_cast<const char*>(block.data.data() + block.offset), block.length};
    }
}

DeflateOutcome ParallelDeflate::outcome(std::size_t index) const {
    std::lock_guard lock(state_->mutex);
    const File& file = *state_->files[index];
    return {file.crc, file.method == Method::store};
}

}  // namespace Platform::ZipWriter
