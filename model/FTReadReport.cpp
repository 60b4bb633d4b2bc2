/*
 * Keeps the open read report in one pointer per thread; scopes nest by each saving the pointer it
 * found, so they must end in reverse order.
 */
#include "model/FTReadReport.h"

namespace {
thread_local FTReadReport *t_current = nullptr;
}

FTReadReport *FTReadReport::current()
{
    return t_current;
}

void FTReadReport::noteDroppedComponent(const QString &message)
{
    if (!t_current)
        return;
    ++t_current->droppedComponents;
    if (!message.isEmpty())
        t_current->messages.append(message);
}

FTReadReportScope::FTReadReportScope(FTReadReport *report)
    : m_report(report)
    , m_previous(t_current)
{
    t_current = report;
}

FTReadReportScope::~FTReadReportScope()
{
    t_current = m_previous;
    // Merging a report into itself would double its counts.
    if (m_previous && m_report && m_previous != m_report)
        m_previous->merge(*m_report);
}
