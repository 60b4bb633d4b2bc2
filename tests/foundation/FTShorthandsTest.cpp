/*
 * Exercises the helpers that wrap numbers in a QVariant, build lists without absent values, pick
 * the first present value and call a QObject's method by name. The second test drives a Receiver
 * whose methods append to one shared log, so it can check both what perform returns and which
 * methods really ran, in order.
 */
#include "foundation/FTShorthands.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class Receiver : public QObject
{
    Q_OBJECT
public:
    // Filled by the methods below; the test empties it before the calls that must reach nothing.
    QStringList calls;

    Q_INVOKABLE QString document()
    {
        calls << QStringLiteral("document");
        return QStringLiteral("doc");
    }
    Q_INVOKABLE void invalidateObject(int id) { calls << QStringLiteral("invalidate %1").arg(id); }
    Q_INVOKABLE bool setShowLayoutElements(bool show)
    {
        calls << QStringLiteral("show %1").arg(show);
        return true;
    }
    Q_INVOKABLE void pair(const QString &a, const QVariant &b) { calls << a + b.toString(); }
    Q_INVOKABLE QObject *self() { return this; }
    // Without Q_INVOKABLE moc leaves this method out of the meta-object, so a call by name cannot
    // find it.
    void notInvokable() { calls << QStringLiteral("hidden"); }
};

} // namespace

TEST(FTShorthands, NumbersListsAndFirstPresent)
{
    EXPECT_EQ(num(3).toInt(), 3);
    EXPECT_EQ(num(true).metaType().id(), QMetaType::Bool);
    EXPECT_EQ(num(2.5).toDouble(), 2.5);
    // This is 2^32, so passing through any 32-bit type would turn it into 0.
    EXPECT_EQ(num(4294967296LL).toLongLong(), 4294967296LL);
    EXPECT_EQ(num(7ul).toULongLong(), 7ull);

    QObject object;
    QObject *none = nullptr;
    // Six arguments give three entries: the invalid QVariant, the null pointer and the null string
    // are dropped, and the others keep their order.
    const QVariantList list = arr(QVariant(1), QVariant(), QStringLiteral("b"), none, &object, QString());
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(0).toInt(), 1);
    EXPECT_EQ(list.at(1).toString(), QStringLiteral("b"));
    EXPECT_EQ(list.at(2).value<QObject *>(), &object);
    EXPECT_TRUE(arr(QVariant(), QVariant()).isEmpty());

    EXPECT_EQ(logOr(QVariant(), QVariant(2), QVariant(3)).toInt(), 2);
    EXPECT_FALSE(logOr(QVariant(), QVariant(), QVariant()).isValid());
    EXPECT_EQ(logOr(QString(), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(logOr<QObject *>(none, none, &object), &object);
}

TEST(FTShorthands, PerformSendsOnlyWhatTheReceiverAnswers)
{
    Receiver r;
    EXPECT_EQ(perform(&r, "document").toString(), QStringLiteral("doc"));
    EXPECT_EQ(perform(&r, "self").value<QObject *>(), &r);
    EXPECT_FALSE(perform(&r, "invalidateObject", 5).isValid()); // one-argument form answers nothing
    // The name may carry its full signature. The method runs and logs "show 1", yet its true is
    // not passed on.
    EXPECT_FALSE(perform(&r, "setShowLayoutElements(bool)", true).isValid());
    perform(&r, "pair", QStringLiteral("a"), 7);
    EXPECT_EQ(r.calls,
        (QStringList { QStringLiteral("document"), QStringLiteral("invalidate 5"), QStringLiteral("show 1"),
            QStringLiteral("a7") }));

    r.calls.clear();
    EXPECT_FALSE(perform(&r, "invalidateObject").isValid()); // no zero-argument form
    EXPECT_FALSE(perform(&r, "notInvokable").isValid()); // not a method Qt can call
    EXPECT_FALSE(perform(&r, "missing", 1).isValid());
    EXPECT_FALSE(perform(&r, "invalidateObject", QStringLiteral("x")).isValid()); // cannot convert
    EXPECT_FALSE(perform(nullptr, "document").isValid());
    EXPECT_TRUE(r.calls.isEmpty());
}

#include "FTShorthandsTest.moc"
