#include "common/DataHolderSupport.h"
#include "document/CADocument.h"
#include "model/CFTADocument.h"
#include "model/CFTCircleText.h"
#include "model/CFTDocumentController.h"
#include "model/CFTPicture.h"
#include "model/CFTTextExt.h"
#include "model/FTComponentClasses.h"
#include "shell/CCDDataHolders.h"

#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

QImage filled(const QColor &colour)
{
    return lumora::test::filledPicture(colour);
}

// Two design elements, each with three replaceable pictures and one that is not, a formatted
// text box and a circle text, and a vertical box that must stay as it is.
struct Project
{
    CADocument document{std::make_unique<CFTDocumentController>()};
    QList<QList<CFTPicture *>> pictures;
    QList<CFTTextExt *> lists;
    CFTTextExt *vertical = nullptr;
    CFTCircleText *circle = nullptr;

    Project()
    {
        for (int e = 0; e < 2; ++e) {
            auto *element = new CFTADocument();
            document.addDesignElement(element);
            pictures << lumora::test::addHolderPictures(element);
            auto *box = new CFTTextExt(10, 100, 200, 80);
            box->SetString(CDDString("sample"));
            box->SetFormatString(CDDString("#NO. #SN"));
            box->SetDelimeterString(CDDString(e == 0 ? ", " : "\n"));
            box->setNeedAutoAdjustTabstops(true);
            element->AddObject(box, 0, false, false);
            lists << box;
            if (e == 0) {
                vertical = new CFTTextExt(10, 200, 100, 100);
                vertical->SetString(CDDString("upright"));
                vertical->SetVerticalForms(true);
                vertical->SetFormatString(CDDString("#SN"));
                vertical->SetDelimeterString(CDDString("\n"));
                element->AddObject(vertical, 0, false, false);
                circle = new CFTCircleText(0, 0, 300, 300, nullptr);
                circle->SetFormatString(CDDString("#SN"));
                circle->SetDelimeterString(CDDString(" / "));
                element->AddObject(circle, 0, false, false);
            }
        }
    }
    QColor colourOf(int element, int i) const
    {
        return pictures[element][i]->objectImage()->image().pixelColor(0, 0);
    }
};

const QList<CCDDataHolders::Record> kTracks{{{"#NO", "1"}, {"#SN", "Intro"}}, {{"#NO", "2"}, {"#SN", "Outro"}}};

} // namespace

TEST(DataHolders, TextHoldersReceiveEveryRecordInTheirFormat)
{
    FTRegisterComponentClasses();
    EXPECT_TRUE(CCDDataHolders::isFormatAvailable(kTracks, "#SN - #XX"));
    EXPECT_FALSE(CCDDataHolders::isFormatAvailable(kTracks, "#PN"));
    EXPECT_FALSE(CCDDataHolders::isFormatAvailable({}, "#SN"));
    EXPECT_EQ(CCDDataHolders::formatList(kTracks, "#NO\t#SN (#XX)", "\n"), QStringLiteral("1\tIntro ()\n2\tOutro ()"));

    Project project;
    CCDDataHolders::rearrangeTextualDataHolders(&project.document, kTracks);
    EXPECT_EQ(project.lists[0]->textStorage()->toPlainText(), QStringLiteral("1. Intro, 2. Outro"));
    EXPECT_EQ(project.lists[1]->textStorage()->toPlainText(), QStringLiteral("1. Intro\n2. Outro"));
    // ", " clears the tab-stop adjustment; "\n" keeps it.
    EXPECT_FALSE(project.lists[0]->needAutoAdjustTabstops());
    EXPECT_TRUE(project.lists[1]->needAutoAdjustTabstops());
    EXPECT_EQ(project.lists[0]->GetFormatString().getData(), QStringLiteral("#NO. #SN"));
    EXPECT_EQ(project.vertical->textStorage()->toPlainText(), QStringLiteral("upright"));
    EXPECT_EQ(project.circle->plainText(), QStringLiteral("Intro / Outro"));
}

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

    // A cancel after the fourth visited component keeps what was dealt.
    Project project;
    const auto loaded = CCDDataHolders::loadPictures({{{"image", filled(Qt::red)}}});
    int visited = 0;
    EXPECT_EQ(CCDDataHolders::rearrangeImageDataHolders(&project.document, loaded, [&] { return ++visited <= 4; }), 2);
    EXPECT_EQ(project.colourOf(0, 0), QColor(Qt::red));
    EXPECT_EQ(project.colourOf(0, 2), QColor(Qt::gray));
    EXPECT_EQ(project.colourOf(1, 0), QColor(Qt::gray));
    EXPECT_EQ(CCDDataHolders::countVisitedComponents(&project.document), 12);
}
