// The subfolders of a picture folder, as the picture sources pane and the import pane list them:
// each folder's by name as a file manager sorts them (ignoring case, numbers by their value),
// so that a long list in pages can be searched by the pages' first and last names.
#include "media/catalog/CCPictureFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

TEST(PictureFolder, SubfoldersAreListedByNameIgnoringCaseWithNumbersByTheirValue)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Made in an order of their own; the application bundle is no folder of pictures.
    for (const char *folder : {"Zoo", "trip 9", "Trip 10", "b", "A/X10", "A/x2", "Album 007", "Album 7", "Album 70", "Tool.app"})
        ASSERT_TRUE(QDir(root.path()).mkpath(QString::fromUtf8(folder)));

    QStringList listed;
    for (const CCPictureFolder::Subfolder &sub : CCPictureFolder::subfolders(root.path()))
        listed << QString(2 * sub.level, QLatin1Char(' ')) + QDir(root.path()).relativeFilePath(sub.path).section('/', -1);
    EXPECT_EQ(listed, (QStringList{"A", "  x2", "  X10", "Album 007", "Album 7", "Album 70", "b", "trip 9", "Trip 10", "Zoo"}))
        << listed.join(", ").toStdString();
}
