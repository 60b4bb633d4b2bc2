#pragma once

#include "foundation/CCComponentFactory.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <stdexcept>

// Raised by the shared layer's abstract operations when the product layer did not supply them.
// A correctly built application never reaches it.
class CCNotCorrectSubclassing : public std::logic_error
{
public:
    explicit CCNotCorrectSubclassing(const QString &reason);
    static const char *name() { return "Not correct subclassing"; }
    QString reason() const { return QString::fromUtf8(what()); }
};

// The application environment of the shared layer: preferences (QSettings, read afresh on
// every call), the measurement unit, the default font, the run-time flags that worker threads
// poll, the component factory hook, and the application's folders and temporary files.
//
// Preference getters and folder queries are static: they need no instance. The instance
// carries the flags; the product layer (CAEnvironment) supplies the shared instance.
class CCEnvironment
{
public:
    CCEnvironment();
    virtual ~CCEnvironment();
    CCEnvironment(const CCEnvironment &) = delete;
    CCEnvironment &operator=(const CCEnvironment &) = delete;

    // Abstract here: raises CCNotCorrectSubclassing. Ask CAEnvironment::sharedEnvironment().
    static CCEnvironment *sharedEnvironment();

    // ---- Flags of the instance -------------------------------------------------------------

    bool fixAspectRatio() const { return m_fixAspectRatio; }
    void setFixAspectRatio(bool value) { m_fixAspectRatio = value; }
    bool noAssistantRunMode() const { return m_noAssistantRunMode; }
    void setNoAssistantRunMode(bool value) { m_noAssistantRunMode = value; }
    bool loadAutoSavedFiles() const { return m_loadAutoSavedFiles; }
    void setLoadAutoSavedFiles(bool value) { m_loadAutoSavedFiles = value; }
    bool isAutoSavedDialogRunning() const { return m_isAutoSavedDialogRunning; }
    void setIsAutoSavedDialogRunning(bool value) { m_isAutoSavedDialogRunning = value; }

    // The cancel flag of worker-thread jobs, polled by import and folder-scanning workers.
    // Clearing it also zeroes the import counters; setting it leaves them.
    void setTerminateScriptExecutionFlag(bool value);
    bool isTerminateScriptExecutionFlag() const { return m_terminateScriptExecutionFlag.load(); }

    // Progress of a running import, reported by the scripting commands.
    void setCurrentImportRecordIndex(quint32 index) { m_currImportRecordIndex.store(index); }
    quint32 currentImportRecordIndex() const { return m_currImportRecordIndex.load(); }
    void setImportRecordCount(quint32 count) { m_importRecordCount.store(count); }
    quint32 importRecordCount() const { return m_importRecordCount.load(); }

    // ---- Factory hooks ---------------------------------------------------------------------

    // The installed component factory (not owned); null restores the default, which answers
    // nothing. The factory must outlive its installation.
    static void setComponentFactory(CCComponentFactory *factory);
    static CCComponentFactory *componentFactory();
    static const QMetaObject *compClass();
    static CComponent *componentWithFTComponent(CFTComponent *component);

    // The type name of the product's documents. Abstract here: raises CCNotCorrectSubclassing.
    virtual QString productDocumentType() const;

    // ---- Measurement unit and font ---------------------------------------------------------

    // "FTMeasurementUnits" when it holds a number, inches for anything else. When absent, the
    // system unit: "Centimeters" gives millimetres, anything else inches. Nothing is stored.
    static int measurementUnits();
    // Stores the unit and posts "MeasurementUnitsChangedNotify" with the unit number as the
    // notification's object.
    static void setMeasurementUnits(int unit);
    static const char *const kMeasurementUnitsChangedNotify;

    // The system's measurement unit name ("Centimeters" or "Inches"): the setting
    // "AppleMeasurementUnits" when present, else the measurement system of the locale.
    static QString systemMeasurementUnits();

    // Inches when the default paper is at most 792 points high (US Letter), else millimetres.
    static int defaultUnits();

    // "FTDefaultFont"; the user font of size 10 when absent or unreadable.
    static QFont defaultFont();
    static void setDefaultFont(const QFont &font);

    // ---- Fixed answers ---------------------------------------------------------------------

    static QString bundleVersion();
    static bool orderFirstLast() { return true; }
    static int getCountryCodeFromString(const QString &) { return 0; }
    static QStringList textCategoryTypes() { return {}; }
    static QString getLabelFromTextCategory(const QString &) { return {}; }
    // The separate text-graphics program does not exist here: its items stay hidden (the link
    // data pictures carry is kept and saved).
    static bool showGlyphoraInterfaceElements() { return false; }

