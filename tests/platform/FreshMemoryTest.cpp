#include "platform/AddressSanitizer.h"
#include "platform/FreshMemory.h"
#include "platform/PopulatedImage.h"

#include <QImage>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The whole pages within a block, and how many of them are resident.
struct Residence
{
    std::size_t pages = 0;
    std::size_t resident = 0;
};

[[maybe_unused]] Residence residenceOf(const void *block, std::size_t bytes)
{
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (uintptr_t(block) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(block) + bytes) & ~(page - 1);
    Residence residence;
    if (end <= first)
        return residence;
    std::vector<unsigned char> there((end - first) / page);
    EXPECT_EQ(mincore(reinterpret_cast<void *>(first), end - first, there.data()), 0);
    residence.pages = there.size();
    for (unsigned char p : there)
        residence.resident += p & 1;
    return residence;
}

} // namespace

// Populated rasters are ordinary ones, of the size and format asked for, small ones as well as
// large ones; invalid sizes and formats give a null image, as QImage's constructor does.
TEST(PopulatedImage, IsTheRasterAskedFor)
{
    struct Case
    {
        QSize size;
        QImage::Format format;
        bool valid;
    };
    const std::vector<Case> cases{
        {{16, 16}, QImage::Format_RGB32, true},                  // below the populated size
        {{640, 480}, QImage::Format_ARGB32_Premultiplied, true},
        {{333, 77}, QImage::Format_Grayscale8, true},            // rows padded, end within a page
        {{0, 10}, QImage::Format_RGB32, false},
        {{-1, -1}, QImage::Format_RGB32, false},
        {{10, 10}, QImage::Format_Invalid, false},
    };
    for (const Case &c : cases) {
        QImage image = populatedImage(c.size, c.format);
        EXPECT_EQ(image.isNull(), !c.valid) << c.size.width() << "x" << c.size.height();
        if (!c.valid)
            continue;
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(image.format(), c.format);
        image.fill(Qt::white);
        EXPECT_EQ(image.pixelColor(c.size.width() - 1, c.size.height() - 1), QColor(Qt::white));
    }
}

// A fresh block about to be written has its whole pages faulted in by one call, its bytes
// untouched; a block under 64 KB or a null one is left alone, and one whose pages are there
// already is taken as it is.
TEST(PopulatedImage, PopulatedMemoryIsThereAndUnchanged)
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const auto residentPages = [page](void *block, std::size_t bytes) {
        std::vector<unsigned char> there(bytes / page);
        EXPECT_EQ(mincore(block, bytes, there.data()), 0);
        std::size_t count = 0;
        for (unsigned char p : there)
            count += p & 1;
        return count;
    };
    const auto fresh = [](std::size_t bytes) {
        void *block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(block, MAP_FAILED);
        return block;
    };
#ifdef MADV_POPULATE_WRITE
    void *probe = fresh(page);
    const bool supported = madvise(probe, page, MADV_POPULATE_WRITE) == 0;
    munmap(probe, page);
    if (!supported)
        GTEST_SKIP() << "this kernel does not populate memory on advice";
#else
    GTEST_SKIP() << "built without MADV_POPULATE_WRITE";
#endif
    const std::size_t large = 256 * page, small = 4 * page;
    void *block = fresh(large);
    ASSERT_EQ(residentPages(block, large), 0u);
    // From a byte into the first page: that page is left out, the others are there.
    populateMemory(static_cast<char *>(block) + 1, large - 1);
    EXPECT_EQ(residentPages(block, large), 255u);
    EXPECT_EQ(static_cast<unsigned char *>(block)[large - 1], 0);
    static_cast<unsigned char *>(block)[1] = 7;
    populateMemory(block, large); // there already
    EXPECT_EQ(static_cast<unsigned char *>(block)[1], 7);
    munmap(block, large);

    void *little = fresh(small);
    populateMemory(little, small);
    EXPECT_EQ(residentPages(little, small), 0u);
    munmap(little, small);
    populateMemory(nullptr, large);
}

// Once the heap is prepared, memory still comes and goes as before: large blocks (now taken from
// the heap) hold what is written into them.
TEST(FreshMemory, AllocationsWorkOnAPreparedHeap)
{
    FreshMemory::prepareHeap(std::size_t(4) << 20);
    for (int round = 0; round < 3; ++round) {
        std::vector<void *> blocks;
        for (std::size_t size : {std::size_t(1) << 20, std::size_t(300) << 10, std::size_t(40) << 20, std::size_t(64)}) {
            void *block = std::malloc(size);
            ASSERT_NE(block, nullptr);
            std::memset(block, 0x5a, size);
            EXPECT_EQ(static_cast<unsigned char *>(block)[size - 1], 0x5a);
            blocks.push_back(block);
        }
        for (void *block : blocks)
            std::free(block);
    }
}

