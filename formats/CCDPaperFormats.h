#pragma once

#include "formats/CCDPaperFormat.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// The paper database: the standard papers of the resource "Vosk_PaperFormats" (read on the
// first getShared()) and the user's custom papers kept in "CustomPapers.plist".
class CCDPaperFormats
{
public:
    // Made and read from the resource on the first call.
    static CCDPaperFormats &getShared();

    // An empty database filled from the bytes of a resource (no log; for tools and tests).
    static CCDPaperFormats fromBytes(const QByteArray &bytes);

    int paperCount() const { return int(m_formats.size()); }
    // Null (and "Invalid Paper Index" in the log) outside the list.
    CCDPaperFormatPtr paperFormatAtIndex(int index) const;
    const QList<CCDPaperFormatPtr> &formatArray() const { return m_formats; }
    const QStringList &manufacturerArray() const { return m_manufacturers; }

    // Null for a null or empty text; otherwise paperFormatByIdOrNil().
    CCDPaperFormatPtr paperFormatById(const QString &identifier) const;
    // The standard paper whose identifier is the text; failing that, the first whose
    // identifier contains it (case-sensitive). Custom papers are not searched.
    CCDPaperFormatPtr paperFormatByIdOrNil(const QString &identifier) const;
    // The first standard, then custom (as loaded now) paper that is not direct-to-disc and
    // has a label of the kind.
    CCDPaperFormatPtr paperFormatByDesignElementType(int type) const;

    // ---- Custom papers ----------------------------------------------------------------------
    // Operations that write answer false, with the reason in `error`, when the user settings
    // file could not be written; an unreadable file is never overwritten.

    // Loaded on first use.
    static QList<CCDPaperFormatPtr> &sharedCustomFormats();
    // Replaces the list by the stored one (the settings file, else the older preferences).
    static void loadCustomFormats();
    static bool saveCustomFormats(QString *error = nullptr);
    static bool updateCustomFormats(QString *error = nullptr);
    static bool insertCustomPaperFormat(const CCDPaperFormatPtr &paper, int index, QString *error = nullptr);
    static bool addCustomPaperFormat(const CCDPaperFormatPtr &paper, QString *error = nullptr);
    static bool removeCustomPaperFormat(const CCDPaperFormatPtr &paper, QString *error = nullptr);
    static CCDPaperFormatPtr customFormatByID(const QString &identifier);

    static QString getXmlStringForLabelType(int type) { return FTLabelTypeString(type); }
    static int getLabelTypeForXmlString(const QString &string) { return FTLabelTypeFromString(string); }

    // Forgets the database and the custom list (tests only).
    static void resetForTesting();

private:
    enum class ParseResult { Ok, Malformed, NoRoot };
    ParseResult parseBytes(const QByteArray &bytes);
    void parseXmlFile();

    QList<CCDPaperFormatPtr> m_formats;
    QStringList m_manufacturers;
};
