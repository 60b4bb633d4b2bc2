#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <thread>

class LSLibrary;

// The diagnosis of one LightScribe drive: its name, maker and model and the version of the
// inserted medium, read on a worker thread through the host library. A failure shows the
// library's message in the media line and ejects the disc. The window (its captions "Drive:",
// "Manufacturer:", "Model:" and "Media:") shows what `fieldsChanged` reports.
class CCDLightScribeDiagnostic : public QObject
{
    Q_OBJECT
public:
    struct Fields
    {
        QString drive;
        QString manufacturer;
        QString model;
        QString mediaVersion;
    };

    explicit CCDLightScribeDiagnostic(LSLibrary &library, QObject *parent = nullptr);
    ~CCDLightScribeDiagnostic() override;

    // Diagnoses the drive at `index` of the library's enumeration.
    void detectingMedia(int index);
    // Starts the diagnosis of the stored drive; nothing when none is stored (-1) or one runs.
    void startPrinting();
    bool isRunning() const { return m_deviceIndex >= 0; }
    int deviceIndex() const { return m_deviceIndex; }
    const Fields &fields() const { return m_fields; }

signals:
    // Main thread: the fields as far as they are known.
    void fieldsChanged();
    // Main thread: the diagnosis has ended; the window's button may be pressed again.
    void finished();

private:
    void thread(int index);
    void finishPrinting();

    LSLibrary &m_library;
    int m_deviceIndex = -1;
    bool m_running = false;
    Fields m_fields;
    std::thread m_thread;
    std::atomic<bool> m_alive{true};
};