// On a worker thread the thread's own heap is prepared: what the thread allocates next is there
// already (its pages resident before anything is written into them), and holds what is written.
TEST(FreshMemory, AWorkersHeapIsThereBeforeItIsWritten)
{
#if defined(LUMORA_ADDRESS_SANITIZER) || !defined(MADV_POPULATE_WRITE)
    GTEST_SKIP() << "no heap to prepare in this build";
#else
    Residence residence;
    bool holds = false;
    std::thread worker([&] {
        FreshMemory::prepareHeap(std::size_t(1) << 20);
        const std::size_t bytes = std::size_t(512) << 10;
        auto *block = static_cast<unsigned char *>(std::malloc(bytes));
        ASSERT_NE(block, nullptr);
        residence = residenceOf(block, bytes);
        std::memset(block, 0x3c, bytes);
        holds = block[0] == 0x3c && block[bytes - 1] == 0x3c;
        std::free(block);
    });
    worker.join();
    EXPECT_GT(residence.pages, 0u);
    EXPECT_EQ(residence.resident, residence.pages);
    EXPECT_TRUE(holds);
#endif
}

// A heap prepared beside: the first part is there when the call returns, the rest once the
// thread it started is through; what the caller allocates from either part is there before it is
// written and holds what is written.
TEST(FreshMemory, AHeapPreparedBesideIsThereOnceItsThreadIsThrough)
{
#if defined(LUMORA_ADDRESS_SANITIZER) || !defined(MADV_POPULATE_WRITE)
    GTEST_SKIP() << "no heap to prepare in this build";
#else
    Residence first, all;
    bool holds = false;
    std::thread worker([&] {
        // At least 6 MB of the 8 are faulted in (the end goes back to a huge page's edge).
        std::thread rest = FreshMemory::prepareHeapBeside(std::size_t(8) << 20, std::size_t(256) << 10);
        const std::size_t small = std::size_t(200) << 10, large = std::size_t(4) << 20;
        auto *block = static_cast<unsigned char *>(std::malloc(small));
        ASSERT_NE(block, nullptr);
        first = residenceOf(block, small);
        ASSERT_TRUE(rest.joinable());
        rest.join();
        auto *more = static_cast<unsigned char *>(std::malloc(large));
        ASSERT_NE(more, nullptr);
        all = residenceOf(more, large);
        std::memset(block, 0x3c, small);
        std::memset(more, 0x3d, large);
        holds = block[small - 1] == 0x3c && more[0] == 0x3d && more[large - 1] == 0x3d;
        std::free(more);
        std::free(block);
    });
    worker.join();
    EXPECT_GT(first.pages, 0u);
    EXPECT_EQ(first.resident, first.pages);
    EXPECT_GT(all.pages, 0u);
    EXPECT_EQ(all.resident, all.pages);
    EXPECT_TRUE(holds);
    // Nothing to prepare: no thread.
    EXPECT_FALSE(FreshMemory::prepareHeapBeside(0, 0).joinable());
#endif
}

// The two halves on two threads: the end of one thread's heap is reserved there and faulted in
// from another, and what the first thread allocates next is there before it writes into it,
// holds what it writes, and keeps what it wrote while the other thread goes over it again.
TEST(FreshMemory, AHeapEndReservedHereIsFaultedInFromAnotherThread)
{
#if defined(LUMORA_ADDRESS_SANITIZER) || !defined(MADV_POPULATE_WRITE)
    GTEST_SKIP() << "no heap to prepare in this build";
#else
    Residence residence;
    bool holds = false;
    std::thread owner([&] {
        const FreshMemory::HeapEnd end = FreshMemory::reserveHeap(std::size_t(1) << 20);
        ASSERT_LT(end.begin, end.end);
        // A thread may be given a heap that an earlier thread used: its free end is given back to
        // the system first, so that only the populating can bring its pages back.
        ASSERT_EQ(madvise(reinterpret_cast<void *>(end.begin), end.end - end.begin, MADV_DONTNEED), 0);
        ASSERT_EQ(residenceOf(reinterpret_cast<void *>(end.begin), end.end - end.begin).resident, 0u);
        std::thread(FreshMemory::populate, end).join();
        const std::size_t bytes = std::size_t(256) << 10;
        auto *block = static_cast<unsigned char *>(std::malloc(bytes));
        ASSERT_NE(block, nullptr);
        ASSERT_GE(uintptr_t(block), end.begin - sysconf(_SC_PAGESIZE));
        ASSERT_LE(uintptr_t(block) + bytes, end.end + sysconf(_SC_PAGESIZE));
        residence = residenceOf(block, bytes);
        std::memset(block, 0x3c, bytes);
        std::thread(FreshMemory::populate, end).join();
        holds = block[0] == 0x3c && block[bytes - 1] == 0x3c;
        std::free(block);
    });
    owner.join();
    EXPECT_GT(residence.pages, 0u);
    EXPECT_EQ(residence.resident, residence.pages);
    EXPECT_TRUE(holds);
    // Nothing reserved, nothing done.
    FreshMemory::populate(FreshMemory::HeapEnd());
    EXPECT_EQ(FreshMemory::reserveHeap(0).begin, FreshMemory::reserveHeap(0).end);
#endif
}
