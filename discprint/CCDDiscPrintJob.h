#pragma once

#include <QObject>
#include <QString>

// A direct-to-disc printer as the print dialog and the quit guard see it: its progress and its
// Abort button. The progress window shows the same through CCDDiscPrintFeedback.
class CCDDiscPrintJob : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isProgressLaunching() const = 0;
    // The window's button: asks "Abort Printing?" while a label is burned.
    virtual void abortPrinting() = 0;
    // The quit check: 1 quit now, 0 do not quit, 2 quit later (quitMayProceed follows).
    virtual int terminateReply() = 0;

signals:
    void statusChanged(const QString &status);
    // maximum 0: indeterminate.
    void progressChanged(int value, int maximum);
    // One disc ended: burned, or not (aborted, failed; the user has been told why).
    void copyFinished(int copy, bool printed);
    // The pending quit may go ahead.
    void quitMayProceed();
};
