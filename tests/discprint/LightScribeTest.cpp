/*
 * Exercises the LightScribe binding, its time and message helpers, the print job and the
 * diagnostic against a fake host library loaded at run time. The fake answers from one script
 * object; FakeLibrary fetches its address through dlsym and resets it. A print test builds a
 * PrintFixture, changes the script and the queued answers, then calls start() and runs the Qt
 * event loop in waitFor until copyFinished has added to ends. Results are then read from the
 * recorded feedback and from the script's counters. Script changes must come after the fixture is
 * built, since its constructor resets them.
 */
#include "discprint/CCDDiscPrinters.h"
#include "discprint/CCDLightScribeDiagnostic.h"
#include "discprint/CCDLightScribePrinting.h"
#include "discprint/LSLibrary.h"
#include "discprint/LSMessages.h"

#include "FakeLightScribeScript.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <deque>

namespace {

const QChar kEllipsis(0x2026);

// The progress window and questions, recorded; questions answered from a queue (default first).
struct RecordingFeedback : CCDDiscPrintFeedback
{
    QStringList statuses;
    QString button;
    bool buttonEnabled = false;
    bool shown = false;
    int closes = 0;
    int barMaximum = -1, barValue = -1;
    QList<Question> questions;
    std::deque<int> answers;
    QList<QUrl> opened;
    std::function<void()> onQuestion;

    void showWindow(const QString &) override { shown = true; }
    void closeWindow() override
    {
        shown = false;
        ++closes;
    }
    void setCaption(const QString &) override {}
    void setStatus(const QString &s) override { statuses << s; }
    void setBar(int maximum, int value, bool) override
    {
        barMaximum = maximum;
        barValue = value;
    }
    void setButton(const QString &t, bool enabled) override
    {
        button = t;
        buttonEnabled = enabled;
    }
    // Answers inside the call: the asking code goes on through answered() before ask returns, so
    // answers must be queued before the action that leads to the question.
    void ask(const Question &q, std::function<void(int)> answered) override
    {
        questions << q;
        // Runs before the queue is read, so the hook can still add the answer to this question.
        if (onQuestion)
            onQuestion();
        int a = Default;
        if (!answers.empty()) {
            a = answers.front();
            answers.pop_front();
        }
        answered(a);
    }
    void openUrl(const QUrl &url) override { opened << url; }
};

// Loads a host library and finds its script. script stays null when loading fails or the lookup
// finds nothing, so it must be checked before use.
struct FakeLibrary
{
    LSLibrary library;
    FakeLightScribeScript *script = nullptr;

