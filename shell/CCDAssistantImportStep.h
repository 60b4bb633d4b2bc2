#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class CCMainWindowController;
class QObject;
class QWidget;

// The new-project assistant's import step as the assistant sees it: the import dialog of the
// chosen template's kind shown inside the step's container, the records and pictures chosen
// in it, and the hand-over of that dialog to the new project's window. The import dialogs come
// later in the program than the assistant; the start-up installs the step's maker
// (CCDAssistantController::setImportStepMaker). Without it, templates finish at once.
class CCDAssistantImportStep
{
public:
    // Kinds of import, as the design step answers them for a template.
    enum Kind { Music = 0, Photos = 1, Video = 2, FilesAndData = 3 };

    virtual ~CCDAssistantImportStep() = default;

    // Shows the dialog of `kind` in the container and starts it: the music library is read
    // the first time only, the video and files dialogs ask for a folder every time.
    virtual void setupImportDialog(int kind) = 0;
    // The dialog of the current kind (made on first use); null when there is none for it.
    virtual QObject *mediaController() = 0;
    virtual int mediaControllerIndex() const = 0;
    // The current dialog's chosen records; nothing when that dialog was never made.
    virtual std::optional<QVariantList> importedData() const = 0;
    // The current dialog's chosen pictures (music artwork, photos); nothing for the other kinds.
    virtual std::optional<QList<QVariantMap>> importedImages() const = 0;
    // What the assistant's label says on the import step.
    virtual QString labelSelectTextValue() const = 0;
    virtual void setFilter(const QString &filter) = 0;
    virtual QString getFilterString() const = 0;
    virtual void saveDialogPosition() = 0;
    // Hands the current dialog to a new project's window: its import pane opens on the same
    // kind of source and shows the same records. False when the window took nothing.
    virtual bool handOver(CCMainWindowController *controller) = 0;

    // Who is told when the step shows another source of its kind (Music Files in place of a
    // missing music library): the assistant, whose label follows the source shown.
    void setSourceChangedHandler(std::function<void()> handler) { m_sourceChanged = std::move(handler); }

protected:
    void sourceChanged() const
    {
        if (m_sourceChanged)
            m_sourceChanged();
    }

private:
    std::function<void()> m_sourceChanged;
};

// Makes the import step for the assistant, its dialogs shown inside `container`.
using CCDAssistantImportStepMaker = std::function<std::unique_ptr<CCDAssistantImportStep>(QWidget *container)>;
