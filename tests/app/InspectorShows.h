#pragma once

// What the inspector's Design Element sheet shows of the front document window, for the tests
// that check it follows that window.

#include "inspector/InspectorController.h"
#include "mainwindow/CCMainWindowController.h"
#include "platform/KeyValueObjectController.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace lumora::test {

struct InspectorShown
{
    QString summary; // "Type: …\nMedia: …"
    bool summaryEnabled = false;
    bool changeEnabled = false;      // Change Element
    QString outerDiameter;           // a disc's diameters, as the fields show them
    QString innerDiameter;
    KeyValueObject *front = nullptr; // the window controller the inspector is bound to
};

inline InspectorShown inspectorShows()
{
    InspectorShown shown;
    InspectorController *inspector = InspectorController::shared();
    if (!inspector)
        return shown;
    if (auto *summary = inspector->control<QLabel>(QStringLiteral("_docDesignElemenTypeAndPaperName"))) {
        shown.summary = summary->text();
        shown.summaryEnabled = summary->isEnabled();
    }
    if (auto *change = inspector->control<QPushButton>(QStringLiteral("_docDesignElemPopup")))
        shown.changeEnabled = change->isEnabled();
    if (auto *outer = inspector->control<QLineEdit>(QStringLiteral("_docDiscOuterTextFiled")))
        shown.outerDiameter = outer->text();
    if (auto *inner = inspector->control<QLineEdit>(QStringLiteral("_docDiscInnerTextField")))
        shown.innerDiameter = inner->text();
    if (KeyValueObjectController *holder = CCMainWindowController::mainWCController())
        shown.front = holder->content();
    return shown;
}

// The sheet shows the window's element: its type and its media named, Change Element usable.
inline void expectShowsElementOf(CCMainWindowController *controller, const char *when)
{
    const InspectorShown shown = inspectorShows();
    SCOPED_TRACE(when);
    EXPECT_EQ(shown.front, static_cast<KeyValueObject *>(controller)) << "the inspector follows the front document window";
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Type: \\S.*\\nMedia: \\S")).match(shown.summary).hasMatch())
        << shown.summary.toStdString();
    EXPECT_TRUE(shown.summaryEnabled);
    EXPECT_TRUE(shown.changeEnabled) << "Change Element";
}

} // namespace lumora::test
