// The paper chooser and its preview, the automatic paper choice and the mailed paper.

#include "PaperUiTestSupport.h"

#include "common/TestSupport.h"
#include "formats/CCDPaperFormats.h"
#include "formats/FTPaperChoice.h"
#include "formats/ui/CCDCustomPaperFormatController.h"
#include "formats/ui/CCDPaperSelectionController.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QUrlQuery>

namespace {

QStringList listed(const QTableWidget *t)
{
    QStringList out;
    for (int i = 0; i < t->rowCount(); ++i)
        out << t->item(i, 0)->text();
    return out;
}

void clickRow(QTableWidget *t, int row)
{
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(t->item(row, 0)).center());
}

} // namespace

TEST_F(PaperUiTest, ChooserListsFiltersAndSearches)
{
    auto *c = CCDPaperSelectionController::sharedPaperSelectionController();
    c->setCurrentFormat(QStringLiteral("Memorex Cover Glossy"), 4, nullptr, false);
    c->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c));
    // Prepared for a CD cover: the papers with a cover label, the paper selected.
    EXPECT_EQ(listed(c->predefinedTable()), (QStringList{"Avery Cover Sheet", "Memorex Cover Glossy"}));
    EXPECT_EQ(c->getSelectedFormat()->idString(), QStringLiteral("Memorex Cover Glossy"));
    EXPECT_EQ(c->paperNameText()->text(), QStringLiteral("Memorex Cover Glossy"));

    // Pop-ups: "All", a separator, makers; sizes end with "Other"; kinds start with 3.
    EXPECT_EQ(c->manufacturerPopUp()->itemText(0), QStringLiteral("All"));
    EXPECT_TRUE(c->manufacturerPopUp()->itemData(1, Qt::AccessibleDescriptionRole).toString() == "separator");
    EXPECT_EQ(c->manufacturerPopUp()->itemText(2), QStringLiteral("Avery"));
    EXPECT_EQ(c->paperSizePopUp()->itemText(c->paperSizePopUp()->count() - 1), QStringLiteral("Other"));
    EXPECT_EQ(c->elementPopUp()->itemData(0).toInt(), -1);
    EXPECT_EQ(c->elementPopUp()->itemData(1).toInt(), 3);
    EXPECT_EQ(c->elementPopUp()->itemData(15).toInt(), 0);

    // The element pop-up on "All", then searches.
    c->elementPopUp()->setCurrentIndex(0);
    QMetaObject::invokeMethod(c->elementPopUp(), "activated", Q_ARG(int, 0));
    struct Case
    {
        const char *search;
        QStringList papers;
    };
    const Case cases[] = {
        {"avery cover", {"Avery Cover Sheet"}},
        {"avery cover ", {"Avery Cover Sheet"}},
        {"epson r300", {"Epson Tray Type 1 (CD Tray)"}},
        {" ", {}},
        {"", {"Avery Two Discs", "Avery Cover Sheet", "Memorex Cover Glossy", "Epson Tray Type 1 (CD Tray)",
              "LightScribe Full Label", "LightScribe Title Label"}},
    };
    for (const Case &k : cases) {
        c->searchField()->clear();
        QTest::keyClicks(c->searchField(), QString::fromLatin1(k.search));
        EXPECT_EQ(listed(c->predefinedTable()), k.papers) << k.search;
    }
    // The disc kind lists every direct-to-disc paper.
    c->elementPopUp()->setCurrentIndex(c->elementPopUp()->findData(3));
    QMetaObject::invokeMethod(c->elementPopUp(), "activated", Q_ARG(int, 1));
    EXPECT_TRUE(listed(c->predefinedTable()).contains(QStringLiteral("Epson Tray Type 1 (CD Tray)")));
    EXPECT_FALSE(listed(c->predefinedTable()).contains(QStringLiteral("Avery Cover Sheet")));
}

