#pragma once

// What the import source of each template category reads, written into a test's folder, and the
// text every data holder of a template of that category shows once the source filled it: the
// assistant's import step and the window's import pane read the same fixtures.

#include "common/VideoClips.h"
#include "document/CADocument.h"
#include "foundation/CCEnvironment.h"
#include "import/MusicLibraryFixture.h"
#include "model/CFTADocument.h"
#include "model/CFTCircleText.h"
#include "model/CFTTextExt.h"
#include "ShotwellUserLibrary.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QStandardPaths>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace lumora::test::templatesources {

// A shipped template and the category whose import step fills it.
struct ShippedTemplate
{
    QString name;     // as the assistant shows it
    QString file;     // the package, without "templates/"
    QString category; // "Music", "Photos", "Video" or "Files & Data"
};

// Every shipped template of a category with an import step, from the shipped index (a template
// listed under several categories counts under the first of them that has a step).
inline QList<ShippedTemplate> shippedTemplates()
{
    static const QStringList withStep{QStringLiteral("Music"), QStringLiteral("Photos"), QStringLiteral("Video"),
                                      QStringLiteral("Files & Data")};
    QList<ShippedTemplate> list;
    QFile index(QDir(CCEnvironment::resourcePath()).filePath(QStringLiteral("templates/Templates.txt")));
    if (!index.open(QIODevice::ReadOnly))
        return list;
    for (const QByteArray &line : index.readAll().split('\n')) {
        const QStringList fields = QString::fromLatin1(line.trimmed()).split(QLatin1Char(';'));
        if (fields.size() < 3)
            continue;
        for (const QString &category : fields.at(2).split(QLatin1Char(',')))
            if (withStep.contains(category)) {
                list.append({fields.at(1), fields.at(0) + QStringLiteral(".voskdoc"), category});
                break;
            }
    }
    return list;
}

// Music: a library whose playlist "Road Mix" holds two of its three tracks.
inline void writeMusicLibrary(const QDir &dir)
{
    using musiclibrary::Playlist;
    using musiclibrary::Track;
    const QString path = dir.filePath(QStringLiteral("Library.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(musiclibrary::library(
        {Track{1, QStringLiteral("Opening"), QStringLiteral("Band"), 61000, {}},
         Track{2, QStringLiteral("Harbour Lights"), QStringLiteral("Band"), 185000, {}},
         Track{3, QStringLiteral("Last Train"), QStringLiteral("Band"), 242000, {}}},
        {Playlist{QStringLiteral("Library"), QStringLiteral("Master"), QStringLiteral("M"), QString(), {1, 2, 3}},
         Playlist{QStringLiteral("Road Mix"), QString(), QStringLiteral("R"), QString(), {3, 2}}}));
    QSettings().setValue(QStringLiteral("FTMusicLibraryPath"), path);
}
inline const char kMusicPlaylist[] = "Road Mix";

// Photos: the user's Shotwell library, its photos real pictures, each of its own colour (given
// in `colours`, photo 1 first); its album "Landscape" holds photos 16 and 17, which have no
// titles (their file names stand for them).
inline void writePhotoLibrary(const QDir &dir, QList<QRgb> *colours = nullptr)
{
    ASSERT_NO_FATAL_FAILURE(writeShotwellLibrary());
    const QString pictures = dir.filePath(QStringLiteral("Pictures"));
    QDir().mkpath(pictures);
    for (int photo = 1; photo <= 21; ++photo) {
        const QRgb colour = QColor::fromHsv((photo * 37) % 360, 255, 255).rgb();
        if (colours)
            *colours << colour;
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(QColor(colour));
        ASSERT_TRUE(picture.save(pictures + QString::asprintf("/IMG_%04d.png", photo)));
    }
    const QString db = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                       + QStringLiteral("/shotwell/data/photo.db");
    QString error;
    ASSERT_TRUE(ShotwellFixture::exec(
        db, {QStringLiteral("UPDATE PhotoTable SET filename = '%1/IMG_' || printf('%04d', id) || '.png'").arg(pictures)},
        &error))
        << qPrintable(error);
}
inline const char kPhotoAlbum[] = "Landscape";

// Video: a folder holding one clip.
inline QString writeMovies(const QDir &dir)
{
    const QString movies = dir.filePath(QStringLiteral("Movies"));
    QDir().mkpath(movies);
    EXPECT_TRUE(writeVideoClip(movies + QStringLiteral("/clip.mp4"), "mpeg4", 20));
    return movies;
}

// Files & Data: a folder of two files and a folder.
inline QString writeFolder(const QDir &dir)
{
    const QString files = dir.filePath(QStringLiteral("Backup"));
    QDir().mkpath(files + QStringLiteral("/Letters"));
    for (const char *name : {"Budget.ods", "Notes.txt"}) {
        QFile file(files + QLatin1Char('/') + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("content");
    }
    return files;
}

// What every data holder of a template of `category` shows, filled from the fixtures above.
inline QString filledText(const QString &category)
{
    if (category == QLatin1String("Music"))
        return QStringLiteral("1\tLast Train\t4:02\n2\tHarbour Lights\t3:05");
    if (category == QLatin1String("Photos"))
        return QStringLiteral("IMG_0016.png, IMG_0017.png");
    if (category == QLatin1String("Video"))
        return QStringLiteral("1\tclip");
    return QStringLiteral("Budget.ods\nLetters\nNotes.txt");
}

// The text of every data holder (a text box or circle text with a data format) of page 0 of
// every design element, in order.
inline QStringList holderTexts(CADocument *document)
{
    QStringList texts;
    for (unsigned e = 0; e < document->designElementsCount(); ++e)
        for (bool back : {false, true})
            for (CFTComponent *component : GetRespondingComponentsFromComponents(
                     document->designByIndex(e)->GetComponents(0, back, false), kSituationContent)) {
                auto *box = dynamic_cast<CFTTextExt *>(component);
                auto *circle = dynamic_cast<CFTCircleText *>(component);
                const QString format = box ? box->GetFormatString().getData()
                                       : circle ? circle->GetFormatString().getData()
                                                : QString();
                if (format.isEmpty())
                    continue;
                const std::unique_ptr<QTextDocument> text = component->GetAttributedString();
                texts << (text ? text->toPlainText() : QString());
            }
    return texts;
}

} // namespace lumora::test::templatesources
