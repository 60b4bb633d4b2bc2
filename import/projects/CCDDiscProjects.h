#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <atomic>
#include <optional>

// The readers of disc projects: the desktop burning application's project (Brasero's
// ".brasero" XML: the disc's label and, per audio or video track, its title and time) and an
// iDVD project package (the texts of its menus and buttons, the pictures and movies it uses).
// Pure readers of bytes and trees: no script, shell or other program is run for either.
namespace CCDDiscProjects {

constexpr qsizetype kMaxProjectBytes = 16 << 20;

// Music records of a Brasero project: "PlayList Name" (the disc's label), "Name" (the track's
// title, else its file name without extension), "Total Time" (end minus start), "Artist" and
// "Composer" when given, "Total Duration" when the times add up to more than 0. Empty with
// `error` set when the text is no Brasero project.
QVariantList braseroRecords(const QByteArray &xml, QString *error = nullptr);

// How much work a read may do: `steps` entries visited at most (a project read from a file
// gets its size in bytes: a binary property list can name one object many times, but a
// project whose objects are all its own holds fewer entries than bytes), and a flag that stops
// the read (set when the dialog gives up waiting). Both are left off for no bound.
struct Budget
{
    qint64 steps = -1;
    const std::atomic<bool> *stop = nullptr;
};

// The iDVD 4 and iDVD 6 texts of a project's data (each reader yields nothing for the other
// generation): the disc name, then per menu its title and button names (iDVD 4), or its text
// objects once each and its button labels (iDVD 6). A read that runs out of its budget ends
// with the texts found so far.
QStringList iDVD4TextData(const QVariantMap &projectData, Budget budget = {});
QStringList iDVD6TextData(const QVariantMap &projectData, Budget budget = {});
// The paths under `home` that the project data names (distinct, in order of appearance).
QStringList usedFiles(const QVariant &projectData, const QString &home, Budget budget = {});
// A path's "\uXXXX" escapes decoded.
QString decodeEscapes(const QString &path);
// The picture entries of a project: each picture and movie inside the package, then each
// used file, as {"name": path (movies "QT_MOVIE_FILE" + path), "hint": file name without
// extension}; audio files ("mp3", "m3u", "m4p", "m4a") are never movies.
QList<QVariantMap> pictureEntries(const QStringList &candidates);

// A whole project read from disk (size-limited): the records (Brasero) or texts (iDVD).
struct Project
{
    bool ok = false;
    QString error;
    QVariantList records;        // Brasero: music records; iDVD: the texts (strings)
    QList<QVariantMap> pictures; // iDVD
};
// `stop`, when given and set, ends the read early (its result is then not used).
Project readBrasero(const QString &path, const std::atomic<bool> *stop = nullptr);
// The project data file's bytes read as readiDVD reads them, with the same budget: the texts,
// then the pictures among `packageFiles` (the files inside the package) and the used files.
Project readiDVDData(const QByteArray &bytes, const QString &home, const QStringList &packageFiles,
                     const std::atomic<bool> *stop = nullptr);
// `path` is the package (a folder) or its "Contents/Resources/ProjectData". The work is bounded
// by the data file's size (Budget).
Project readiDVD(const QString &path, const QString &home, const std::atomic<bool> *stop = nullptr);

} // namespace CCDDiscProjects
