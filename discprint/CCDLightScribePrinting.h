#pragma once

#include "discprint/CCDDiscPrintFeedback.h"
#include "discprint/CCDDiscPrintJob.h"
#include "discprint/CCDDiscPrinterBase.h"
#include "discprint/CCDDiscPrintQuestions.h"
#include "discprint/LSMessages.h"

#include <QImage>
#include <QMap>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class LSLibrary;

// One LightScribe print: five signed 32-bit fields in this order.
struct _lsPrintOptions
{
    int32_t _driveIndex = 0;        // index in the host library's drive enumeration
    int32_t _labelMode = 0;         // 0 full label, 1 title, 2 content
    int32_t _quality = 0;           // the library's print quality
    int32_t _optimizationLevel = 0; // media optimisation level
    int32_t _copiesNumber = 1;
};

// Burns rendered labels onto LightScribe discs, one disc per copy, and shows the print's
// progress window. The work with the drive runs on one print thread per copy through the host
// library, which reports through five callbacks; window changes and questions go to the main
// thread as queued calls while the print thread waits for each answer.
class CCDLightScribePrinting : public CCDDiscPrinterBase
{
    Q_OBJECT
public:
    // Where the LightScribe software updates are offered.
    static const char *const kDownloadPage;

    // The process's one controller, over the shared host library (main thread); made on first
    // use unless `create` is no. It goes with the application object.
    static CCDLightScribePrinting *sharedLightScribeController(bool create = true);

    explicit CCDLightScribePrinting(LSLibrary &library, QObject *parent = nullptr);
    ~CCDLightScribePrinting() override;

    // The window and questions; none: the silent feedback.
    void setFeedback(CCDDiscPrintFeedback *feedback);
    // Seconds since the epoch (tests set their own clock).
    void setClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }

    // Ignored while a print runs. `images` maps copy numbers from 1 to 300-dpi labels.
    void setOption(const _lsPrintOptions &options, const QMap<int, QImage> &images);
    // Shows the window and starts the first copy when none runs and labels are set.
    void showWindow();

    void setCancelPrinting(bool cancel) { m_abort.store(cancel); }
    int currentCopy() const { return m_currentCopy.load(); }
    bool isAbortButton() const { return m_isAbortButton; }

    // The quit check of the base: 1 quit now, 0 do not quit, 2 quit later.
    int isLightScribeActivated() { return terminateReply(); }
    // The window's button: "Abort" asks "Abort Printing?"; "OK" closes the finished print.
    void abortPrinting() override;

    // The bar's value for a progress report: current / total of `maximum`, 0 without a total.
    static int barValue(int64_t current, int64_t total, int maximum);

    // The 40-byte bitmap header the library is handed, and the pixels that follow it.
    static QByteArray bitmapHeader(const QImage &label);

    // Waits until the current print thread has ended (tests and shutdown).
    void waitForPrintThread();

private:
    friend struct LSCallbackBridge;

    void startPrinting();
    void thread(int copy, QImage label);
    void printOnce(const QImage &label, const QByteArray &header);
    void errorHandler(int code);
    void finishPrinting(bool printed);
    void reset();

    // Print-thread side.
    void detectingMedia();
    void preparePrinterWithCurrent(int64_t current, int64_t total);
    void printProgressWithCurrent(int64_t current, int64_t total);
    int cancelPrinting();
    int askAndWait(const CCDDiscPrintFeedback::Question &question) { return m_questions.askFromWorker(question); }
    void post(std::function<void()> call);
    void showStatus(const QString &status);
    void showBar(int maximum, int value, bool animating);
    void reopenTray(bool unlockFirst);

    // Main-thread side.
    int askHere(const CCDDiscPrintFeedback::Question &question) { return m_questions.askHere(question); }

    LSLibrary &m_library;
    CCDDiscPrintFeedback *m_feedback = nullptr;
    CCDSilentDiscPrintFeedback m_silent;
    std::function<int64_t()> m_clock;

    _lsPrintOptions m_printOptions;
    QMap<int, QImage> m_imageDictionaryBMP;
    std::atomic<bool> m_shouldTryPrint{true};
    std::atomic<int> m_currentCopy{0};
    bool m_isAbortButton = true;
    int m_attempts = 0;

    // Fields of the print thread and the library's callbacks.
    int64_t m_lastProgress = -1;
    bool m_progressInitialized = false;
    std::atomic<int64_t> m_timeEstimate{0};
    ProgressCalculator m_progressCalc;

    // bExecuteThread: no while one of this controller's questions is on screen.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_executeThread = true;
    bool m_shutdown = false;
    CCDDiscPrintQuestions m_questions;
    std::thread m_thread;
};
