/*
 * Adds the product's part to CCEnvironment: one shared instance with the LightScribe cancel flag,
 * and static accessors that keep no state of their own. Each preference getter asks the settings
 * helpers on every call and names its default there; it is tied to its setter only by the key both
 * spell out. The folder functions just join a fixed name to a base path.
 */
#include "foundation/CAEnvironment.h"

#include "foundation/CCEnvironment_p.h"

#include <QDir>

using namespace lumora;

CAEnvironment::CAEnvironment() = default;
CAEnvironment::~CAEnvironment() = default;

CAEnvironment *CAEnvironment::sharedEnvironment()
{
    // Never destroyed: worker threads may still poll its flags while the process ends.
    static CAEnvironment *const shared = new CAEnvironment;
    return shared;
}

QString CAEnvironment::productDocumentType() const
{
    return QStringLiteral("LumoraDocumentType");
}

// Raising the flag leaves the import counters alone, so a cancelled run keeps its position;
// lowering it starts the next run from 0 of 0.
void CAEnvironment::setTerminateLightScribePrintingFlag(bool value)
{
    m_terminateLightScribePrintingFlag.store(value);
    if (!value) {
        setImportRecordCount(0);
        setCurrentImportRecordIndex(0);
    }
}

// ---- Preferences -------------------------------------------------------------------------------

QString CAEnvironment::defaultCountry()
{
    return prefs::readText("DefaultCountry", QStringLiteral("us"), true);
}
void CAEnvironment::setDefaultCountry(const QString &country)
{
    prefs::write(QStringLiteral("DefaultCountry"), country);
}

int CAEnvironment::openedDesignTab()
{
    return prefs::readInt("FTDesignTab", 1, false);
}
void CAEnvironment::setOpenedDesignTab(int tab)
{
    prefs::write(QStringLiteral("FTDesignTab"), tab);
}

// The mapping is made on reading only: setOpenedDesignPicturesPane(2) stores 2, the next read
// answers 1, and the stored 2 stays. A 3 comes back as 3.
int CAEnvironment::openedDesignPicturesPane()
{
    const int pane = prefs::readInt("FTDesignPane", 1, false);
    return pane == 2 ? 1 : pane;
}

void CAEnvironment::setOpenedDesignPicturesPane(int pane)
{
    prefs::write(QStringLiteral("FTDesignPane"), pane);
}

bool CAEnvironment::designWindowVisible()
{
    return prefs::readBool("FTDesignWindowVisible", true, false);
}
void CAEnvironment::setDesignWindowVisible(bool value)
{
    prefs::write(QStringLiteral("FTDesignWindowVisible"), value);
}

// Both directions pass through float, so a height may come back slightly changed: 470.1 is stored
// and read as about 470.100006. Compare heights with a tolerance, not with ==.
double CAEnvironment::openedDesignHeight()
{
    return static_cast<float>(prefs::read(QStringLiteral("FTDesignPaneHeight"), 470.0, false).toDouble());
}

void CAEnvironment::setOpenedDesignHeight(double height)
{
    prefs::write(QStringLiteral("FTDesignPaneHeight"), static_cast<double>(static_cast<float>(height)));
}

// Numbers with the top bit set come out negative: -2147483133 is the bit pattern 0x80000203. Keep
// them in this signed form, since they are handled as text and the unsigned spelling would be a
// different string.
QStringList CAEnvironment::encodingNumbers()
{
    // The encoding numbers of documents and settings files, written as signed 32-bit
    // decimals; an import maps each onto its iconv name (in brackets).
    return {
        QStringLiteral("10"), // UTF-16 (UTF-16)
        QStringLiteral("4"), // UTF-8 (UTF-8)
        QStringLiteral("30"), // Mac Roman (MACINTOSH)
        QStringLiteral("12"), // Windows Latin 1 (CP1252)
        QStringLiteral("5"), // ISO Latin 1 (ISO-8859-1)
        QStringLiteral("-2147483133"), // ISO Latin 3 (ISO-8859-3)
        QStringLiteral("-2147483121"), // ISO Latin 9 (ISO-8859-15)
        QStringLiteral("-2147483647"), // Mac Japanese (SHIFT_JIS)
        QStringLiteral("8"), // DOS Japanese (CP932)
        QStringLiteral("-2147483646"), // Mac Traditional Chinese (BIG5)
        QStringLiteral("-2147483641"), // Mac Cyrillic (MAC-CYRILLIC)
        QStringLiteral("11"), // Windows Cyrillic (CP1251)
        QStringLiteral("-2147481086"), // KOI8-R (KOI8-R)
    };
}