    explicit FakeLibrary(const char *path = FAKE_LIGHTSCRIBE_LIBRARY)
    {
        if (!library.load(QString::fromLocal8Bit(path)))
            return;
        auto get = reinterpret_cast<FakeLightScribeScript *(*)()>(dlsym(library.dlHandle(), "fakeLightScribeScript"));
        script = get ? get() : nullptr;
        if (script) {
            // The script is a global of the library; without the reset, settings and counters of
            // an earlier test could carry over.
            script->reset();
            script->drives = {{"LS Drive A", "Maker", "Model A", 1}};
        }
    }
};

// Delivers this thread's events until the condition holds, so signals queued to it can arrive
// while the print runs. The condition is tested before the time limit, so one met during the last
// round still counts.
template <typename Pred>
bool waitFor(Pred pred, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

QImage label(int size = 64)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The order of the members matters: the printer uses the library and the feedback, so both are
// built before it and destroyed after it.
struct PrintFixture
{
    FakeLibrary fake;
    RecordingFeedback feedback;
    CCDLightScribePrinting printer{fake.library};
    QList<std::pair<int, bool>> ends;

    PrintFixture()
    {
        printer.setFeedback(&feedback);
        QObject::connect(&printer, &CCDDiscPrintJob::copyFinished,
                         [this](int copy, bool printed) { ends.append({copy, printed}); });
    }
    // Gives the job white labels keyed by copy number, counted from 1, so three copies have keys
    // 1, 2 and 3. Mode 1 and quality 2 are distinct, so swapped arguments would show when the
    // script is read back.
    void start(int copies = 1, bool withImages = true)
    {
        _lsPrintOptions options;
        options._labelMode = 1;
        options._quality = 2;
        options._copiesNumber = copies;
        QMap<int, QImage> images;
        if (withImages)
            for (int c = 1; c <= copies; ++c)
                images.insert(c, label());
        else
            images.insert(99, label()); // labels, but none for copy 1
        // The options go in first, because showWindow sets the print going.
        printer.setOption(options, images);
        printer.showWindow();
    }
    bool waitEnds(int n) { return waitFor([&] { return ends.size() >= n; }); }
};

} // namespace

TEST(LightScribeBinding, BindsEveryEntryPointAndListsDrives)
{
    FakeLibrary fake;
    ASSERT_TRUE(fake.library.isLoaded());
    ASSERT_NE(fake.script, nullptr);
    // Both drives are listed by name, but only the second validates with 1, and that is enough for
    // a device to be present.
    fake.script->drives = {{"Drive 1", "V", "P", 0}, {"Drive 2", "V", "P", 1}};
    EXPECT_EQ(fake.library.driveNames(), (QStringList{"Drive 1", "Drive 2"}));
    EXPECT_TRUE(fake.library.isLightScribeDevicePresent());
    // Drive 1 still answers 0, so no drive validates any more.
    fake.script->drives[1].validate = 4224;
    EXPECT_FALSE(fake.library.isLightScribeDevicePresent());
    // Every handle made for the look was destroyed again.
    EXPECT_EQ(fake.script->printersMade.load(), fake.script->printersDestroyed.load());

    // A failing count ends the scan; a missing manager is 559.
    fake.script->countResult = 550;
    EXPECT_TRUE(fake.library.driveNames().isEmpty());
    fake.script->countResult = 1;
    fake.script->createResult = 559;
    try {
        fake.library.CreatePrinter(0);
        ADD_FAILURE() << "no exception";
    } catch (const LightScribe::LSException &e) {
        EXPECT_EQ(e.code, 559);
    }
}

TEST(LightScribeBinding, RefusesALibraryLackingAnEntryPoint)
{
    // One missing entry point refuses the whole library. The object remains usable: it names what
    // was missing, lists no drives and reports no device.
    FakeLibrary partial(FAKE_LIGHTSCRIBE_PARTIAL_LIBRARY);
    EXPECT_FALSE(partial.library.isLoaded());
    EXPECT_EQ(partial.library.missingEntryPoints(), QStringList{"LS_DiscPrintSession_SetSavePrintFile"});
    EXPECT_TRUE(partial.library.driveNames().isEmpty());
    EXPECT_FALSE(partial.library.isLightScribeDevicePresent());

    LSLibrary none;
    EXPECT_FALSE(none.load(QStringLiteral("/nonexistent/liblightscribe.so.1")));
    EXPECT_FALSE(none.isLightScribeDevicePresent());
}

TEST(LightScribeProgress, RemainingTimeAndItsText)
{
    struct Case
    {
        int64_t current, total, estimate, elapsed, remaining;
        const char *text;
    };
    // The estimate and a projection from progress are weighted by the share done. In the first row
    // 10 of 100 in 30 s projects 300 s, the blend is 570 s and 30 s are gone: 540 s, 9 minutes.
    // Without an estimate the projection stands alone: 300 - 30 = 270 s, and 4.5 minutes are shown
    // as 5. In the last row 700 s have passed the estimate of 600, so 7000 - 700 = 6300 s. -1
    // means no forecast and gives an empty text.
    const Case cases[] = {
        {10, 100, 600, 30, 540, "9 minutes remaining"},  // 600 x 0.9 + 300 x 0.1 = 570
        {10, 100, 0, 30, 270, "5 minutes remaining"},    // projected 300
        {50, 100, 0, 50, 50, "Less than 1 minute remaining"},
        {0, 100, 0, 30, -1, ""},                         // nothing done, no estimate
        {0, 100, 600, 30, 570, "10 minutes remaining"},  // nothing done: the estimate
        {5, 0, 0, 30, -1, ""},                           // no total
        {10, 100, 600, 700, 6300, "105 minutes remaining"}, // estimate already passed: projected
    };
    const int64_t start = int64_t(1) << 33; // beyond 32-bit seconds
    for (const Case &c : cases) {
        ProgressCalculator p{c.current, c.total, c.estimate, start};
        EXPECT_EQ(p.getTimeRemaining(start + c.elapsed), c.remaining) << c.current << "/" << c.total;
        EXPECT_EQ(p.getFuzzyEstimate(start + c.elapsed), QString::fromLatin1(c.text));
    }
}

TEST(LightScribeMessages, CodesKindsAndTexts)
{
    EXPECT_EQ(LightScribe::getMessage(4114), "No LightScribe disc detected in the drive. Please insert a LightScribe disc "
                                             "with the label side down.");
    EXPECT_EQ(LightScribe::getMessage(537), "LightScribe labelling has been cancelled.");
    EXPECT_EQ(LightScribe::getMessage(12345), "An unknown error occurred.");
    for (int code : {517, 520, 521, 544, 556, 567, 571, 572, 573, 4114})
        EXPECT_TRUE(LightScribe::isMediaError(code)) << code;
    for (int code : {537, 555, 563, 4224})
        EXPECT_FALSE(LightScribe::isMediaError(code)) << code;
    // 556 and 567 are in the media list too, so the two tests overlap and code that asks both
    // depends on the order.
    for (int code : {555, 556, 558, 564, 567, 569})
        EXPECT_TRUE(LightScribe::isUpdateCode(code)) << code;
    EXPECT_FALSE(LightScribe::isUpdateCode(517));
}

TEST(LightScribePrinting, OneCopyPrintsAndWaitsForOk)
{
    PrintFixture f;
    ASSERT_NE(f.fake.script, nullptr);
    // 600 s estimated; 10 % done 30 s after the first moving report.
    int64_t now = 1000;
    // A clock under the test's control makes the remaining time independent of how fast the test
    // runs.
    f.printer.setClock([&now] { return now; });
    f.fake.script->estimate = 600;
    f.fake.script->prepareSteps = {{1, 4}, {4, 4}};
    f.fake.script->labelSteps = {{0, 100}, {1, 100}, {10, 100}};
    // The hook runs before the report with the same index, so the 30 s pass between {1, 100} and
    // {10, 100}. The clock started at {1, 100}, which gives 570 - 30 = 540 s, the 9 minutes
    // expected below.
    f.fake.script->beforeLabelStep = [&now](size_t step) {
        if (step == 2)
            now += 30;
    };
    f.start();
    ASSERT_TRUE(f.waitEnds(1));
    EXPECT_EQ(f.ends.first(), std::make_pair(1, true));
    EXPECT_TRUE(f.feedback.statuses.contains(QStringLiteral("Printing - 9 minutes remaining")));
    EXPECT_TRUE(f.feedback.statuses.contains(QStringLiteral("Preparing to print") + kEllipsis));
    EXPECT_TRUE(f.feedback.statuses.contains(QStringLiteral("Starting up drive") + kEllipsis));
    EXPECT_EQ(f.feedback.statuses.last(), "Label printed successfully.");
    EXPECT_EQ(f.feedback.barValue, 250);
    EXPECT_EQ(f.feedback.button, "OK");
    EXPECT_TRUE(f.feedback.shown);
    EXPECT_TRUE(f.printer.isProgressLaunching()); // until the user presses OK
    EXPECT_TRUE(f.feedback.questions.isEmpty());

    // The library got label mode, quality, draw options 4 and the 40-byte header of the label.
    f.printer.waitForPrintThread();
    EXPECT_EQ(f.fake.script->lastLabelMode, 1);
    EXPECT_EQ(f.fake.script->lastQuality, 2);
    EXPECT_EQ(f.fake.script->lastDrawOptions, 4);
    ASSERT_EQ(f.fake.script->lastHeader.size(), 40u);
    uint32_t field[10];
    // The header is read as ten 32-bit words; the fourth holds two 16-bit values, 1 in the low
    // half and 32 in the high half, which assumes little-endian order.
    std::memcpy(field, f.fake.script->lastHeader.data(), 40);
    EXPECT_EQ(field[0], 40u);
    EXPECT_EQ(field[1], 64u);
    EXPECT_EQ(field[2], 64u);
    EXPECT_EQ(field[3], 1u | (32u << 16)); // planes 1, 32 bits per pixel
    EXPECT_EQ(field[6], 2834u);
    EXPECT_EQ(f.fake.script->lastPixelsSize, 64u * 64u * 4u);
    EXPECT_EQ(f.fake.script->trayOpened.load(), 1);

    f.printer.abortPrinting(); // "OK"
    EXPECT_FALSE(f.printer.isProgressLaunching());
    EXPECT_FALSE(f.feedback.shown);
}

TEST(LightScribePrinting, NoDiscOffersTryAgainOrCancel)
{
    for (int answer : {CCDDiscPrintFeedback::Default, CCDDiscPrintFeedback::Alternate}) {
        PrintFixture f;
        ASSERT_NE(f.fake.script, nullptr);
        // A single bad result: the next look takes from an empty queue and finds a disc, so Try
        // Again succeeds.
        f.fake.script->mediaResults = {4114};
        f.feedback.answers = {answer};
        f.start();
        ASSERT_TRUE(f.waitEnds(1));
        ASSERT_EQ(f.feedback.questions.size(), 1);
        const auto &q = f.feedback.questions.first();
        EXPECT_EQ(q.title, "Printing Alert");
        EXPECT_EQ(q.text, LightScribe::getMessage(4114));
        EXPECT_EQ(q.defaultButton, QStringLiteral("Try Again") + kEllipsis);
        EXPECT_EQ(q.alternateButton, "Cancel");
        EXPECT_GE(f.fake.script->trayOpened.load(), 1);
        if (answer == CCDDiscPrintFeedback::Default) {
            // The tray closes again and the label is printed.
            EXPECT_EQ(f.ends.first(), std::make_pair(1, true));
            EXPECT_EQ(f.fake.script->printsDone.load(), 1);
        } else {
            // Cancel ends the print silently.
            EXPECT_EQ(f.ends.first(), std::make_pair(1, false));
            // prints counts calls to PrintDisc at their very start, so 0 shows that the library
            // was never asked to print.
            EXPECT_EQ(f.fake.script->prints.load(), 0);
            EXPECT_FALSE(f.feedback.statuses.contains("Label printed successfully."));
        }
    }
}

TEST(LightScribePrinting, UpdateCodeOffersUpdateAndOpensTheDownloadPage)
{
    PrintFixture f;
    ASSERT_NE(f.fake.script, nullptr);
    // 556 is both a media error and an update code; the update question takes precedence over Try
    // Again.
    f.fake.script->mediaResults = {556};
    f.start();
    ASSERT_TRUE(f.waitEnds(1));
    ASSERT_EQ(f.feedback.questions.size(), 1);
    EXPECT_EQ(f.feedback.questions.first().title, "LightScribe Error");
    EXPECT_EQ(f.feedback.questions.first().defaultButton, QStringLiteral("Update") + kEllipsis);
    EXPECT_EQ(f.ends.first(), std::make_pair(1, false));
    ASSERT_TRUE(waitFor([&] { return !f.feedback.opened.isEmpty(); }));
    EXPECT_EQ(f.feedback.opened.first(), QUrl(QLatin1String(CCDLightScribePrinting::kDownloadPage)));
}

TEST(LightScribePrinting, AbortEndsTheLabelWithCancelled)
{
    PrintFixture f;
    ASSERT_NE(f.fake.script, nullptr);
    // After its label steps the fake print asks about once a millisecond whether to abort, for up
    // to 5000 rounds, which leaves time to press the button.
    f.fake.script->waitForAbortMs = 5000;
    f.start();
    // The abort has to meet a print that is already inside the library, not one yet to begin.
    ASSERT_TRUE(waitFor([&] { return f.fake.script->prints.load() == 1; }));
    f.feedback.answers = {CCDDiscPrintFeedback::Default}; // "Yes"
    f.printer.abortPrinting();
    ASSERT_TRUE(f.waitEnds(1));
    EXPECT_EQ(f.ends.first(), std::make_pair(1, false));
    ASSERT_EQ(f.feedback.questions.size(), 1); // only "Abort Printing?": 537 shows nothing
    EXPECT_EQ(f.feedback.questions.first().text, "Abort Printing?");
    EXPECT_GE(f.fake.script->trayUnlocked.load(), 1);
    EXPECT_GE(f.fake.script->trayOpened.load(), 1);
    EXPECT_FALSE(f.feedback.shown);
    EXPECT_FALSE(f.printer.isProgressLaunching());
}

TEST(LightScribePrinting, QuitDuringAPrintWaitsForTheAbort)
{
    PrintFixture f;
    ASSERT_NE(f.fake.script, nullptr);
    f.fake.script->waitForAbortMs = 5000;
    QSignalSpy quit(&f.printer, &CCDDiscPrintJob::quitMayProceed);
    f.start();
    ASSERT_TRUE(waitFor([&] { return f.fake.script->prints.load() == 1; }));
    f.feedback.answers = {CCDDiscPrintFeedback::Alternate}; // "No": keep printing
    // The replies seen here: 0 keeps the program running, 2 lets it quit once quitMayProceed is
    // sent, 1 lets it quit at once.
    EXPECT_EQ(f.printer.terminateReply(), 0);
    EXPECT_EQ(f.printer.isAbortButton(), true);
    f.feedback.answers = {CCDDiscPrintFeedback::Default};
    EXPECT_EQ(f.printer.terminateReply(), 2);
    ASSERT_TRUE(f.waitEnds(1));
    EXPECT_EQ(quit.count(), 1);
    EXPECT_EQ(f.printer.terminateReply(), 1);
}

TEST(LightScribePrinting, ACopyWithoutALabelFailsWithAMessage)
{
    PrintFixture f;
    ASSERT_NE(f.fake.script, nullptr);
    // The map holds only key 99: it is not empty, but the lookup for copy 1 finds nothing.
    f.start(1, false);
    ASSERT_TRUE(f.waitEnds(1));
    EXPECT_EQ(f.ends.first(), std::make_pair(1, false));
    ASSERT_EQ(f.feedback.questions.size(), 1);
    EXPECT_EQ(f.feedback.questions.first().title, "Printing Alert");
    EXPECT_FALSE(f.feedback.statuses.contains("Label printed successfully."));
    EXPECT_EQ(f.fake.script->prints.load(), 0);
}

TEST(LightScribePrinting, ThreeCopiesAskForTheNextOne)
{
    PrintFixture f;
    ASSERT_NE(f.fake.script, nullptr);
    f.start(3);
    ASSERT_TRUE(f.waitEnds(3));
    EXPECT_EQ(f.ends, (QList<std::pair<int, bool>>{{1, true}, {2, true}, {3, true}}));
    // Questions come only between copies, so three copies give 3 - 1 = 2; the empty answer queue
    // takes the default, which goes on to the next copy.
    ASSERT_EQ(f.feedback.questions.size(), 2);
    EXPECT_TRUE(f.feedback.questions.first().text.startsWith("Your LightScribe disc has been burned successfully."));
    EXPECT_EQ(f.feedback.button, "OK");
    EXPECT_EQ(f.fake.script->printsDone.load(), 3);
}

TEST(LightScribePrinting, RetriesAreBounded)
{
    PrintFixture f;
    ASSERT_NE(f.fake.script, nullptr);
    // The tray never opens after a media error: no question, the loop would try for ever.
    f.fake.script->mediaResults = std::deque<int>(100, 4114);
    f.fake.script->openTrayResults = std::deque<int>(100, 4224);
    f.start();
    ASSERT_TRUE(f.waitEnds(1));
    EXPECT_EQ(f.ends.first(), std::make_pair(1, false));
    ASSERT_EQ(f.feedback.questions.size(), 1);
    EXPECT_EQ(f.feedback.questions.first().text, LightScribe::getMessage(4114));
    EXPECT_LE(f.fake.script->printersMade.load(), 40);
}

TEST(LightScribePrinting, OtherFailuresTellTheUserAndOpenTheTray)
{
    PrintFixture f;
    ASSERT_NE(f.fake.script, nullptr);
    f.fake.script->printResults = {542};
    f.start();
    ASSERT_TRUE(f.waitEnds(1));
    EXPECT_EQ(f.ends.first(), std::make_pair(1, false));
    ASSERT_EQ(f.feedback.questions.size(), 1);
    EXPECT_EQ(f.feedback.questions.first().text, "The LightScribe drive is currently in use.");
    EXPECT_TRUE(f.feedback.questions.first().alternateButton.isEmpty());
    EXPECT_GE(f.fake.script->trayOpened.load(), 1);
}

TEST(LightScribeDiagnostics, FillsTheFieldsOrShowsTheMessage)
{
    FakeLibrary fake;
    ASSERT_NE(fake.script, nullptr);
    // The fake copies two bytes into the media record; a negative value shows that they are read
    // as a signed 16-bit number.
    fake.script->mediaVersion = -2;
    CCDLightScribeDiagnostic diagnostic(fake.library);
    QSignalSpy done(&diagnostic, &CCDLightScribeDiagnostic::finished);
    diagnostic.startPrinting(); // no drive chosen: nothing
    EXPECT_FALSE(diagnostic.isRunning());
    diagnostic.detectingMedia(0);
    ASSERT_TRUE(waitFor([&] { return done.count() == 1; }));
    EXPECT_EQ(diagnostic.fields().drive, "LS Drive A");
    EXPECT_EQ(diagnostic.fields().manufacturer, "Maker");
    EXPECT_EQ(diagnostic.fields().model, "Model A");
    EXPECT_EQ(diagnostic.fields().mediaVersion, "-2");
    EXPECT_EQ(diagnostic.deviceIndex(), -1);

    fake.script->mediaResults = {4114};
    diagnostic.detectingMedia(0);
    ASSERT_TRUE(waitFor([&] { return done.count() == 2; }));
    EXPECT_EQ(diagnostic.fields().drive, "LS Drive A");
    EXPECT_EQ(diagnostic.fields().mediaVersion, LightScribe::getMessage(4114));
    // 1 over both runs: only the failed look opened the tray.
    EXPECT_EQ(fake.script->trayOpened.load(), 1);
}

TEST(DiscPrinters, ListsLightScribeDrivesFirstAndPrintsOnThem)
{
    LSLibrary &shared = LSLibrary::shared();
    ASSERT_TRUE(shared.load(QString::fromLocal8Bit(FAKE_LIGHTSCRIBE_LIBRARY)));
    auto *script = reinterpret_cast<FakeLightScribeScript *(*)()>(dlsym(shared.dlHandle(), "fakeLightScribeScript"))();
    script->reset();
    script->drives = {{"LS Drive A", "Maker", "Model A", 1}};
    const QList<CCDDiscDrive> drives = CCDDiscPrinters::drives();
    ASSERT_FALSE(drives.isEmpty());
    EXPECT_EQ(drives.first(), (CCDDiscDrive{CCDDiscDrive::LightScribe, 0, QStringLiteral("LS Drive A")}));

    CCDDiscPrintJob *job = CCDDiscPrinters::job(CCDDiscDrive::LightScribe);
    QList<bool> ends;
    QObject::connect(job, &CCDDiscPrintJob::copyFinished, [&ends](int, bool printed) { ends << printed; });
    CCDDiscPrintRequest request;
    request.drive = drives.first();
    request.labels = {label()};
    QString why;
    ASSERT_TRUE(CCDDiscPrinters::print(request, &why)) << why.toStdString();
    EXPECT_FALSE(CCDDiscPrinters::print(request, &why)); // one print at a time
    ASSERT_TRUE(waitFor([&] { return !ends.isEmpty(); }));
    EXPECT_TRUE(ends.first());
    EXPECT_EQ(script->printsDone.load(), 1);
    job->abortPrinting(); // "OK"
    EXPECT_FALSE(CCDDiscPrinters::isPrinting());
    // The lambda refers to the local ends, while job is not owned by this test, so the connection
    // must go before the function returns.
    QObject::disconnect(job, nullptr, nullptr, nullptr);
    shared.UnloadLightScribeLibrary();
}
