#pragma once

#include "discprint/CCDDiscPrintFeedback.h"
#include "discprint/CCDDiscPrintJob.h"
#include "discprint/CCDDiscPrinterBase.h"
#include "discprint/CCDDiscPrintQuestions.h"
#include "discprint/CCDLabelFlashPrinting.h"
#include "discprint/LSMessages.h"

#include <QImage>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CCDLabelFlashIODriver;
class CLlsp;

// Prints one Labelflash label and shows its progress window. Once the spiral's geometry is
// computed three threads run side by side: the image reader builds 2448-byte sectors from the
// label, the de-interleaver rewrites each sector with the drive's byte interleave, and the
// transfer sends groups of sectors to the drive with WRITE(12), handles drive errors and buffer
// underruns and ends the print (SYNCHRONIZE CACHE, TEST UNIT READY, STOP, write select 0, eject,
// the drives released). The stages meet in one ring of 4096 sectors under one mutex, waiting on
// condition variables.
class CCDLabelFlashWriter : public CCDDiscPrinterBase
{
    Q_OBJECT
public:
    static constexpr int kRingSlots = 4096;
    static constexpr int kSectorBytes = CCDLabelFlashPrinting::kSectorBytes;

    CCDLabelFlashWriter(CCDLabelFlashIODriver &driver, CLlsp &page, QObject *parent = nullptr);
    ~CCDLabelFlashWriter() override;

    void setFeedback(CCDDiscPrintFeedback *feedback) { m_feedback = feedback; }
    void setClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }
    // Tests: how long the transfer waits for the ring before "Buffer Empty Error.", and the pause
    // between TEST UNIT READY polls.
    void setTimings(int emptyWaitMs, int readyPollMs);

    // The geometry and label (setImage, setInnerRadius, setOverWriteCount).
    CCDLabelFlashPrinting &label() { return m_label; }
    bool setImage(const QImage &bitmap);

    // Shows the window and, when no print runs, starts one.
    void showWindow();
    void abortPrinting() override;
    // The quit check: 1 quit now, 0 do not quit, 2 quit later.
    int isLabelFlashActivated() { return terminateReply(); }

    // How often the transfer of the last print found no de-interleaved sector waiting once its
    // first revolution had been sent: the drive had to wait for the label.
    uint64_t ringEmptyWaits() const { return m_ringEmptyWaits.load(); }

    // Waits until the stages of the current print have ended (tests, shutdown).
    void waitForPrint();

private:
    void startPrinting();
    bool writeSequence();
    void threadReadData();
    void threadDeIntlv();
    void threadDataTransfer();
    bool writeRingBuf(const uint8_t *sector);
    bool ReadyTransferData();
    void endStages();
    void errorHandler(const QString &detail);
    void printProgressWithCurrent(int64_t current, int64_t total);
    void finishPrinting(bool printed);
    int askAndWait(const CCDDiscPrintFeedback::Question &question) { return m_questions.askFromWorker(question); }
    int askHere(const CCDDiscPrintFeedback::Question &question) { return m_questions.askHere(question); }
    void post(std::function<void()> call);
    CCDDiscPrintFeedback *fb() { return m_feedback ? m_feedback : &m_silent; }

    CCDLabelFlashIODriver &m_driver;
    CLlsp &m_page;
    CCDLabelFlashPrinting m_label;
    CCDDiscPrintFeedback *m_feedback = nullptr;
    CCDSilentDiscPrintFeedback m_silent;
    std::function<int64_t()> m_clock;
    int m_emptyWaitMs = 10000;
    int m_readyPollMs = 100;

    std::atomic<uint64_t> m_ringEmptyWaits{0};
    int m_currentCopy = 0;
    int64_t m_lastProgress = -1;
    bool m_progressInitialized = false;
    LFProgressCalculator m_progressCalc;

    // The ring: sectors counted from the start of the print; slot = count % kRingSlots.
    std::vector<uint8_t> m_ring;
    std::mutex m_ringLock;
    std::condition_variable m_ringChanged;
    uint64_t m_written = 0;       // built by the reader
    uint64_t m_deinterleaved = 0; // rewritten by the de-interleaver
    uint64_t m_read = 0;          // taken by the transfer
    bool m_readerActive = false;
    bool m_deIntlvActive = false;
    bool m_readerLoop = false;
    bool m_deIntlvLoop = false;
    bool m_urunProof = true;
    bool m_urunTransSkip = true;

    CCDDiscPrintQuestions m_questions;

    std::thread m_reader, m_deIntlv, m_transfer;
};