TEST_F(PaperUiTest, ChooserOkRecordsRecentPapers)
{
    auto *c = CCDPaperSelectionController::sharedPaperSelectionController();
    c->setCurrentFormat(QStringLiteral("Avery Cover Sheet"), 4, nullptr, true);
    c->setAddElements(false);
    c->open();
    QTest::mouseClick(c->replaceButton(), Qt::LeftButton);
    EXPECT_EQ(c->result(), 2);
    c->setCurrentFormat(QStringLiteral("Avery Two Discs"), 3, nullptr, true);
    c->setAddElements(true);
    c->setSelectable(false);
    c->open();
    QTest::mouseClick(c->addButton(), Qt::LeftButton);
    EXPECT_EQ(c->result(), 3);
    EXPECT_EQ(QSettings().value("PapperSelectionRecentList").toStringList(),
              (QStringList{"Avery Two Discs", "Avery Cover Sheet"}));
    // At most 25: made-up identifiers are dropped, so fill with custom papers.
    for (int i = 0; i < 30; ++i) {
        auto p = std::make_shared<CCDPaperFormat>();
        p->setId(QStringLiteral("Mine %1").arg(i));
        CCDPaperFormats::sharedCustomFormats() << p;
        CCDRecentPapers::record(p->idString());
    }
    EXPECT_EQ(CCDRecentPapers::recentArray().size(), 25);
    EXPECT_EQ(CCDRecentPapers::recentArray().first(), QStringLiteral("Mine 29"));

    // Recent tab: "Delete Selected" removes one entry; "Clear List" asks first.
    c->updateRecentList();
    c->show();
    c->tabView()->setCurrentIndex(2);
    clickRow(c->recentTable(), 1);
    QTest::mouseClick(c->clearCurrentButton(), Qt::LeftButton);
    EXPECT_EQ(c->recentTable()->rowCount(), 24);
    EXPECT_FALSE(listed(c->recentTable()).contains(QStringLiteral("Mine 28")));
    answer = false;
    QTest::mouseClick(c->clearAllButton(), Qt::LeftButton);
    EXPECT_EQ(c->recentTable()->rowCount(), 24);
    answer = true;
    QTest::mouseClick(c->clearAllButton(), Qt::LeftButton);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(c->recentTable()->rowCount(), 0);
    EXPECT_TRUE(QSettings().value("PapperSelectionRecentList").toStringList().isEmpty());
}

TEST_F(PaperUiTest, ChooserDividerStoresModelsHeight)
{
    auto *c = CCDPaperSelectionController::sharedPaperSelectionController();
    c->setCurrentFormat(QStringLiteral("Avery Two Discs"), 3, nullptr, true);
    c->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c));
    QSplitter *split = c->splitView();
    const int total = split->sizes().value(0) + split->sizes().value(1);
    // A drag of the handle to leave the models pane 100 high.
    QSplitterHandle *handle = split->handle(1);
    const int y = total - 100 - split->handleWidth();
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(5, 2));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 2 + (y - split->sizes().value(0))), handle->mapToGlobal(QPointF(5, 2)),
                     Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(5, 2));
    EXPECT_DOUBLE_EQ(QSettings().value("FTPaperSplitterPosition").toDouble(), split->sizes().value(1) + 2.0);
}

