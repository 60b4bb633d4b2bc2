#include "platform/FreshMemory.h"
#include "platform/PopulatedImage.h"

#include <QImage>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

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
