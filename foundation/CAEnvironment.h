#pragma once

#include "foundation/CCEnvironment.h"

// The product layer's environment: the shared instance, the document type, the LightScribe
// cancel flag, the product's own preferences and folders.
class CAEnvironment : public CCEnvironment
{
public:
    CAEnvironment();
    ~CAEnvironment() override;

    // The process-wide instance, made on first use and kept until the process ends.
    static CAEnvironment *sharedEnvironment();

    // "LumoraDocumentType".
    QString productDocumentType() const override;

    // The LightScribe cancel flag; clearing it also zeroes the import counters.
    void setTerminateLightScribePrintingFlag(bool value);
    bool isTerminateLightScribePrintingFlag() const { return m_terminateLightScribePrintingFlag.load(); }

    // ---- Preferences -----------------------------------------------------------------------

    static QString defaultCountry();
    static void setDefaultCountry(const QString &country);

    static int openedDesignTab();
    static void setOpenedDesignTab(int tab);
    // A stored 2 reads as 1.
    static int openedDesignPicturesPane();
    static void setOpenedDesignPicturesPane(int pane);
    static bool designWindowVisible();
    static void setDesignWindowVisible(bool value);
    // Stored with single precision.
    static double openedDesignHeight();
    static void setOpenedDesignHeight(double height);

    // The encodings offered by the text-file import, as decimal encoding numbers
    // (see encodingNumbers()); stored on first read.
    static QStringList getEncodingList();
    // The built-in list, in the order offered.
    static QStringList encodingNumbers();

    static bool isNeedAutomaticallyRearrangeDataHolders();
    static void setNeedAutomaticallyRearrangeDataHolders(bool value);

    // View identifiers of the media and design panes. Setters ignore a null identifier and
    // write the settings file at once.
    // Only "import", "clipart" and "design"; anything else reads as "clipart".
    static QString catalogDesignItemId();
    static void setCatalogDesignItemId(const QString &identifier);
    static QString mediaViewItemId();
    static void setMediaViewItemId(const QString &identifier);
    static int mediaSubViewItemId();
    static void setMediaSubViewItemId(int identifier);
    static QString designViewItemId();
    static void setDesignViewItemId(const QString &identifier);
    static QString clipartViewItemId();
    static void setClipartViewItemId(const QString &identifier);

    // ---- Folders ---------------------------------------------------------------------------

    static QString collagesPath();
    static QString predefinedBackgroundsPath();
    static QString backgroundsPath();

private:
    std::atomic<bool> m_terminateLightScribePrintingFlag { false };
};
