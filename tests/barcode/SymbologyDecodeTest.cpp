#include "BarcodeTestSupport.h"

#include "barcode/Barcode_Code128.h"

#include <gtest/gtest.h>

using namespace barcodetest;

TEST(Smoke, Code128Decodes)
{
    FrameOwner owner;
    Barcode_Code128 code(&owner);
    const QImage image = renderSymbol(code, 4, 0);
    const auto found = decodeZbar(image);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].data, QByteArray("Code 128"));
}
