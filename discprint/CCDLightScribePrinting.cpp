/*
 * Burns LightScribe labels one copy at a time, each on its own print thread, with retries after
 * media errors. The library calls back on that thread, and the callbacks post status and progress
 * to the main thread. m_executeThread is a gate under m_mutex: while it is false, cancelPrinting
 * and the retry loop wait, which holds the burn while the user is asked about aborting. m_abort
 * carries the decision to stop. Each copy ends in finishPrinting on the main thread, which offers
 * the next copy or leaves the window waiting for "OK".
 */
#include "discprint/CCDLightScribePrinting.h"

#include "discprint/LSLibrary.h"
#include "foundation/FTBundle.h"
#include "platform/ProgramEnd.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>

#include <algorithm>
#include <cstring>

namespace {

QString vosk(const char *text)
{
    return FTLocalizedString(text, "vosk");
}

QString withEllipsis(const char *text)
{
    return vosk(text) + QChar(0x2026);
}

// Attempts of one copy, the user's "Try Again" included, before the print gives up.
constexpr int kMaxAttempts = 10;
constexpr int kLabelBarMaximum = 250;

// These helpers store numbers in the machine's own byte order. The bitmap header is little-endian,
// so they rely on a little-endian machine.
void putU16(QByteArray &b, int at, uint16_t v)
{
    std::memcpy(b.data() + at, &v, 2);
}

void putU32(QByteArray &b, int at, uint32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}

} // namespace

// The five callbacks the host library calls on the print thread.
struct LSCallbackBridge
{
    // The context is the controller that printOnce passes to setProgressCallbacks. It must live
    // until the print thread ends, which its destructor ensures by joining.
    static CCDLightScribePrinting *self(void *context) { return static_cast<CCDLightScribePrinting *>(context); }
    static int abortLabel(void *context) { return self(context)->cancelPrinting(); }
    static void reportPrepareProgress(void *context, int64_t current, int64_t total)
    {
        self(context)->preparePrinterWithCurrent(current, total);
    }
    static void reportLabelProgress(void *context, int64_t current, int64_t total)
    {
        self(context)->printProgressWithCurrent(current, total);
    }
    static void reportFinished(void *, int) {}
    static int reportLabelTimeEstimate(void *context, int64_t seconds)
    {
        // Kept for printProgressWithCurrent, which builds its time calculator from it later.
        self(context)->m_timeEstimate.store(seconds);
        return self(context)->cancelPrinting();
    }
};

// Scales progress to the bar and stays within 0 to maximum, even when current exceeds total. For
// example, 30 of 120 with maximum 250 gives 62.5, cut to 62. An unknown total (0 or less) gives 0.
int CCDLightScribePrinting::barValue(int64_t current, int64_t total, int maximum)
{
    if (total <= 0 || maximum <= 0)
        return 0;
    const double f = std::clamp(double(current) / double(total), 0.0, 1.0);
    return int(f * maximum);
}

const char *const CCDLightScribePrinting::kDownloadPage = "https://www.lightscribe.com/downloadSection/";

namespace {
QPointer<CCDLightScribePrinting> &sharedController()
{
    static QPointer<CCDLightScribePrinting> shared;
    return shared;
}

// The controller's print thread ends before the application object goes.
void releaseSharedController()
{
    // The QPointer turns null when the controller is destroyed elsewhere, and deleting null does
    // nothing.
    delete sharedController().data();
}
} // namespace

// Returns null when no controller exists and create is false, so callers that only look must check
// the result.
CCDLightScribePrinting *CCDLightScribePrinting::sharedLightScribeController(bool create)
{
    QPointer<CCDLightScribePrinting> &shared = sharedController();
    if (!shared && create) {
        shared = new CCDLightScribePrinting(LSLibrary::shared());
        if (QCoreApplication::instance())
            ProgramEnd::atApplicationEnd(releaseSharedController);
    }
    return shared;
}

CCDLightScribePrinting::CCDLightScribePrinting(LSLibrary &library, QObject *parent)
    : CCDDiscPrinterBase(parent)
    , m_library(library)
    , m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
    , m_questions(this, [this] { return m_feedback ? m_feedback : &m_silent; })
{
    // The start time counts from the program's start until a label reports progress.
    m_progressCalc.startTime = m_clock();
}