TEST_F(PaperUiTest, PreviewClicksSelectLabelsAndConfirm)
{
    auto *c = CCDPaperSelectionController::sharedPaperSelectionController();
    c->setCurrentFormat(QStringLiteral("Avery Two Discs"), 3, nullptr, true);
    c->setSelectable(true);
    c->setAddElements(false);
    c->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c));
    CCDPaperPreview *preview = c->paperView();
    ASSERT_EQ(preview->paperFormat()->labelCount(), 2);
    // A point on a disc's ring, between its hole and its edge.
    auto onRing = [preview](int label) {
        const QRectF r = preview->labelOutlineInView(label).boundingRect();
        return (r.center() + QPointF(0, r.height() * 0.35)).toPoint();
    };
    const QPoint second = onRing(1);
    QTest::mouseClick(preview, Qt::LeftButton, {}, second);
    EXPECT_EQ(preview->selectedLabelIndex(), 1);
    EXPECT_FALSE(c->designTypeText()->text().isEmpty());
    EXPECT_FALSE(c->paperSizeText()->text().isEmpty());
    // Between the labels (in the hole and beside them) nothing changes and nothing confirms.
    const QPoint beside = preview->labelOutlineInView(0).boundingRect().topLeft().toPoint() + QPoint(-5, 0);
    QTest::mouseClick(preview, Qt::LeftButton, {}, beside);
    QTest::mouseDClick(preview, Qt::LeftButton, {}, beside);
    EXPECT_EQ(preview->selectedLabelIndex(), 1);
    EXPECT_TRUE(c->isVisible());
    // The selected label is drawn in the selection colour.
    const QColor highlight = preview->palette().color(QPalette::Active, QPalette::Highlight);
    const QPointF origin((preview->width() - preview->picture().width()) / 2.0,
                         (preview->height() - preview->picture().height()) / 2.0);
    EXPECT_EQ(preview->picture().pixelColor((QPointF(second) - origin).toPoint()), highlight);
    lumora::test::saveArtifact(c->grab().toImage(), QStringLiteral("paper-chooser-predefined.png"));
    // A double click on a label confirms.
    const QPoint first = onRing(0);
    QTest::mouseDClick(preview, Qt::LeftButton, {}, first);
    EXPECT_EQ(preview->selectedLabelIndex(), 0);
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(c->result(), 2);

    // Not selectable: no label in the selection colour.
    c->setSelectable(false);
    bool any = false;
    for (int y = 0; y < preview->picture().height(); y += 2)
        for (int x = 0; x < preview->picture().width(); x += 2)
            any = any || preview->picture().pixelColor(x, y) == highlight;
    EXPECT_FALSE(any);
}

TEST_F(PaperUiTest, PreviewDrawsLightScribeRings)
{
    CCDPaperPreview preview;
    preview.resize(300, 300);
    preview.setFormat(CCDPaperFormats::getShared().paperFormatById(QStringLiteral("LightScribe Title Label")), nullptr);
    const QImage &pic = preview.picture();
    ASSERT_FALSE(pic.isNull());
    const double k = pic.height() / (120 * 72 / 25.4);
    const QPoint c(pic.width() / 2, pic.height() / 2);
    auto at = [&](double mmRadius) { return pic.pixelColor(c.x() + int(mmRadius * 72 / 25.4 * k), c.y()); };
    // Ring from 62.8 to 73 mm: its edges are black lines; inside the hole the disc outline shows white.
    auto dark = [](const QColor &col) { return col.lightness() < 250; };
    bool outer = false, inner = false;
    for (double r = 36.0; r <= 37.0; r += 0.05)
        outer = outer || dark(at(r));
    for (double r = 30.9; r <= 31.9; r += 0.05)
        inner = inner || dark(at(r));
    EXPECT_TRUE(outer);
    EXPECT_TRUE(inner);
    EXPECT_EQ(at(34), QColor(Qt::white));
}

