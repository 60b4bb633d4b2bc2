/*
 * Checks which field a variant's type selects for its text, and that copies stand on their own.
 * None gives an empty text, Integers the first number, and Object the held value, a date being
 * written in the system's long format.
 */
#include "foundation/CDDVariant.h"

#include "common/TestSupport.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

TEST(CDDVariant, Constructors)
{
    // Taken first, so the time a default variant stores in its object cannot be earlier.
    const QDateTime before = QDateTime::currentDateTime();
    const CDDVariant v;
    EXPECT_EQ(v.type, CDDVariant::None);
    EXPECT_EQ(v.GetStringValue(), QString());
    EXPECT_GE(v.object.toDateTime(), before);
    EXPECT_FALSE(v.showPlaceholders);
    EXPECT_TRUE(v.string1.isNull());

    const CDDVariant n(7);
    EXPECT_EQ(n.type, CDDVariant::Integers);
    EXPECT_EQ(n.value1, 7);
    EXPECT_EQ(n.value2, 0);
    EXPECT_FALSE(n.object.isValid());
    EXPECT_EQ(n.GetStringValue(), QStringLiteral("7"));

    const QDateTime when(QDate(2024, 3, 5), QTime(14, 30));
    // Braces are needed: with parentheses this line would declare a function.
    const CDDVariant d { QVariant(when) };
    EXPECT_EQ(d.type, CDDVariant::Object);
    EXPECT_EQ(d.GetStringValue(), QLocale::system().toString(when, QLocale::LongFormat));
}

TEST(CDDVariant, ValuesAndCopies)
{
    CDDVariant v;
    v.SetIntValues(3, 12);
    EXPECT_EQ(v.type, CDDVariant::Integers);
    EXPECT_EQ(v.GetStringValue(), QStringLiteral("3"));
    v.SetIntValues(-4, 5, 6);
    EXPECT_EQ(v.value3, 6);
    EXPECT_EQ(v.GetStringValue(), QStringLiteral("-4"));

    // On the heap so that it can be destroyed before the copies are read; a copy that still leaned
    // on the source would show below.
    auto *source = new CDDVariant;
    source->SetStringValue1(CDDString("Ann Author"));
    source->SetStringValue2(CDDString("Summer Mix"));
    source->showPlaceholders = true;
    const QDateTime date = source->object.toDateTime();
    CDDVariant copy(*source);
    CDDVariant assigned;
    assigned = *source;
    EXPECT_EQ(copy, *source);
    delete source;
    for (const CDDVariant *c : { &copy, &assigned }) {
        EXPECT_EQ(c->string1, QStringLiteral("Ann Author"));
        EXPECT_EQ(c->string2, QStringLiteral("Summer Mix"));
        EXPECT_EQ(c->object.toDateTime(), date);
        EXPECT_TRUE(c->showPlaceholders);
    }
}