// The print thread may be waiting at the gate or in a question. The gate is opened, m_abort is set
// before the wake-up so that a waiting callback returns 1, and the questions are shut down; only
// then can the join return.
CCDLightScribePrinting::~CCDLightScribePrinting()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_shutdown = true;
        m_executeThread = true;
    }
    m_abort.store(true);
    m_changed.notify_all();
    m_questions.shutdown();
    if (m_thread.joinable())
        m_thread.join();
}

void CCDLightScribePrinting::setFeedback(CCDDiscPrintFeedback *feedback)
{
    m_feedback = feedback;
}

// Ignored during a print, because the print thread reads m_printOptions without a lock. The copy
// number goes back to 0, so the next start prints copy 1; the images are keyed by copy number,
// counted from 1.
void CCDLightScribePrinting::setOption(const _lsPrintOptions &options, const QMap<int, QImage> &images)
{
    if (m_isProgressLaunching.load())
        return;
    m_printOptions = options;
    m_currentCopy.store(0);
    m_imageDictionaryBMP = images;
}

void CCDLightScribePrinting::showWindow()
{
    CCDDiscPrintFeedback *fb = m_feedback ? m_feedback : &m_silent;
    fb->showWindow(vosk("Print Progress"));
    if (!m_isProgressLaunching.load() && !m_imageDictionaryBMP.isEmpty())
        startPrinting();
}

// Leaves m_currentCopy alone, so a following startPrinting goes on with the next copy.
void CCDLightScribePrinting::reset()
{
    m_isProgressLaunching.store(false);
    m_abort.store(false);
    m_lastProgress = -1;
    m_timeEstimate.store(0);
    m_progressInitialized = false;
}

void CCDLightScribePrinting::startPrinting()
{
    if (m_thread.joinable())
        m_thread.join(); // the previous copy's thread has posted its end and is leaving
    const int copy = m_currentCopy.fetch_add(1) + 1;
    m_isProgressLaunching.store(true);
    m_abort.store(false);
    m_lastProgress = -1;
    m_timeEstimate.store(0);
    m_progressInitialized = false;
    m_attempts = 0;
    m_isAbortButton = true;

    CCDDiscPrintFeedback *fb = m_feedback ? m_feedback : &m_silent;
    // The button stays disabled until printOnce has got past the check of the medium.
    fb->setButton(vosk("Abort"), false);
    fb->showWindow(vosk("Print Progress"));
    fb->setCaption(vosk("Status") + QLatin1Char(':'));
    const QString status = withEllipsis("Detecting Media");
    fb->setStatus(status);
    emit statusChanged(status);
    fb->setBar(0, 0, true);
    emit progressChanged(0, 0);

    // The label is fetched here on the main thread and handed over by value. A copy number without
    // an entry gives a null image, which thread() reports as a failure.
    m_thread = std::thread([this, copy, label = m_imageDictionaryBMP.value(copy)] { thread(copy, label); });
}

void CCDLightScribePrinting::post(std::function<void()> call)
{
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void CCDLightScribePrinting::showStatus(const QString &status)
{
    post([this, status] {
        (m_feedback ? m_feedback : &m_silent)->setStatus(status);
        emit statusChanged(status);
    });
}

void CCDLightScribePrinting::showBar(int maximum, int value, bool animating)
{
    post([this, maximum, value, animating] {
        (m_feedback ? m_feedback : &m_silent)->setBar(maximum, value, animating);
        emit progressChanged(value, maximum);
    });
}

// Runs one copy. The loop repeats printOnce until it succeeds or errorHandler clears
// m_shouldTryPrint, with kMaxAttempts as the upper bound. Failures set m_abort, which is how the
// end of the function tells a printed copy from a failed one.
void CCDLightScribePrinting::thread(int copy, QImage label)
{
    showBar(0, 0, true);
    const bool lastCopy = copy >= m_printOptions._copiesNumber;
    if (label.isNull() || label.constBits() == nullptr) {
        // Nothing to burn for this copy: it fails with a message, never as printed.
        m_abort.store(true);
        askAndWait({vosk("Printing Alert"),
                    vosk("The label of this copy could not be made, so the disc was not labelled."),
                    vosk("OK"), QString(), true});
        Q_UNUSED(lastCopy);
        post([this] { finishPrinting(false); });
        return;
    }
    // Only 8, 24 and 32 bits per pixel are passed on; a 1-bit or 16-bit image, for instance,
    // becomes 32-bit. The header is made after this step, so its depth matches the pixels.
    if (label.depth() != 32 && label.depth() != 24 && label.depth() != 8)
        label = label.convertToFormat(QImage::Format_RGB32);
    const QByteArray header = bitmapHeader(label);
    m_shouldTryPrint.store(true);
    int lastCode = 0;
    while (m_shouldTryPrint.load()) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_executeThread || m_shutdown; });
            if (m_shutdown)
                break;
        }
        // Ten failed attempts must lie behind this point, so lastCode holds the code of the latest
        // one.
        if (m_attempts >= kMaxAttempts) {
            m_abort.store(true);
            askAndWait({vosk("Printing Alert"), LightScribe::getMessage(lastCode), vosk("OK"), QString(), true});
            break;
        }
        ++m_attempts;
        try {
            printOnce(label, header);
        } catch (const LightScribe::LSException &e) {
            lastCode = e.code;
            errorHandler(e.code);
        }
    }
    const bool printed = !m_abort.load();
    post([this, printed] { finishPrinting(printed); });
}

