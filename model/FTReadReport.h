#pragma once

#include <QString>
#include <QStringList>

// What a reading of the archive had to leave out or change: component records of an unknown
// class or that did not read, guidelines that did not read, values read as something else (a
// barcode of an unknown type, fold lines of a form nothing converts). Reading never stops for
// one of them; the report lets the document layer warn before a save makes the loss permanent.
struct FTReadReport
{
    int droppedComponents = 0;
    QStringList messages;

    // Clean only when nothing was left out and nothing noted.
    bool isClean() const { return droppedComponents == 0 && messages.isEmpty(); }
    void merge(const FTReadReport &other)
    {
        droppedComponents += other.droppedComponents;
        messages += other.messages;
    }

    // The report that readings on this thread add to while a scope is open; null when none.
    static FTReadReport *current();
    // Notes one dropped component in the current report (when one is open).
    static void noteDroppedComponent(const QString &message);
};

// Opens a report for the readings made while it lives; the previous one is restored (and
// receives this report's counts) when it ends.
class FTReadReportScope
{
public:
    explicit FTReadReportScope(FTReadReport *report);
    ~FTReadReportScope();
    FTReadReportScope(const FTReadReportScope &) = delete;
    FTReadReportScope &operator=(const FTReadReportScope &) = delete;

private:
    FTReadReport *m_report;
    FTReadReport *m_previous;
};
