/*
 * Turns lists of tracks and playlists into the bytes of a library file in property list XML, so
 * tests can describe a library without keeping a sample file. Tracks are written first, as a
 * dictionary keyed by track id, then the playlists, which refer to tracks by those ids and to
 * their folders by persistent id. Nothing checks that the references exist, so a test can leave
 * them dangling on purpose.
 */
#pragma once
// A music library's XML file as the music application writes it, made from plain lists.

#include <QByteArray>
#include <QList>
#include <QString>

namespace musiclibrary {

// Filled by position in braces, so the order of the fields matters to the tests.
struct Track
{
    int id;
    QString name;
    QString artist;
    qint64 ms = 200000;
    // Inserted as it is, without escaping, so it has to be well-formed XML.
    QString extra; // more <key>…</key><value/> pairs, as XML
};

struct Playlist
{
    QString name;
    QString kind;      // "Master", "Videos", "Folder", "Smart Criteria", … or ""
    QString persistentId;
    QString parent;    // persistent id of the folder, or ""
    QList<int> items;
};

// Without this a title such as "A & B" would make the file invalid XML.
inline QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

inline QByteArray library(const QList<Track> &tracks, const QList<Playlist> &playlists, const QString &version = QStringLiteral("12.9.5.5"))
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                 "<plist version=\"1.0\">\n<dict>\n\t<key>Major Version</key><integer>1</integer>\n"
                                 "\t<key>Application Version</key><string>%1</string>\n\t<key>Tracks</key>\n\t<dict>\n")
                      .arg(version);
    // The id fills both places marked %1. `extra` goes in last, so its text is not searched for
    // markers; names are, so they must not contain any such as "%1".
    for (const Track &t : tracks)
        xml += QStringLiteral("\t\t<key>%1</key>\n\t\t<dict>\n\t\t\t<key>Track ID</key><integer>%1</integer>\n"
                              "\t\t\t<key>Name</key><string>%2</string>\n\t\t\t<key>Artist</key><string>%3</string>\n"
                              "\t\t\t<key>Total Time</key><integer>%4</integer>\n%5\t\t</dict>\n")
                   .arg(t.id)
                   .arg(escaped(t.name), escaped(t.artist))
                   .arg(t.ms)
                   .arg(t.extra);
    xml += QStringLiteral("\t</dict>\n\t<key>Playlists</key>\n\t<array>\n");
    for (const Playlist &p : playlists) {
        xml += QStringLiteral("\t\t<dict>\n\t\t\t<key>Name</key><string>%1</string>\n"
                              "\t\t\t<key>Playlist Persistent ID</key><string>%2</string>\n")
                   .arg(escaped(p.name), p.persistentId);
        // A playlist at the top level has no such key, rather than an empty one.
        if (!p.parent.isEmpty())
            xml += QStringLiteral("\t\t\t<key>Parent Persistent ID</key><string>%1</string>\n").arg(p.parent);
        // The kind is the name of the key itself, with the value true. "Smart Criteria" differs:
        // it holds data.
        if (!p.kind.isEmpty())
            xml += p.kind == QLatin1String("Smart Criteria")
                       ? QStringLiteral("\t\t\t<key>Smart Criteria</key><data>AQEAAwAAAAIAAAAZ</data>\n")
                       : QStringLiteral("\t\t\t<key>%1</key><true/>\n").arg(p.kind);
        if (!p.items.isEmpty()) {
            xml += QStringLiteral("\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n");
            for (int id : p.items)
                xml += QStringLiteral("\t\t\t\t<dict><key>Track ID</key><integer>%1</integer></dict>\n").arg(id);
            xml += QStringLiteral("\t\t\t</array>\n");
        }
        xml += QStringLiteral("\t\t</dict>\n");
    }
    xml += QStringLiteral("\t</array>\n</dict>\n</plist>\n");
    return xml.toUtf8();
}

} // namespace musiclibrary
