#pragma once
// What the tests of the print dialog share: the shipped formats with no recent papers, printers
// of the test's own with drivers (PPDs) of their own, and the dialog's lists read and chosen
// from as a user does.
#include "PrintingTestSupport.h"

#include "formats/CCDDesignElementFormat.h"
#include "formats/CCDPageSizeFormats.h"
#include "formats/CCDPaperFormats.h"
#include "formats/FTPaperChoice.h"
#include "printing/CCDTrayPrinters.h"
#include "printing/ui/CCDPrintViewController.h"
#include "printing/ui/CCDPrinters.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

namespace dialogtest {

inline QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Picks the item titled `title` as a click would.
inline void choose(QComboBox *box, const QString &title)
{
    const int index = box->findText(title);
    ASSERT_GE(index, 0) << title.toStdString();
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

// The print dialog File > Print… opened (null when none is shown).
inline CCDPrintViewController *shownPrintDialog()
{
    CCDPrintViewController *dialog = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<CCDPrintViewController *>(w); found && found->isVisible())
            dialog = found;
    return dialog;
}

// A print dialog test: the shipped formats read anew, no recent papers, and the printers given
// to usePrinters (none until then). Dialogs left open are closed after the test.
class PrintDialogFixture : public printingtest::PrintingTest
{
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        qputenv("LUMORA_RESOURCE_DIR", QByteArrayLiteral(LUMORA_SOURCE_DIR "/resources"));
        resetFormats();
        CCDRecentPapers::load();
    }
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<CCDPrintViewController *>(w))
                d->close();
        QTest::qWait(0);
        CCDPrinters::setNamesProvider({});
        CCDTrayPrinters::setPpdProvider({});
        qunsetenv("LUMORA_RESOURCE_DIR");
        resetFormats();
        PrintingTest::TearDown();
    }

    // The printers the dialogs list, and each one's driver description.
    static void usePrinters(const QStringList &names, std::function<QByteArray(const QString &queue)> ppd)
    {
        CCDPrinters::setNamesProvider([names] { return names; });
        CCDTrayPrinters::setPpdProvider(std::move(ppd));
    }
    static void resetFormats()
    {
        CCDDesignElementFormat::resetForTesting();
        CCDPageSizeFormats::resetForTesting();
        CCDPaperFormats::resetForTesting();
    }
};

} // namespace dialogtest
