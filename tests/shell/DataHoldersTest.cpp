#include "common/DataHolderSupport.h"
#include "document/CADocument.h"
#include "model/CFTADocument.h"
#include "model/CFTDocumentController.h"
#include "model/CFTPicture.h"
#include "model/FTComponentClasses.h"
#include "shell/CCDDataHolders.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QImage filled(const QColor &colour)
{
    return lumora::test::filledPicture(colour);
}

// Two design elements, each with three replaceable pictures and one that is not.
struct Project
{
    CADocument document{std::make_unique<CFTDocumentController>()};
    QList<QList<CFTPicture *>> pictures;

    Project()
    {
        for (int e = 0; e < 2; ++e) {
            auto *element = new CFTADocument();
            document.addDesignElement(element);
            pictures << lumora::test::addHolderPictures(element);
        }
    }
    QColor colourOf(int element, int i) const
    {
        return pictures[element][i]->objectImage()->image().pixelColor(0, 0);
    }
};

} // namespace

TEST(DataHolders, PicturesAreDealtInTurnPerDesignElement)
{
    FTRegisterComponentClasses();
    QTemporaryDir folder;
    const QString green = folder.filePath("green.png");
    ASSERT_TRUE(filled(Qt::green).save(green));
    struct Case
    {
        QList<QVariantMap> entries;
        QList<QColor> expected; // of the three holders, in each element
    };
    const Case cases[] = {
        {{{{"image", filled(Qt::red)}}, {{"image", filled(Qt::blue)}}}, {Qt::red, Qt::blue, Qt::red}},
        // An entry that gives no picture is passed over.
        {{{{"image", filled(Qt::red)}}, {{"Image Path", "/nonexistent/x.png"}}, {{"Image Path", green}}},
         {Qt::red, Qt::green, Qt::red}},
    };
    for (const Case &c : cases) {
        Project project;
        const auto loaded = CCDDataHolders::loadPictures(c.entries);
        EXPECT_EQ(CCDDataHolders::rearrangeImageDataHolders(&project.document, loaded), 6);
        for (int e = 0; e < 2; ++e)
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(project.colourOf(e, i), c.expected[i]) << e << " " << i;
        // The picture taken from a file refers to a copy of it.
        if (c.expected[1] == QColor(Qt::green)) {
            EXPECT_TRUE(project.pictures[0][1]->getDataRef().getData().endsWith(".png"));
        }
        EXPECT_EQ(project.pictures[0][0]->getDataRef().getData(), QString());
    }

    // A cancel after the third visited component keeps what was dealt.
    Project project;
    const auto loaded = CCDDataHolders::loadPictures({{{"image", filled(Qt::red)}}});
    int visited = 0;
    EXPECT_EQ(CCDDataHolders::rearrangeImageDataHolders(&project.document, loaded, [&] { return ++visited <= 3; }), 2);
    EXPECT_EQ(project.colourOf(0, 0), QColor(Qt::red));
    EXPECT_EQ(project.colourOf(0, 2), QColor(Qt::gray));
    EXPECT_EQ(project.colourOf(1, 0), QColor(Qt::gray));
    EXPECT_EQ(CCDDataHolders::countVisitedComponents(&project.document), 8);
}
