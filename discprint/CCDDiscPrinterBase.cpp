/*
 * Answers the quit check by reading the print flags again after abortPrinting() has put its
 * question.
 */
#include "discprint/CCDDiscPrinterBase.h"

int CCDDiscPrinterBase::terminateReply()
{
    if (!m_isProgressLaunching.load())
        return 1;
    abortPrinting();
    if (!m_isProgressLaunching.load())
        return 1;
    if (m_abort.load()) {
        m_appShouldTer.store(true);
        return 2;
    }
    return 0;
}
