// Libraries opened on first use: what the loader answers for a library or a function that is
// not there, and that property lists then fail with a clear error instead of crashing.
#include "platform/PropertyList.h"
#include "platform/RuntimeLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using CosFunction = double (*)(double);

TEST(RuntimeLibrary, ResolvesTheFunctionsOfAnInstalledLibrary)
{
    CosFunction cosine = nullptr;
    // symbol() ties the name to the caller's own variable and constructing the library fills it,
    // so the pointer has to be declared first.
    const RuntimeLibrary library("libm.so.6", {RuntimeLibrary::symbol("cos", cosine)});
    ASSERT_TRUE(library.isAvailable()) << library.error().toStdString();
    EXPECT_TRUE(library.error().isEmpty());
    ASSERT_NE(cosine, nullptr);
    // Calling through the pointer shows that it reaches a working function of the expected
    // signature; a non-null check alone would not.
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
}

TEST(RuntimeLibrary, AMissingLibraryOrFunctionIsNotAvailableAndSaysWhy)
{
    struct Case
    {
        const char *soname;
        const char *function;
        const char *says;
    };
    // The first case fails on the library itself, the second on one function in a library that
    // does load.
    for (const Case &c : {Case{"liblumora-not-installed.so.0", "cos", "liblumora-not-installed.so.0 cannot be loaded"},
                          Case{"libm.so.6", "lumora_no_such_function", "libm.so.6 lacks the function lumora_no_such_function"}}) {
        CosFunction cosine = nullptr;
        CosFunction present = nullptr;
        // The function that exists is listed before the missing one, so in the second case a
        // loader that stored each address as it found it would leave `present` set.
        const RuntimeLibrary library(c.soname, {RuntimeLibrary::symbol("cos", present), RuntimeLibrary::symbol(c.function, cosine)});
        EXPECT_FALSE(library.isAvailable()) << c.soname;
        EXPECT_TRUE(library.error().startsWith(QLatin1String(c.says))) << library.error().toStdString();
        // All or none: no half-filled table.
        EXPECT_EQ(cosine, nullptr);
        EXPECT_EQ(present, nullptr);
    }
}

TEST(RuntimeLibrary, PropertyListsFailWithAClearErrorWithoutLibplist)
{
    const QVariant tree = QVariantMap{{QStringLiteral("key"), QStringLiteral("value")}};
    QByteArray xml;
    // The XML is produced while the library can still be used, so the read inside the block gets
    // valid input and can fail only for want of the library.
    ASSERT_TRUE(PropertyList::write(tree, PropertyList::Format::Xml, &xml));
    {
        // The library counts as missing for the lifetime of this object; the read after the block
        // relies on its destruction.
        const RuntimeLibrary::ScopedUnavailable missing("libplist-2.0.so.3");
        for (const PropertyList::Format format : {PropertyList::Format::Xml, PropertyList::Format::Binary}) {
            QByteArray out;
            QString error;
            EXPECT_FALSE(PropertyList::write(tree, format, &out, &error));
            EXPECT_TRUE(out.isEmpty());
            EXPECT_TRUE(error.startsWith(QLatin1String("Property lists cannot be read or written: libplist-2.0.so.3")))
                << error.toStdString();
        }
        const PropertyList::ReadResult read = PropertyList::read(xml);
        EXPECT_FALSE(read.ok);
        EXPECT_FALSE(read.value.isValid());
        EXPECT_TRUE(read.error.contains(QLatin1String("libplist-2.0.so.3"))) << read.error.toStdString();
    }
    // Back once the library is there again.
    const PropertyList::ReadResult again = PropertyList::read(xml);
    // An earlier failure must not stick: the same bytes that were refused inside the block now
    // give back the original tree.
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_EQ(again.value, tree);
}

} // namespace