// Makes one attempt with a fresh drive object. Errors of the library leave as LSException and are
// dealt with in thread().
void CCDLightScribePrinting::printOnce(const QImage &label, const QByteArray &header)
{
    std::unique_ptr<LSDiscPrinter> drive = m_library.CreatePrinter(m_printOptions._driveIndex);
    drive->closeTray();
    detectingMedia();
    // The record itself is not used here. If this call throws, the attempt ends before the Abort
    // button is enabled and before a session is opened.
    drive->currentMedia(m_printOptions._optimizationLevel);
    post([this] { (m_feedback ? m_feedback : &m_silent)->setButton(vosk("Abort"), true); });
    // Declared after the drive, so the session is destroyed before the drive on each way out,
    // exceptions included.
    std::unique_ptr<LSPrintSession> session = drive->openPrintSession();
    const LS_PrintCallbacks callbacks{&LSCallbackBridge::abortLabel, &LSCallbackBridge::reportPrepareProgress,
                                      &LSCallbackBridge::reportLabelProgress, &LSCallbackBridge::reportFinished,
                                      &LSCallbackBridge::reportLabelTimeEstimate};
    session->setProgressCallbacks(callbacks, this);
    // bytesPerLine includes the padding of each row: 101 pixels of 24 bits take 303 bytes, padded
    // to 304. Width times depth alone would come out too small.
    const qsizetype bytes = label.bytesPerLine() * qsizetype(label.height());
    session->printDisc(0, m_printOptions._labelMode, 4, m_printOptions._quality, m_printOptions._optimizationLevel,
                       header.constData(), uint32_t(header.size()), label.constBits(), uint32_t(bytes));
    // Cleared only after printDisc has returned. If it throws, the flag is still set and
    // errorHandler decides whether to try again.
    m_shouldTryPrint.store(false);
    drive->openTray();
}

void CCDLightScribePrinting::reopenTray(bool unlockFirst)
{
    std::unique_ptr<LSDiscPrinter> drive = m_library.CreatePrinter(m_printOptions._driveIndex);
    if (unlockFirst)
        drive->unlockTray();
    drive->openTray();
}

