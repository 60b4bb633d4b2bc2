#pragma once

#include <QColor>
#include <QHash>
#include <QMainWindow>
#include <QPushButton>

class QLineEdit;

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QStackedWidget;
class QToolBar;
class QAction;

// A colour well: a button showing its colour; a click opens the colour dialog, and a colour
// chosen there is taken at once.
class CCColorWell : public QPushButton
{
    Q_OBJECT
public:
    explicit CCColorWell(QWidget *parent = nullptr);
    QColor color() const { return m_color; }
    // Shows a colour without telling anyone.
    void setColor(const QColor &color);
    // Takes a colour as if the user chose it (emits colorChanged when it differs).
    void takeColor(const QColor &color);

Q_SIGNALS:
    void colorChanged(const QColor &color);

private:
    QColor m_color;
};

// The preferences window, one for the process. Every control stores its setting at once;
// there is no apply or cancel. It is also the process's cached source of the settings other
// parts ask for: open the assistant at start, vector printing, scripted music-library import,
// automatic rearrangement of data holders.
class CCDMainPropertiesController : public QMainWindow
{
    Q_OBJECT
public:
    // The shared controller; made on first use, which writes the first-launch defaults
    // ("FTAssistantStart" YES, "FTVectorPrinting" YES, "FTAppleScriptImport" NO).
    static CCDMainPropertiesController *properties();
    // Forgets the shared controller: the next properties() makes it again from the settings as
    // they are then, as at launch (tests only).
    static void resetForTesting();

    bool assistantStart() const { return m_isStartWithAssistant; }
    bool vectorPrinting() const { return m_vectorPrinting; }
    bool appleScriptImport() const { return m_appleScriptImport; }
    bool automaticallyRearrangeDataHolders() const { return m_automaticallyRearrangeDataHolders; }

    // The measurement units and autosave choices, as {id, title} pairs in the order offered.
    static QList<QPair<int, QString>> measurementUnitsValues();
    static QList<QPair<int, QString>> autosavingDelayIntervals();

    // Shows the window (built on first show).
    void showWindow();
    // Switches the page: 0 General, 1 Importing, 2 Printing (any other: General).
    void preferencesTabChange(int tag);
    int currentTab() const;

    // How every open document is redrawn after a guide colour changed (the document
    // controller's refresh of every document view by default).
    static void setDocumentsRefresher(std::function<void()> refresher);
    // Takes the LightScribe host library at a path (empty: the default) into use; false with the
    // reason when refused. The Printing page's LightScribe library row shows only once set.
    using LibraryHandler = std::function<bool(const QString &path, QString *message)>;
    static void setLightScribeLibraryHandler(LibraryHandler handler);
    // The daily update check, owned by the software updater; hidden until one is installed.
    static void setUpdateCheckHandlers(std::function<bool()> get, std::function<void(bool)> set);

