/*
 * Exercises the windows of disc printing through the widgets, signals and settings they expose,
 * without a user or a real drive. The progress window is answered by clicking its message box, the
 * diagnostics window is fed by a fake LightScribe library loaded at run time, and the tip is
 * followed through the setting that decides whether it appears again.
 */
#include "discprint/CCDLightScribeDiagnostic.h"
#include "discprint/LSLibrary.h"
#include "discprint/ui/CCDDiscPrintProgressWindow.h"
#include "discprint/ui/CCDLightScribeDiagnosticController.h"
#include "discprint/ui/CCDPrintingAlertController.h"

#include "FakeLightScribeScript.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <dlfcn.h>

TEST(DiscPrintWindows, ProgressWindowAsksWithTheQuestionsButtons)
{
    CCDDiscPrintProgressWindow window;
    window.showWindow(QStringLiteral("Print Progress"));
    window.setStatus(QStringLiteral("Printing - 9 minutes remaining"));
    EXPECT_EQ(window.statusText(), "Printing - 9 minutes remaining");
    int answer = -1;
    window.ask({QStringLiteral("Printing Alert"), QStringLiteral("No disc"), QStringLiteral("Try Again\u2026"),
                QStringLiteral("Cancel"), false},
               [&answer](int a) { answer = a; });
    QMessageBox *box = window.findChild<QMessageBox *>(QStringLiteral("discPrintQuestion"));
    ASSERT_NE(box, nullptr);
    QPushButton *again = nullptr, *cancel = nullptr;
    for (QAbstractButton *b : box->buttons()) {
        if (b->text() == QStringLiteral("Try Again\u2026"))
            again = qobject_cast<QPushButton *>(b);
        if (b->text() == "Cancel")
            cancel = qobject_cast<QPushButton *>(b);
    }
    ASSERT_NE(again, nullptr);
    ASSERT_NE(cancel, nullptr);
    // The callback must have run by the time `click()` returns, since `answer` is read without
    // turning the event loop.
    cancel->click();
    EXPECT_EQ(answer, CCDDiscPrintFeedback::Alternate);
}

TEST(DiscPrintWindows, DiagnosticsWindowFillsDriveAndMedia)
{
    LSLibrary library;
    ASSERT_TRUE(library.load(QString::fromLocal8Bit(FAKE_LIGHTSCRIBE_LIBRARY)));
    // The script lives inside the loaded fake library, so it is looked up through that library's
    // own handle; the exported function returns a pointer to it. It is filled in before the window
    // exists, so that the detection finds the drive and the media version.
    auto *script = reinterpret_cast<FakeLightScribeScript *(*)()>(dlsym(library.dlHandle(), "fakeLightScribeScript"))();
    script->reset();
    script->drives = {{"LS Drive A", "Maker", "Model A", 1}};
    script->mediaVersion = 7;
    CCDLightScribeDiagnosticController window(library);
    EXPECT_EQ(window.captionOf(0), "Drive:");
    EXPECT_EQ(window.captionOf(3), "Media:");
    // Listening starts before the detection does, so the signal cannot be missed. OK is expected
    // to be disabled until it arrives.
    QSignalSpy done(window.diagnostic(), &CCDLightScribeDiagnostic::finished);
    window.detectingMedia(0);
    EXPECT_FALSE(window.okButton()->isEnabled());
    ASSERT_TRUE(done.wait(5000));
    EXPECT_TRUE(window.okButton()->isEnabled());
    EXPECT_EQ(window.valueOf(0), "LS Drive A");
    EXPECT_EQ(window.valueOf(1), "Maker");
    EXPECT_EQ(window.valueOf(2), "Model A");
    EXPECT_EQ(window.valueOf(3), "7");
}

TEST(DiscPrintWindows, TrayTipShowsUntilTurnedOff)
{
    // Settings outlive a window, so the key is removed to imitate a first run. A missing key would
    // read as false, which means that the true expected below must have been stored by the time
    // the tip is constructed.
    QSettings().remove(QLatin1String(CCDPrintingAlertController::kShowKey));
    {
        CCDPrintingAlertController tip;
        EXPECT_TRUE(QSettings().value(QLatin1String(CCDPrintingAlertController::kShowKey)).toBool());
        EXPECT_TRUE(tip.showDialogAtStartupCheck());
        EXPECT_FALSE(tip.checkBox()->isChecked());
        EXPECT_EQ(tip.checkBox()->text(), "Don't show next time");
        EXPECT_TRUE(tip.textField()->text().contains("For successful printing on CD/DVD:"));
        tip.checkBox()->setChecked(true);
    }
    // Read after the first tip has been destroyed, so the test holds whether the choice is stored
    // on the tick or on destruction. The second tip must then find it and not run.
    EXPECT_FALSE(QSettings().value(QLatin1String(CCDPrintingAlertController::kShowKey)).toBool());
    CCDPrintingAlertController next;
    EXPECT_FALSE(next.showDialogAtStartupCheck());
    EXPECT_FALSE(next.runIfWanted());
}
