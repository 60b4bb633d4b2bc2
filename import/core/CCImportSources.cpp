/*
 * Fills the import dialog registry, pairing each source's name with a function that makes its
 * dialog. Each call of such a function creates a new dialog under the parent it is given. Disc and
 * video sources are added by a function of their own at the end.
 */
#include "import/core/CCImportSources.h"

#include "import/projects/CCDDiscVideoSources.h"
#include "import/text/CCDFinderImportDialog.h"
#include "import/core/CCDImportDialogController.h"
#include "import/text/CCDTextFileImportDialog.h"
#include "import/music/CCDiTunesImportDialog.h"
#include "import/music/CCDmp3FilesImportDialog.h"

void installImportSources()
{
    CCDImportDialogs::registerDialog(QStringLiteral("data folder"),
                                     [](QObject *parent) { return new CCDFinderImportDialog(parent); });
    CCDImportDialogs::registerDialog(QStringLiteral("music iTunes"),
                                     [](QObject *parent) { return new CCDiTunesImportDialog(parent); });
    // Three source names share one dialog class; the mode is set before the dialog is handed over,
    // so the caller never handles it in its plain form.
    CCDImportDialogs::registerDialog(QStringLiteral("video iTunes"), [](QObject *parent) {
        auto *dialog = new CCDiTunesImportDialog(parent);
        dialog->setShowVideoOnly(true);
        return dialog;
    });
    CCDImportDialogs::registerDialog(QStringLiteral("data lyrics"), [](QObject *parent) {
        auto *dialog = new CCDiTunesImportDialog(parent);
        dialog->setLyricsMode(true);
        return dialog;
    });
    CCDImportDialogs::registerDialog(QStringLiteral("music mp3"),
                                     [](QObject *parent) { return new CCDmp3FilesImportDialog(parent); });
    // The name is the key of the registration, so it has to match the one the import pane asks
    // for.
    CCDImportDialogs::registerDialog(QStringLiteral("data file"),
                                     [](QObject *parent) { return new CCDTextFileImportDialog(parent); });
    installDiscAndVideoSources();
}
