#pragma once

#include "import/CCDImportDialogController.h"
#include "shell/CCDAssistantImportStep.h"

#include <QObject>
#include <QPointer>

class CCDFinderImportDialog;
class CCDVideoFilesImportDialog;
class CCDiTunesImportDialog;
class QLabel;
class QWidget;

// The new-project assistant's import step: one import dialog of each kind, made on first use
// and kept (with its chosen source, list and filter) while the assistant lives, shown inside
// the step's container. Music reads the music library the first time it is shown; video and
// files and data ask for a folder each time the step is entered; photos show the photo
// library's outline and grid, read once (or say that there is no photo library). Finishing
// hands the dialog to the new project's window (setImportSources), which then owns it and the
// next showing makes a new one; a dialog the window does not take (photos) stays here.
class CCDAssistantImportConroller : public QObject, public CCDAssistantImportStep
{
    Q_OBJECT
public:
    explicit CCDAssistantImportConroller(QWidget *container, QObject *parent = nullptr);
    ~CCDAssistantImportConroller() override;

    // Gives the assistant its import step (the program's start-up).
    static void install();

    void setupImportDialog(int kind) override;
    QObject *mediaController() override { return dialogOfKind(m_mediaController, true); }
    int mediaControllerIndex() const override { return m_mediaController; }
    std::optional<QVariantList> importedData() const override;
    std::optional<QList<QVariantMap>> importedImages() const override;
    QString labelSelectTextValue() const override;
    void setFilter(const QString &filter) override;
    QString getFilterString() const override;
    void saveDialogPosition() override;
    bool handOver(CCMainWindowController *controller) override;

    // The dialogs made so far (null until made).
    CCDiTunesImportDialog *iTunesDialog() const;
    CCDVideoFilesImportDialog *videoDialog() const;
    CCDFinderImportDialog *finderDialog() const;
    CCDImportDialogController *photoDialog() const { return m_iPhotoDialog; }
    // What the step shows for photos while no photo library can be read.
    QLabel *noPhotoLibraryView() const { return m_noPhotoLibrary; }

private:
    CCDImportDialogController *dialogOfKind(int kind, bool make);
    CCDImportDialogController *current() const;

    QPointer<QWidget> m_containerView;
    int m_mediaController = 0;
    QPointer<CCDImportDialogController> m_iPhotoDialog;
    QPointer<CCDImportDialogController> m_iTunesDialog;
    QPointer<CCDImportDialogController> m_videoDialog;
    QPointer<CCDImportDialogController> m_finderDialog;
    QLabel *m_noPhotoLibrary = nullptr;
    // The photo dialog's outline and grid, shown in the container.
    QPointer<QWidget> m_photoView;
    // The music library is being read for the dialog (a second entry does not read it again).
    bool m_readingMusic = false;
};