    // The export type chosen last in this run; not persisted.
    static int recentExportSaveType();
    static void setRecentExportSaveType(int type);

    // ---- Preferences -----------------------------------------------------------------------

    bool checkSpellingAsYouTypeOnDefault() const;
    void setCheckSpellingAsYouTypeOnDefault(bool value);

    static bool colorPanelVisible();
    static void setColorPanelVisible(bool value);
    static bool fontPanelVisible();
    static void setFontPanelVisible(bool value);

    static QColor lockedLayoutGuidelineColor();
    static void setLockedLayoutGuidelineColor(const QColor &color);
    static QColor unlockedLayoutGuidelineColor();
    static void setUnlockedLayoutGuidelineColor(const QColor &color);

    static bool edgeComponentsSnapping();
    static void setEdgeComponentsSnapping(bool value);
    static bool centerComponentsSnapping();
    static void setCenterComponentsSnapping(bool value);

    static bool isNeedShowWellcomeWindow();
    static void setNeedShowWellcomeWindow(bool value);

    // Seconds; stored as whole seconds. The setter also hands the exact value to the
    // document controller through the installed handler.
    static double autosavingDelay();
    static void setAutosavingDelay(double seconds);
    static void setAutosavingDelayHandler(std::function<void(double)> handler);

    static int preferredDefaultAddressSource();
    static void setPreferredDefaultAddressSource(int source);

    static bool saveAsTemplate();
    static void setSaveAsTemplate(bool value);
    static bool renderCurrentPageOnly();
    static void setRenderCurrentPageOnly(bool value);

    // A null identifier is ignored; the setter writes the settings file at once.
    static QString pictureViewItemId();
    static void setPictureViewItemId(const QString &identifier);

    // ---- Folders, content library and temporary files ---------------------------------------

    // The application's resource folder: $LUMORA_RESOURCE_DIR when set, else
    // <program folder>/../share/lumora.
    static QString resourcePath();
    static QString bundleClipArtPath();
    static QString maskPath();
    static QString thumbMaskPath();
    static QString picturePath();
    static QString postArtPath();
    static QString basicShapePath();
    static QString templatePath();
    static QString predefinedGeneratorsPath();

    // The user's application data folder and what lies in it.
    static QString appLocalPath();
    static QString userTemplatesPath();
    static QString generatorsPath();
    static QString userSettingsPath();

    // "FTSharedContentLibraryPath" with symbolic links resolved, else the system-wide folder.
    static QString sharedContentLibraryPath();
    static QString contentLibraryPath();
    static QString clipArtPath();
    static QString thumbClipArtPath();
    QString clipArtIndexPath() const;
    QString clipArtCategoriesIndexPath() const;

    // Whether clip art comes from the resource folder: decided once per run by
    // clipartIndicesFromBundleAt(sharedContentLibraryPath()).
    static bool clipartIndicesFromBundle();
    // The uncached decision: the shared index is missing or at most 1,000,000 bytes.
    static bool clipartIndicesFromBundleAt(const QString &sharedLibrary);

    // A number 0...98 drawn once per run (thread-safe).
    static int baseRandomNumber();
    // The run's private temporary folder (mode 0700), created on first use and removed when
    // the process exits; empty when no folder could be made.
    static QString tempPath();
    // "si<base>-<counter>", the counter counting up from 0.
    static QString tempFileGUID();
    // tempPath/<a name derived from fileName that is free in `folder`>.
    static QString nextTempFileGUID(const QString &fileName, const QString &folder);
    // Whether the temporary folder holds a copy of `sourcePath` of the same size and time.
    static bool isValidateTempFileGUID(const QString &sourcePath);
    static bool copyToTempPath(const QString &path);
    static bool copyFilePath(const QString &source, const QString &folder);
    static bool copyFilePathToTempFilePath(const QString &source, const QString &name);
    static bool removeFilePathFromTempPath(const QString &name);

    // A full-size clip-art picture by name, registered as "FULLSIZE_<name>"; null when the
    // name is empty or the file cannot be read.
    static QImage loadFullSizedImage(const QString &name);

    // The target of a symbolic link (chains followed) when it resolves, else the path itself.
    static QString resolvedPathForAlias(const QString &path);

private:
    bool m_fixAspectRatio = true;
    std::atomic<bool> m_terminateScriptExecutionFlag { false };
    std::atomic<quint32> m_currImportRecordIndex { 0 };
    std::atomic<quint32> m_importRecordCount { 0 };
    bool m_loadAutoSavedFiles = true;
    bool m_isAutoSavedDialogRunning = false;
    bool m_noAssistantRunMode = false;
};
