#pragma once

// QTest's QTRY_VERIFY and QTRY_COMPARE, as GoogleTest assertions. QTest's own report a failure
// to QTest's log and return from the test, which GoogleTest then counts as passed: a condition
// that never came true went unnoticed. These wait the same way (the event loop runs while they
// wait) and fail the test, with the expression, when the time is up.
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#define LUMORA_QTRY_WAIT(condition, timeoutMs)                                                   \
    do {                                                                                         \
        QElapsedTimer lumoraQTryTimer;                                                           \
        lumoraQTryTimer.start();                                                                 \
        while (!(condition) && lumoraQTryTimer.elapsed() < (timeoutMs))                          \
            QTest::qWait(10);                                                                    \
    } while (false)

#undef QTRY_VERIFY_WITH_TIMEOUT
#define QTRY_VERIFY_WITH_TIMEOUT(expr, timeoutMs)                                                \
    do {                                                                                         \
        LUMORA_QTRY_WAIT(expr, timeoutMs);                                                       \
        ASSERT_TRUE(expr) << "still false after " << (timeoutMs) << " ms";                       \
    } while (false)

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 5000)

#undef QTRY_COMPARE_WITH_TIMEOUT
#define QTRY_COMPARE_WITH_TIMEOUT(actual, expected, timeoutMs)                                   \
    do {                                                                                         \
        LUMORA_QTRY_WAIT((actual) == (expected), timeoutMs);                                     \
        ASSERT_EQ(actual, expected) << "after " << (timeoutMs) << " ms";                         \
    } while (false)

#undef QTRY_COMPARE
#define QTRY_COMPARE(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, 5000)
