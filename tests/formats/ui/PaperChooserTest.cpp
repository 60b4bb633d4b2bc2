// The paper chooser and its preview, the automatic paper choice and the mailed paper.

#include "PaperUiTestSupport.h"

#include "common/TestSupport.h"
#include "formats/CCDPaperFormats.h"
#include "formats/FTPaperChoice.h"
#include "formats/CCDDesignElementFormat.h"
#include "formats/ui/CCDCustomPaperFormatController.h"
#include "formats/ui/CCDCustomPaperFormatEditor.h"
#include "formats/ui/CCDPaperInterface.h"
#include "formats/ui/CCDPaperSelectionController.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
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
    // Prepared for a CD cover: the papers with a cover label, then plain paper; the paper selected.
    EXPECT_EQ(listed(c->predefinedTable()),
              (QStringList{"Avery Cover Sheet", "Memorex Cover Glossy", "US Plain", "A4 Plain"}));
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
              "LightScribe Full Label", "LightScribe Title Label", "US Plain", "A4 Plain"}},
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

namespace {

// The print dialog's side of the chooser: the paper it was handed (null: plain paper).
struct PrintDialogStandIn : CCDPaperChoiceDelegate
{
    int calls = 0;
    CCDPaperFormatPtr paper;
    QString size;
    void setPaperFormat(const CCDPaperFormatPtr &p, const QString &s, bool) override
    {
        ++calls;
        paper = p;
        size = s;
    }
};

int rowOf(const QTableWidget *t, const QString &text)
{
    for (int i = 0; i < t->rowCount(); ++i)
        if (t->item(i, 0)->text() == text)
            return i;
    return -1;
}

} // namespace

// A double click on a paper, or on a label of its sheet, does what the OK button shown does:
// adds design elements when the chooser was opened to add, replaces the paper otherwise.
TEST_F(PaperUiTest, DoubleClickDoesWhatOkDoes)
{
    QMainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *c = CCDPaperSelectionController::sharedPaperSelectionController();
    for (const bool adding : {true, false}) {
        for (const bool onSheet : {false, true}) {
            SCOPED_TRACE(adding ? "opened to add" : "opened to replace");
            SCOPED_TRACE(onSheet ? "on the sheet" : "on the list");
            int code = -1;
            QString paper;
            int kind = -1;
            c->setCurrentFormat(QStringLiteral("Avery Two Discs"), 3, nullptr, false);
            CCDPaperInterface::openPaperChooser(&window, adding,
                                                [&](int end, const CCDPaperFormatPtr &p, const CCDLabelFormat *l) {
                                                    code = end;
                                                    paper = p ? p->idString() : QString();
                                                    kind = l ? l->labelType() : -1;
                                                });
            ASSERT_TRUE(QTest::qWaitForWindowExposed(c));
            ASSERT_EQ(c->addButton()->isVisible(), adding);
            if (onSheet) {
                const QRectF disc = c->paperView()->labelOutlineInView(1).boundingRect();
                QTest::mouseDClick(c->paperView(), Qt::LeftButton, {},
                                   (disc.center() + QPointF(0, disc.height() * 0.35)).toPoint());
            } else {
                QTableWidget *t = c->predefinedTable();
                const QPoint row = t->visualItemRect(t->item(0, 0)).center();
                QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, row);
                QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, row);
            }
            EXPECT_FALSE(c->isVisible());
            EXPECT_EQ(code, adding ? 3 : 2);
            EXPECT_EQ(paper, QStringLiteral("Avery Two Discs"));
            EXPECT_EQ(kind, 3);
        }
    }
}

// Both pages of the chooser fit a 1366 x 768 screen with room for a panel and a title bar, and
// a visit to the custom paper editor puts the window back where it stood, however often.
TEST_F(PaperUiTest, ChooserFitsASmallScreenAndStaysPut)
{
    auto *c = CCDPaperSelectionController::sharedPaperSelectionController();
    c->setCurrentFormat(QStringLiteral("Avery Two Discs"), 3, nullptr, false);
    c->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c));
    c->move(120, 60);
    lumora::test::drainEvents();
    const QRect start = c->geometry();
    const QSize room(1366, 768 - 90);
    auto fits = [&](const char *page) {
        SCOPED_TRACE(page);
        c->layout()->activate();
        EXPECT_LE(c->minimumSizeHint().width(), room.width());
        EXPECT_LE(c->minimumSizeHint().height(), room.height());
        EXPECT_LE(c->minimumWidth(), room.width());
        EXPECT_LE(c->minimumHeight(), room.height());
    };
    fits("papers");
    EXPECT_LE(start.width(), room.width());
    EXPECT_LE(start.height(), room.height());
    CCDCustomPaperFormatController *list = c->customPaperController();
    for (int visit = 0; visit < 3; ++visit) {
        SCOPED_TRACE(visit);
        c->tabView()->setCurrentIndex(1);
        QTest::mouseClick(list->createButton(), Qt::LeftButton);
        ASSERT_EQ(c->pages()->currentWidget(), list->editor());
        fits("editor");
        EXPECT_EQ(c->geometry().top(), start.top());
        QTest::mouseClick(list->editor()->cancelButton(), Qt::LeftButton);
        ASSERT_EQ(c->pages()->currentIndex(), 0);
        EXPECT_EQ(c->geometry(), start);
    }
    fits("papers again");
}