TEST_F(PaperUiTest, ChooserScreenshotsOfItsTabs)
{
    auto *c = CCDPaperSelectionController::sharedPaperSelectionController();
    auto p = std::make_shared<CCDPaperFormat>(CCDPaperFormats::getShared().paperFormatById("Avery Two Discs")->copy());
    p->setId(QStringLiteral("My Discs"));
    ASSERT_TRUE(CCDPaperFormats::addCustomPaperFormat(p));
    CCDRecentPapers::record(QStringLiteral("Avery Cover Sheet"));
    c->updateRecentList();
    c->customPaperController()->updateControls();
    c->setCurrentFormat(QStringLiteral("Avery Two Discs"), 3, nullptr, true);
    c->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c));
    c->tabView()->setCurrentIndex(1);
    clickRow(c->customPaperController()->tableView(), 0);
    EXPECT_EQ(c->getSelectedFormat(), p);
    EXPECT_EQ(c->paperNameText()->text(), QStringLiteral("My Discs"));
    lumora::test::saveArtifact(c->grab().toImage(), QStringLiteral("paper-chooser-custom.png"));
    c->tabView()->setCurrentIndex(2);
    clickRow(c->recentTable(), 0);
    EXPECT_EQ(c->paperNameText()->text(), QStringLiteral("Avery Cover Sheet"));
    lumora::test::saveArtifact(c->grab().toImage(), QStringLiteral("paper-chooser-recent.png"));
}

TEST_F(PaperUiTest, AutomaticPaperChoice)
{
    auto custom = std::make_shared<CCDPaperFormat>();
    custom->setId(QStringLiteral("Avery"));
    CCDPaperFormats::sharedCustomFormats() << custom;
    struct Case
    {
        const char *stored, *preferred;
        QStringList others;
        int media, type;
        const char *expected;
    };
    const Case cases[] = {
        // A stored paper without a label of the type still wins.
        {"Avery Cover Sheet", "", {}, 0, 3, "Avery Cover Sheet"},
        // A part of a longer standard identifier finds the standard paper before the custom one.
        {"Avery", "", {}, 0, 3, "Avery Two Discs"},
        {"", "Memorex Cover Glossy", {}, 0, 4, "Memorex Cover Glossy"},
        {"", "Avery Two Discs", {"Memorex Cover Glossy"}, 0, 4, "Memorex Cover Glossy"},
        {"", "", {}, 2, 4, "LightScribe Full Label"},
        {"", "", {}, 1, 4, "Epson Tray Type 1 (CD Tray)"},
        {"", "", {}, 0, 4, "Avery Cover Sheet"},
        {"", "", {}, 0, 18, nullptr},
    };
    for (const Case &k : cases) {
        const CCDPaperFormatPtr p = FTPaperChoice::paperFormatWithDesignElementType(
            k.type, QString::fromLatin1(k.stored), k.others, QString::fromLatin1(k.preferred), k.media);
        EXPECT_EQ(p ? p->idString() : QString(), k.expected ? QString::fromLatin1(k.expected) : QString()) << k.stored;
    }
    // The recent papers of the medium come before the further identifiers.
    CCDRecentPapers::record(QStringLiteral("Memorex Cover Glossy"));
    EXPECT_EQ(FTPaperChoice::paperFormatWithDesignElementType(4, {}, {"Avery Cover Sheet"}, {}, 0)->idString(),
              QStringLiteral("Memorex Cover Glossy"));
    EXPECT_FALSE(FTPaperChoice::paperFormatWithDesignElementType(4, {}, {}, {}, 1)->idString().startsWith("Memorex"));
}

TEST_F(PaperUiTest, MailedPaperOpensTheMailAddressWithTheText)
{
    auto *c = CCDPaperSelectionController::sharedPaperSelectionController();
    c->setCurrentFormat(QStringLiteral("Avery Cover Sheet"), 4, nullptr, true);
    c->sendPaperMail();
    ASSERT_EQ(mails.size(), 1);
    const QUrl url = mails.first();
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    // The address has no query of its own: the body starts it.
    EXPECT_EQ(url.path(), QStringLiteral("papers@lumora.example.org"));
    const QString body = QUrlQuery(url).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    EXPECT_TRUE(body.startsWith(QStringLiteral("Printer: write your printer model here\u2026\n")));
    EXPECT_TRUE(body.contains(QStringLiteral("Description:\n\n<")));
    EXPECT_TRUE(body.contains(QStringLiteral("Avery Cover Sheet")));
    FTPaperChoice::sendPaperFormat(nullptr);
    EXPECT_EQ(mails.size(), 1);
}