// Runs on the print thread and settles what follows a failure: another attempt, or the end of the
// copy with m_shouldTryPrint cleared and m_abort set. Cancellation ends without a message, media
// errors can be retried, and other errors are shown and end the copy.
void CCDLightScribePrinting::errorHandler(int code)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_executeThread = false;
    }
    struct Resume
    {
        CCDLightScribePrinting *self;
        // Reopens the gate on each return path. thread() waits at that gate on this same thread,
        // so a path that left it closed would leave the loop waiting. The lock above must be
        // released first, since the destructor takes the same mutex.
        ~Resume()
        {
            {
                std::lock_guard<std::mutex> lock(self->m_mutex);
                self->m_executeThread = true;
            }
            self->m_changed.notify_all();
        }
    } resume{this};

    const bool update = LightScribe::isUpdateCode(code);
    if (code == LightScribe::kCancelled) {
        m_shouldTryPrint.store(false);
        m_abort.store(true);
        try {
            // An eject that fails here is ignored: the copy is already marked as aborted.
            reopenTray(true);
        } catch (const LightScribe::LSException &) {
        }
        return;
    }
    if (LightScribe::isMediaError(code)) {
        std::unique_ptr<LSDiscPrinter> drive;
        try {
            drive = m_library.CreatePrinter(m_printOptions._driveIndex);
            drive->unlockTray();
            // The disc is ejected before the question, so that the user can change it and then
            // choose "Try Again". The drive object is kept to close the tray afterwards.
            drive->openTray();
        } catch (const LightScribe::LSException &) {
            return; // the loop tries again, a bounded number of times
        }
        const int answer = askAndWait({update ? vosk("LightScribe Error") : vosk("Printing Alert"),
                                       LightScribe::getMessage(code),
                                       update ? withEllipsis("Update") : withEllipsis("Try Again"), vosk("Cancel"),
                                       false});
        bool retry = false;
        if (answer == CCDDiscPrintFeedback::Default) {
            // For an update code the default button opens the download page instead of retrying,
            // so the copy ends with either answer.
            if (update)
                post([this] { (m_feedback ? m_feedback : &m_silent)->openUrl(QUrl(QLatin1String(kDownloadPage))); });
            else
                retry = true;
        }
        if (retry) {
            m_shouldTryPrint.store(true);
            try {
                // A failure to close the tray is ignored, as printOnce closes it again at the
                // start of the next attempt.
                drive->closeTray();
            } catch (const LightScribe::LSException &) {
            }
        } else {
            m_shouldTryPrint.store(false);
            m_abort.store(true);
        }
        return;
    }
    try {
        reopenTray(true);
    } catch (const LightScribe::LSException &) {
    }
    if (update) {
        const int answer = askAndWait({vosk("LightScribe Error"), LightScribe::getMessage(code),
                                       withEllipsis("Update"), vosk("Cancel"), false});
        if (answer == CCDDiscPrintFeedback::Default)
            post([this] { (m_feedback ? m_feedback : &m_silent)->openUrl(QUrl(QLatin1String(kDownloadPage))); });
    } else {
        askAndWait({vosk("Printing Alert"), LightScribe::getMessage(code), vosk("OK"), QString(), true});
    }
    m_shouldTryPrint.store(false);
    m_abort.store(true);
}

void CCDLightScribePrinting::detectingMedia()
{
    showStatus(withEllipsis("Detecting Media"));
}

// Preparation has a bar of its own from 0 to 100: 30 of 120 shows 25. When it is complete the bar
// turns to its busy form until the label itself reports progress.
void CCDLightScribePrinting::preparePrinterWithCurrent(int64_t current, int64_t total)
{
    if (current == total) {
        showStatus(withEllipsis("Starting up drive"));
        showBar(0, 0, true);
    } else {
        showStatus(withEllipsis("Preparing to print"));
        showBar(100, barValue(current, total, 100), false);
    }
}

void CCDLightScribePrinting::printProgressWithCurrent(int64_t current, int64_t total)
{
    // The first report only stores its value, and repeats of that value are dropped, so the
    // display changes only once the label has moved on.
    if (m_lastProgress == -1 || m_lastProgress == current) {
        m_lastProgress = current;
        return;
    }
    showBar(kLabelBarMaximum, barValue(current, total, kLabelBarMaximum), false);
    const int64_t now = m_clock();
    if (!m_progressInitialized) {
        // Set up at the first report that passes the check above, so the time spent on preparation
        // is not counted as printing time.
        m_progressCalc = ProgressCalculator{current, total, m_timeEstimate.load(), now};
        m_progressInitialized = true;
    }
    m_progressCalc.current = current;
    const QString fuzzy = m_progressCalc.getFuzzyEstimate(now);
    showStatus(fuzzy.isEmpty() ? withEllipsis("Printing") : vosk("Printing - ") + fuzzy);
}

// Called by the library through the bridge, and holds the burn as long as the gate is closed.
// m_abort is read after the wait, so a "Yes" given meanwhile is returned at once as 1.
int CCDLightScribePrinting::cancelPrinting()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_executeThread || m_shutdown; });
    return m_abort.load() ? 1 : 0;
}

