/*
 * Reads the names of one LightScribe drive and the version of its medium on a worker thread. The
 * worker fills its own Fields and posts copies to the main thread, so m_fields is only changed
 * there. The drive's names are shown first, because reading the medium may take longer or fail.
 * finishPrinting is posted last and allows the next run.
 */
#include "discprint/CCDLightScribeDiagnostic.h"

#include "discprint/LSLibrary.h"
#include "discprint/LSMessages.h"

#include <cstring>

CCDLightScribeDiagnostic::CCDLightScribeDiagnostic(LSLibrary &library, QObject *parent)
    : QObject(parent)
    , m_library(library)
{
}

CCDLightScribeDiagnostic::~CCDLightScribeDiagnostic()
{
    m_alive.store(false);
    if (m_thread.joinable())
        m_thread.join();
}

void CCDLightScribeDiagnostic::detectingMedia(int index)
{
    if (m_running)
        return;
    m_deviceIndex = index;
    startPrinting();
}

void CCDLightScribeDiagnostic::startPrinting()
{
    if (m_deviceIndex == -1 || m_running)
        return;
    // A finished thread stays joinable until it is joined, and assigning over it would end the
    // program.
    if (m_thread.joinable())
        m_thread.join();
    m_running = true;
    m_fields = Fields();
    emit fieldsChanged();
    m_thread = std::thread([this, index = m_deviceIndex] { thread(index); });
}

void CCDLightScribeDiagnostic::thread(int index)
{
    Fields fields;
    auto show = [this](const Fields &f) {
        QMetaObject::invokeMethod(
            this,
            [this, f] {
                m_fields = f;
                emit fieldsChanged();
            },
            Qt::QueuedConnection);
    };
    try {
        std::unique_ptr<LSDiscPrinter> drive = m_library.CreatePrinter(index);
        fields.drive = drive->displayName();
        fields.manufacturer = drive->vendorName();
        fields.model = drive->productName();
        show(fields);
        drive->closeTray();
        const LSMediaRecord media = drive->currentMedia(0);
        int16_t version = 0;
        // The version is a 16-bit number at byte 8 of the record; memcpy reads it without relying
        // on alignment.
        std::memcpy(&version, media.data() + 8, sizeof version);
        fields.mediaVersion = QString::number(version);
    } catch (const LightScribe::LSException &e) {
        fields.mediaVersion = LightScribe::getMessage(e.code);
        try {
            // The first drive object is already destroyed when the handler runs, so a new one is
            // needed to eject. Names read before the failure stay in fields.
            std::unique_ptr<LSDiscPrinter> again = m_library.CreatePrinter(index);
            again->unlockTray();
            again->openTray();
        } catch (const LightScribe::LSException &) {
        }
    }
    show(fields);
    QMetaObject::invokeMethod(this, [this] { finishPrinting(); }, Qt::QueuedConnection);
}

void CCDLightScribeDiagnostic::finishPrinting()
{
    m_deviceIndex = -1;
    m_running = false;
    emit finished();
}