// Every kind of design element finds at least plain paper ("US Plain", "A4 Plain"), listed
// below the sheets of its kind; plain paper shows the element's own shape centred on the page,
// turned when only so it fits, and hands the print dialog no paper with its page size.
TEST_F(PaperUiTest, EveryKindOffersPlainPaper)
{
    auto *c = CCDPaperSelectionController::sharedPaperSelectionController();
    c->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c));
    const QStringList plain{QStringLiteral("US Plain"), QStringLiteral("A4 Plain")};
    QComboBox *kinds = c->elementPopUp();
    ASSERT_EQ(kinds->count(), 43); // "All" and 42 kinds
    for (int i = 1; i < kinds->count(); ++i) {
        const int kind = kinds->itemData(i).toInt();
        SCOPED_TRACE(kind);
        const CCDPaperFormatPtr chosen = FTPaperChoice::paperFormatWithDesignElementType(kind, {}, {}, {}, 0);
        c->setCurrentFormat(chosen ? chosen->idString() : QString(), kind, nullptr, false);
        EXPECT_EQ(c->currentTabIdentifier(), CCDPaperSelectionController::Predefined);
        const QStringList papers = listed(c->predefinedTable());
        ASSERT_GE(papers.size(), 2);
        EXPECT_EQ(papers.mid(papers.size() - 2), plain);
        ASSERT_TRUE(c->getSelectedFormat());
        EXPECT_EQ(c->getSelectedFormat()->idString(), chosen ? chosen->idString() : plain.first());
        EXPECT_TRUE(c->addButton()->isEnabled());
    }

    // A DVD cover (273 x 183 mm) lies turned and centred on A4; the chosen label is the cover
    // itself, unturned.
    const CCDDesignElementFormat cover = *CCDDesignElementFormat::designElementFormat(10);
    c->setCurrentFormat(QString(), 10, nullptr, false);
    clickRow(c->predefinedTable(), rowOf(c->predefinedTable(), QStringLiteral("A4 Plain")));
    const CCDPaperFormatPtr a4 = c->getSelectedFormat();
    ASSERT_TRUE(a4);
    EXPECT_EQ(c->paperView()->paperFormat(), a4);
    ASSERT_EQ(a4->labelCount(), 1);
    const CCDLabelFormat &onPage = a4->labelArray().at(0);
    const QSizeF page = CCDPaperFormat::paperSizeForPaperFormat(*a4);
    EXPECT_NEAR(onPage.width(), cover.getHeight(), 0.01);
    EXPECT_NEAR(onPage.height(), cover.getWidth(), 0.01);
    EXPECT_NEAR(onPage.x() + onPage.width() / 2, page.width() / 2, 0.01);
    EXPECT_NEAR(onPage.y() + onPage.height() / 2, page.height() / 2, 0.01);
    ASSERT_TRUE(c->getSelectedLabel());
    EXPECT_EQ(c->getSelectedLabel()->labelType(), 10);
    EXPECT_NEAR(c->getSelectedLabel()->width(), cover.getWidth(), 0.01);
    // Plain paper is no sheet to customize and is not remembered among the recent papers.
    EXPECT_FALSE(c->customPaperController()->customizeButton()->isEnabled());

    // In the print dialog's chooser it stands for no paper, with its page size.
    PrintDialogStandIn dialog;
    c->setPrintViewDelegate(&dialog);
    c->setDialogMode(true);
    QTest::mouseClick(c->addButton(), Qt::LeftButton);
    c->setPrintViewDelegate(nullptr);
    EXPECT_EQ(dialog.calls, 1);
    EXPECT_FALSE(dialog.paper);
    EXPECT_EQ(dialog.size, QStringLiteral("A4"));
    EXPECT_FALSE(CCDRecentPapers::recentArray().contains(QStringLiteral("A4 Plain")));
}