// Once a list is stored it wins over encodingNumbers(), so an encoding added to the built-in list
// does not reach a user whose settings already hold one.
QStringList CAEnvironment::getEncodingList()
{
    return prefs::read(QStringLiteral("FTEncodingsKey"), encodingNumbers(), true).toStringList();
}

bool CAEnvironment::isNeedAutomaticallyRearrangeDataHolders()
{
    return prefs::readBool("FTAutomaticallyRearrangeDataHolders", true, true);
}

void CAEnvironment::setNeedAutomaticallyRearrangeDataHolders(bool value)
{
    prefs::write(QStringLiteral("FTAutomaticallyRearrangeDataHolders"), value, true);
}

// The check sits in the getter because the setter does not look at the identifier. A stored
// "photos" reads as "clipart" and stays in the settings as it was.
QString CAEnvironment::catalogDesignItemId()
{
    const QString stored = prefs::readText("FTImportMediaItemId", QStringLiteral("clipart"), false);
    for (const char *known : { "import", "clipart", "design" }) {
        if (stored == QLatin1String(known))
            return stored;
    }
    return QStringLiteral("clipart");
}

void CAEnvironment::setCatalogDesignItemId(const QString &identifier)
{
    prefs::writeIdentifier("FTImportMediaItemId", identifier);
}

// Unlike catalogDesignItemId(), this makes no check against known identifiers, so the caller has
// to cope with one it does not know. The design and clip-art views below work the same way.
QString CAEnvironment::mediaViewItemId()
{
    return prefs::readText("FTMediaViewItemId", QStringLiteral("music"), false);
}
void CAEnvironment::setMediaViewItemId(const QString &identifier)
{
    prefs::writeIdentifier("FTMediaViewItemId", identifier);
}

int CAEnvironment::mediaSubViewItemId()
{
    return prefs::readInt("FTMediaSubViewItemId", 1, false);
}
void CAEnvironment::setMediaSubViewItemId(int identifier)
{
    prefs::write(QStringLiteral("FTMediaSubViewItemId"), identifier, true);
}

QString CAEnvironment::designViewItemId()
{
    return prefs::readText("FTDesignViewItemId", QStringLiteral("backgrounds"), false);
}
void CAEnvironment::setDesignViewItemId(const QString &identifier)
{
    prefs::writeIdentifier("FTDesignViewItemId", identifier);
}

QString CAEnvironment::clipartViewItemId()
{
    return prefs::readText("FTClipartViewItemId", QStringLiteral("clipart"), false);
}
void CAEnvironment::setClipartViewItemId(const QString &identifier)
{
    prefs::writeIdentifier("FTClipartViewItemId", identifier);
}

// ---- Folders -----------------------------------------------------------------------------------

QString CAEnvironment::collagesPath()
{
    return resourcePath() + QStringLiteral("/collages");
}
QString CAEnvironment::predefinedBackgroundsPath()
{
    return resourcePath() + QStringLiteral("/backgrounds");
}
// Lies under appLocalPath(), apart from the predefined backgrounds under resourcePath(). The path
// is only composed here; the folder is not created.
QString CAEnvironment::backgroundsPath()
{
    return appLocalPath() + QStringLiteral("/backgrounds");
}
