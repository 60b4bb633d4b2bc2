#pragma once

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

// One page size: an identifier ("A4", "Letter", a disc tray ...) and its size in points.
class CCDPageSizeFormat
{
public:
    QString getId() const { return m_id; }
    void setId(const QString &id) { m_id = id; }
    float getWidth() const { return m_width; }
    void setWidth(float w) { m_width = w; }
    float getHeight() const { return m_height; }
    void setHeight(float h) { m_height = h; }

private:
    QString m_id;
    float m_width = 612; // US Letter
    float m_height = 792;
};

// The table of page sizes ("Vosk_PageSizes"), read on first use.
class CCDPageSizeFormats
{
public:
    // Null while the table cannot be read (each call tries again).
    static const QList<CCDPageSizeFormat> *sharedPageSizeFormats();
    // The size of the first entry with exactly that identifier; 612 x 792 otherwise.
    static QSizeF getSizeById(const QString &identifier);
    // The identifier at a position; "A4" outside the table.
    static QString getIdByIndex(int index);
    // The text shown for an identifier (translated for the known ones, else itself).
    static QString getLocalizedIdFromString(const QString &identifier);

    // Parses the bytes of a table (no caching, no log).
    static std::optional<QList<CCDPageSizeFormat>> parsePageSizeFormats(const QByteArray &bytes);
    static void resetForTesting();
};