    // Controls, for tests and the window's own wiring.
    QCheckBox *assistantStartCheck() const { return m_assistantStartCheck; }
    QCheckBox *vectorPrintingCheck() const { return m_vectorPrintingCheck; }
    QCheckBox *edgeSnapCheck() const { return m_edgeSnapCheck; }
    QCheckBox *centerSnapCheck() const { return m_centerSnapCheck; }
    QCheckBox *rearrangeCheck() const { return m_checkAutomaticallyRearrangeDataHolders; }
    QCheckBox *updateCheck() const { return m_checkAutoUpdateEnableButton; }
    // The update address ("FTUpdateFeedURL"): an https address, or empty for none.
    QLineEdit *updateFeedField() const { return m_updateFeedField; }
    // The online CD database's server ("FTCDDBServer", empty for the default) and the e-mail
    // address sent with each lookup ("FTCDDBEmail").
    QLineEdit *cddbServerField() const { return m_cddbServerField; }
    QLineEdit *cddbEmailField() const { return m_cddbEmailField; }
    // The music library's file ("FTMusicLibraryPath") and the lyrics service ("FTLyricsServiceURL").
    QLineEdit *musicLibraryField() const { return m_musicLibraryField; }
    QLineEdit *lyricsServiceField() const { return m_lyricsServiceField; }
    // The folders of the iPhoto ("FTiPhotoLibraryPath") and Aperture ("FTApertureLibraryPath")
    // libraries, by setting key.
    QLineEdit *photoLibraryField(const QString &key) const { return m_photoLibraryFields.value(key); }
    QLineEdit *imageSearchServerField() const { return m_imageSearchServerField; }
    QLineEdit *imagePlugInField() const { return m_imagePlugInField; }
    QLabel *imagePlugInMessage() const { return m_imagePlugInMessage; }
    // The image-effects plug-in chosen ("CIFPlugInPath"); empty: the built-in one. A file that is
    // no usable plug-in is refused with the reason shown; answers whether it was taken.
    bool setImagePlugInPath(const QString &path);
    // The LightScribe host library ("VoskLightScribeLibraryPath"; empty: the default file), its
    // Default button and the sentence on what holds; choosing or typing a path takes it through
    // the handler and stores it only when taken. Answers whether it was taken.
    QLineEdit *lightScribeLibraryField() const { return m_lightScribeField; }
    QPushButton *lightScribeDefaultButton() const { return m_lightScribeDefaultButton; }
    QLabel *lightScribeMessage() const { return m_lightScribeMessage; }
    bool setLightScribeLibraryPath(const QString &path);
    QComboBox *measurementUnitsPopUp() const { return m_measurementUnitsPopUpButton; }
    QComboBox *autosavingDelayPopUp() const { return m_autosavingDelayPopUpButton; }
    CCColorWell *lockedGuideColorWell() const { return m_lockedLayoutGuidelineColorWell; }
    CCColorWell *unlockedGuideColorWell() const { return m_unlockedLayoutGuidelineColorWell; }
    QAction *toolbarItem(int tag) const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    CCDMainPropertiesController();
    void build();
    void refreshFromSettings();
    static void refreshDocuments();

    bool m_isEdgeSnap = true;
    bool m_isCenterSnap = false;
    bool m_isStartWithAssistant = true;
    bool m_vectorPrinting = true;
    bool m_appleScriptImport = false;
    bool m_automaticallyRearrangeDataHolders = true;
    bool m_built = false;

    QStackedWidget *m_tabView = nullptr;
    QToolBar *m_toolbar = nullptr;
    QList<QAction *> m_toolbarItems;
    QCheckBox *m_assistantStartCheck = nullptr;
    QCheckBox *m_vectorPrintingCheck = nullptr;
    QCheckBox *m_edgeSnapCheck = nullptr;
    QCheckBox *m_centerSnapCheck = nullptr;
    QCheckBox *m_checkAutomaticallyRearrangeDataHolders = nullptr;
    QCheckBox *m_checkAutoUpdateEnableButton = nullptr;
    QLineEdit *m_updateFeedField = nullptr;
    QLineEdit *m_cddbServerField = nullptr;
    QLineEdit *m_cddbEmailField = nullptr;
    QLineEdit *m_musicLibraryField = nullptr;
    QHash<QString, QLineEdit *> m_photoLibraryFields;
    QLineEdit *m_lyricsServiceField = nullptr;
    QLineEdit *m_imageSearchServerField = nullptr;
    QLineEdit *m_imagePlugInField = nullptr;
    QPushButton *m_builtInPlugInButton = nullptr;
    QLabel *m_imagePlugInMessage = nullptr;
    QWidget *m_lightScribeRow = nullptr;
    QLineEdit *m_lightScribeField = nullptr;
    QPushButton *m_lightScribeDefaultButton = nullptr;
    QLabel *m_lightScribeMessage = nullptr;
    QComboBox *m_measurementUnitsPopUpButton = nullptr;
    QComboBox *m_autosavingDelayPopUpButton = nullptr;
    CCColorWell *m_lockedLayoutGuidelineColorWell = nullptr;
    CCColorWell *m_unlockedLayoutGuidelineColorWell = nullptr;
};