void CCDLightScribePrinting::finishPrinting(bool printed)
{
    CCDDiscPrintFeedback *fb = m_feedback ? m_feedback : &m_silent;
    const int copy = m_currentCopy.load();
    // A quit waiting for this print goes ahead only once the print counts as ended: the quit
    // closes the window, which must not see a burn to abort any more.
    if (m_appShouldTer.exchange(false)) {
        // Worked out before reset(), which clears m_abort and with it the sign that the copy was
        // stopped.
        const bool burned = printed && !m_abort.load();
        reset();
        m_isAbortButton = true;
        fb->closeWindow();
        emit copyFinished(copy, burned);
        emit quitMayProceed();
        return;
    }
    // m_abort is tested again because the user may have stopped the print after the thread posted
    // its result.
    if (m_abort.load() || !printed) {
        reset();
        m_isAbortButton = true;
        fb->closeWindow();
        emit copyFinished(copy, false);
        return;
    }
    const QString done = vosk("Label printed successfully.");
    fb->setStatus(done);
    emit statusChanged(done);
    fb->setBar(kLabelBarMaximum, kLabelBarMaximum, false);
    emit progressChanged(kLabelBarMaximum, kLabelBarMaximum);
    emit copyFinished(copy, true);
    // With three copies, the question comes after copies 1 and 2; copy 3 goes on to the "OK"
    // button below.
    if (m_printOptions._copiesNumber >= 2 && m_printOptions._copiesNumber > copy) {
        const int answer = askHere(
            {vosk("Printing Alert"),
             vosk("Your LightScribe disc has been burned successfully.\nWould you like to make another copy?"),
             vosk("Yes"), vosk("No"), true});
        // Must come before startPrinting, which sets the running state anew.
        reset();
        m_isAbortButton = true;
        if (answer == CCDDiscPrintFeedback::Default)
            startPrinting();
        else
            fb->closeWindow();
        return;
    }
    // The print still counts as running until "OK" is pressed, so showWindow does not start
    // another one meanwhile. The press arrives in abortPrinting, which then resets the state and
    // closes the window.
    m_isAbortButton = false;
    fb->setButton(vosk("OK"), true);
}

// Handles the button both as "OK" and as "Abort". For an abort the gate is closed first, so the
// print thread stops at its next callback while the question is open.
void CCDLightScribePrinting::abortPrinting()
{
    CCDDiscPrintFeedback *fb = m_feedback ? m_feedback : &m_silent;
    if (!m_isAbortButton) {
        reset();
        m_isAbortButton = true;
        fb->closeWindow();
        return;
    }
    if (m_abort.load())
        return; // stopping already: nothing to ask
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_executeThread = false;
    }
    const int answer = askHere({vosk("Printing Alert"), vosk("Abort Printing?"), vosk("Yes"), vosk("No"), false});
    // Stored before the gate opens; otherwise a waiting callback could return 0 and the burn would
    // run on.
    if (answer == CCDDiscPrintFeedback::Default)
        m_abort.store(true);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_executeThread = true;
    }
    m_changed.notify_all();
    m_isAbortButton = true;
}

// Waits for the thread only. The finishPrinting it posted still needs the event loop, so the print
// may count as running when this returns.
void CCDLightScribePrinting::waitForPrintThread()
{
    if (m_thread.joinable())
        m_thread.join();
}

// Builds the 40-byte Windows BITMAPINFOHEADER for the pixels as they lie in the image. The array
// starts out zeroed and each field is written at its fixed offset.
QByteArray CCDLightScribePrinting::bitmapHeader(const QImage &label)
{
    QByteArray h(40, '\0');
    putU32(h, 0, 40);
    putU32(h, 4, uint32_t(label.width()));
    putU32(h, 8, uint32_t(label.height()));
    putU16(h, 12, 1);
    putU16(h, 14, uint16_t(label.depth()));
    // Zero means uncompressed pixels, and for these the image size in the next field may be left
    // at 0.
    putU32(h, 16, 0);
    putU32(h, 20, 0);
    putU32(h, 24, 2834);
    putU32(h, 28, 2834);
    putU32(h, 32, 0);
    putU32(h, 36, 0);
    return h;
}
