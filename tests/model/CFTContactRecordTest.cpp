/*
 * Tests guarded property access on CFTContactRecord and the copying of a record by way of its
 * vCard text. FailingRecord overrides the two raw hooks so that one property throws, and the first
 * test reaches those hooks through the public accessors. The second test fills a record, copies it
 * and compares the two property by property.
 */
#include "model/CFTContactRecord.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A store that fails for one property, as a framework might.
class FailingRecord : public CFTContactRecord
{
public:
    // Throwing for a single name leaves the other properties working, so one record can show both
    // outcomes.
    QVariant rawValue(const QString &property) const override
    {
        if (property == QLatin1String("Broken"))
            throw std::runtime_error("store failure");
        return CFTContactRecord::rawValue(property);
    }
    bool rawSetValue(const QVariant &value, const QString &property) override
    {
        if (property == QLatin1String("Broken"))
            throw std::runtime_error("store failure");
        return CFTContactRecord::rawSetValue(value, property);
    }
};

} // namespace

TEST(CFTContactRecord, GuardedAccess)
{
    FailingRecord record;
    EXPECT_TRUE(record.setValueForProperty(QStringLiteral("Ann"), QStringLiteral("First")));
    EXPECT_EQ(record.valueForProperty(QStringLiteral("First")).toString(), QStringLiteral("Ann"));
    // The exception must stop inside the accessors: a failed read gives an invalid QVariant, a
    // failed write gives false.
    EXPECT_FALSE(record.valueForProperty(QStringLiteral("Broken")).isValid());
    EXPECT_FALSE(record.setValueForProperty(QStringLiteral("x"), QStringLiteral("Broken")));
}

TEST(CFTContactRecord, CopyThroughVCard)
{
    CFTContactRecord person;
    // A semicolon separates the parts of a vCard name, so without escaping this value would come
    // back split.
    person.setValueForProperty(QStringLiteral("Ann; \"Jr\""), QStringLiteral("First"));
    person.setValueForProperty(QStringLiteral("Lee"), QStringLiteral("Last"));
    person.setValueForProperty(QStringList{QStringLiteral("a@example.org"), QStringLiteral("b@example.org")},
                               QStringLiteral("Email"));
    person.setValueForProperty(QStringLiteral("Line 1\nLine 2"), QStringLiteral("Note"));
    person.setValueForProperty(QStringLiteral("Sales"), QStringLiteral("ABDepartment"));
    person.setValueForProperty(QStringLiteral("blue"), QStringLiteral("Custom3"));

    // The first result goes unchecked because another test in the same process may have registered
    // the types already.
    CFTContactRecord::registerOurTypes();
    EXPECT_FALSE(CFTContactRecord::registerOurTypes()); // once per process
    EXPECT_TRUE(CFTContactRecord::properties().contains(QStringLiteral("Custom9")));
    EXPECT_TRUE(CFTContactRecord::properties().contains(QStringLiteral("ABDepartment")));

    const auto copy = person.copy();
    ASSERT_TRUE(copy);
    for (const char *name : {"First", "Last", "Email", "Note", "ABDepartment", "Custom3"})
        EXPECT_EQ(copy->valueForProperty(QString::fromLatin1(name)), person.valueForProperty(QString::fromLatin1(name)))
            << name;

    // A card that cannot be read back gives no record.
    EXPECT_FALSE(CFTContactRecord::fromVCardRepresentation("BEGIN:VCARD\r\nN:Lee;Ann;;;\r\n"));
    EXPECT_FALSE(CFTContactRecord::fromVCardRepresentation(QByteArray()));
    EXPECT_TRUE(stringForPersonCategory(copy.get(), 1, 5, true, nullptr).isNull());
}
