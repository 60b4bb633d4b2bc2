#pragma once

#include "import/core/CCDRecordTable.h"
#include "import/core/CCDTaggedText.h"
#include "text/CCTextTagAttribute.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QHash>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTextDocument;

class CCImportSource;
class CCDCatalogMediaView;
class CCDDragTextImageView;
class CCDImportDataView;
class CCDImportMusicView;
class CCDImportedData;
class CCDImportDialogController;
class CCDImportVideoView;
class CCMainWindowController;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

// The view of the pane's photo group when the program has one (the picture browsers make it):
// the records above the pictures of the import, of an album or of a folder. Without one the
// group shows its records alone.
class CCDPhotoGroupView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual CCDDragTextImageView *recordsView() const = 0;
    // An import of a photo source ended: the source, its records and the keys of the pictures
    // chosen; `isNew` when the dialog ran (not a result shown again).
    virtual void showImport(const QString &sourceId, const QVariantList &records, const QStringList &imageKeys,
                            bool isNew) = 0;

    // The custom picture folder of the source "photo folder" (empty: none).
    virtual QString customImagesFolderDirectory() const { return QString(); }
    virtual void setCustomImagesDirectory(const QString &folder) { Q_UNUSED(folder); }
    // Lists the custom folder (its subfolders and pictures) ahead of showCustomFolder; runs on
    // the long-work runner's worker and touches no widget.
    virtual void prepareCustomFolder() {}
    // Makes "photo folder" the source shown, with the whole custom folder's pictures as "Import
    // Results"; answers their records ({"Title": the picture's name}).
    virtual QVariantList showCustomFolder() { return {}; }
    // The pictures of the folder shown ({"Image Path": file}), for the data holders.
    virtual QList<QVariantMap> customFolderImages() const { return {}; }
};

// The import pane of the catalog panel: a pop-up of every import source in four groups (music,
// pictures, video, text data; a source whose dialog is not part of the program is listed but
// disabled), the Import button, the data-format pop-up and the records view of each group.
// Choosing a source runs its dialog as a sheet on the document window (or, when it has run
// before and Import was not pressed, shows its last result again); the records are shown as
// tagged text in the chosen format and, with automatic refilling on, refill the document's
// text holders (one undo step).
//
// Its class operations format records without a pane (the document window refills its data
// holders with them, on the main thread or on the long-work runner's worker).
//
// A record list is a QVariantList of records (QVariantMap: record key to value); a list read
// from a data file begins with the list of its field names (a QStringList or QVariantList),
// and its records are keyed by those names. A format is literal text with "#" and a two-letter
// field specifier ("#NO.\t#SN\t(#SD)"); "#GP" groups the records by the fields after it and
// "#AF" stands for all custom fields.
class CCDCatalogMediaView : public QWidget
{
    Q_OBJECT
public:
    explicit CCDCatalogMediaView(QWidget *parent = nullptr);
    ~CCDCatalogMediaView() override;

    // The window whose sheets, refills and selection the pane serves.
    void setWindowController(CCMainWindowController *controller);
    CCMainWindowController *windowController() const;

    // Shows a group ("music", "photo", "video", "data") with its last source; after the first
    // time the source's action runs.
    void selectMediaViewWithIdentifier(const QString &identifier);
    // The group shown ("" for none).
    QString identifierOfSelectedMediaView() const;
    // The selected source ID.
    QString selectedSource() const;
    // Runs a source as chosen in the pop-up (its dialog, or its last result again).
    void sourceAction(const QString &sourceId);
    // The new-project assistant's import: shows the group of the dialog's source and takes the
    // dialog (kept as that source's dialog when the pane has none yet) with its records, as if
    // its sheet had ended with Import. Nothing runs a dialog.
    void takeImportDialog(CCDImportDialogController *dialog);
    // The Import button: the selected source's dialog always opens.
    void importButton();
    // The source "photo folder": the folder chosen before is shown again, or (first time, or
    // after Import) a folder panel asks for one; its pictures become the records.
    void customPhotoFolderButton();
    // The folder panel's accessory ("Include subfolders", "OpenRecursivelyFolders").
    QWidget *importPicturesAccessoryView();
    // Whether a source can be chosen (its dialog is part of the program).
    static bool isSourceAvailable(const QString &sourceId);
    // The source IDs of a group, in pop-up order.
    static QStringList sourcesOfGroup(const QString &group);
    // Whether a source has something to read on this machine: the music library sources need
    // the library's file, a source with a probe (the photo libraries) what its probe finds;
    // every other source asks for its own file or folder.
    static bool hasSourceData(const QString &sourceId);
    // Who tells whether a source's library is there (the picture browsers' install; an empty
    // probe removes it).
    using SourceDataProbe = std::function<bool()>;
    static void setSourceDataProbe(const QString &sourceId, SourceDataProbe probe);

    // The records of the last import, the formats offered and the format in use. Records from
    // a data file come as a table of the file's rows (importedTable) and are made into maps
    // only when the list is asked for.
    const QVariantList &importedList() const;
    const std::shared_ptr<const CCDRecordTable> &importedTable() const { return m_importedTable; }
    // How many records the last import brought (a data file's names not counted).
    qsizetype importedRecordCount() const;
    const QList<QVariantMap> &dataFormats() const { return m_dataFormats; }
    const QList<textTagAttribute> &textTagAttributes() const { return m_textTagAttributes; }
    const QString &dataFormatString() const { return m_dataFormatString; }
    void setDataFormatString(const QString &format);
    const QString &delimiter() const { return m_delimiter; }
    void setDelimiter(const QString &delimiter) { m_delimiter = delimiter; }
    // The formatted text of the records.
    std::unique_ptr<QTextDocument> importData() const;
    // The dialog of a source, once made.
    CCDImportDialogController *dialogForSource(const QString &sourceId) const { return m_dialogs.value(sourceId); }

    QComboBox *importSourcePopup() const { return m_importSourcePopup; }
    QComboBox *importDataFormatsPopUp() const { return m_importDataFormatsPopUp; }
    QPushButton *importButtonWidget() const { return m_btnImport; }
    QStackedWidget *tabView() const { return m_tabView; }
    CCDDragTextImageView *recordsView(const QString &group) const;
    // The pictures of the video group's last import.
    CCDImportVideoView *videoView() const { return m_videoView; }
    // The music group's view (records and artwork).
    CCDImportMusicView *musicView() const { return m_musicView; }
    // The data group's view (records, or the songs and lyrics of the lyrics source).
    CCDImportDataView *dataView() const { return m_dataView; }
    // The photo group's view, when the program has one.
    CCDPhotoGroupView *photoView() const { return m_photoView; }
    // Who makes the photo group's view of every new pane (the picture browsers' install).
    using PhotoViewMaker = std::function<CCDPhotoGroupView *(QWidget *parent)>;
    static void setPhotoViewMaker(PhotoViewMaker maker);

    // ---- Formatting, usable without a pane ----------------------------------------------------------

    // The records formatted one after another, joined by `delimiter` (an empty record adds
    // neither text nor delimiter). Each value carries the "FTTextTag" of its field, widened over
    // the punctuation glued to it. A data-file list makes its names the class-wide custom field
    // names.
    static std::unique_ptr<QTextDocument> formatList(const QVariantList &list, const QString &format,
                                                     const QString &delimiter);
    // The same, telling `progress` how many records are done now and then; when it answers
    // false the formatting stops and answers no document.
    using FormatProgress = std::function<bool(qsizetype done)>;
    static std::unique_ptr<QTextDocument> formatListReporting(const QVariantList &list, const QString &format,
                                                              const QString &delimiter, const FormatProgress &progress);
    // Records formatted as plain text and the runs of it that carry a field's tag: what the
    // document of formatList holds, made without editing a document.
    using TaggedText = CCDTaggedText;
    // The records formatted as formatList does, as tagged text; no value when `progress`
    // answered false.
    static std::optional<TaggedText> formatTaggedText(const QVariantList &list, const QString &format,
                                                      const QString &delimiter,
                                                      const FormatProgress &progress = FormatProgress());
    // The same for the records of a data file held as a table: the same text and runs as its
    // records as maps (CCDRecordTable::toList) give, read from the rows without making a map.
    static std::optional<TaggedText> formatTaggedText(const CCDRecordTable &table, const QString &format,
                                                      const QString &delimiter,
                                                      const FormatProgress &progress = FormatProgress());
    // From this many records on, the pane formats them on the long-work runner's worker behind
    // its progress sheet (with Cancel) instead of on the main thread.
    static constexpr qsizetype kBackgroundFormatRecords = 2000;
    // Whether some field of `format` has a value in the list's sample record (its second
    // element when it has more than one, else its first).
    static bool isFormatAvailable(const QVariantList &list, const QString &format);
    // The first record of each distinct value of each field in turn, in list order.
    static QVariantList groupValuesWithTextTagList(const QList<textTagAttribute> &tags, const QVariantList &list);

    // The names of the columns of the last data file formatted (shared by every pane).
    static QStringList customFields();
    static void setCustomFields(const QStringList &names);

    // A record's value for a key (null when absent).
    static QVariant valueFromData(const QVariant &record, const QString &key);

Q_SIGNALS:
    // An import ended and its records are shown (or none came).
    void importFinished();
    // A music import's artwork was gathered and shown (and the holders refilled).
    void musicArtworkLoaded();

private:
    Q_INVOKABLE void listCustomPhotoFolder(const QVariant &unused);
    // The runner's job: formats m_formatJob's records and hands the text to showFormattedList.
    Q_INVOKABLE void formatImportedList(const QVariant &generation);
    void showFormattedList(quint64 generation, const std::shared_ptr<TaggedText> &text);
    void chooseCustomPhotoFolder();
    void customPhotoFolderListed();
    void fillSourcePopup();
    void selectSourceItem(const QString &sourceId);
    // Shows the view of a group ("music", "photo", "video", "data").
    void showGroup(const QString &group);
    void directoryImportSheetDidEnd(int code, CCDImportDialogController *dialog);
    void keepFormatSelection(const QString &sourceId);
    // The format pop-up's choice: its index and the format of that item.
    struct FormatChoice
    {
        int index = -1;
        QString format;
    };
    FormatChoice currentFormatChoice() const;
    // After the group shown changed without an import (its source cancelled): the pop-up offers
    // the formats and fields of the group shown, with the choice the group had when it was left,
    // and is enabled only when the group holds the records.
    void formatsFollowShownGroup();
    void validateDataFormats();
    void updateFormatsMenu();
    void validateTextTagAttributes();
    void importDataFormatsPopUp(int index);
    void customFormatEditorDidEnd(int code);
    void updateTabView();
    void updateControls();
    void saveImportFromValue();
    void refillDataHolders(const CCImportSource &source);
    void importMusicArtwork(CCDImportDialogController *dialog);
    void refillMusicHolders(const CCDImportedData &data);
    void pourIntoSelection(CCDDragTextImageView *view);

    QPointer<CCMainWindowController> m_controller;
    // The records, format and view of the formatting on the runner (written on the main thread
    // before the job starts, only read by the job); a later formatting makes earlier ones stale.
    struct FormatJob
    {
        QVariantList records;
        std::shared_ptr<const CCDRecordTable> table; // when set, the records
        QString format;
        QString delimiter;
        QString group;
    };
    FormatJob m_formatJob;
    quint64 m_formatGeneration = 0;
    QStackedWidget *m_tabView = nullptr;
    CCDImportMusicView *m_musicView = nullptr;
    CCDImportDataView *m_dataView = nullptr;
    CCDPhotoGroupView *m_photoView = nullptr;
    QHash<QString, CCDDragTextImageView *> m_recordsViews;
    CCDImportVideoView *m_videoView = nullptr;
    QPushButton *m_btnImport = nullptr;
    QLabel *m_labelFormat = nullptr;
    QComboBox *m_importSourcePopup = nullptr;
    QComboBox *m_importDataFormatsPopUp = nullptr;
    QLabel *m_status = nullptr;
    // The records as maps; for a data file made of m_importedTable when first asked for.
    mutable QVariantList m_importedList;
    std::shared_ptr<const CCDRecordTable> m_importedTable;
    bool hasImportedRecords() const { return m_importedTable || !m_importedList.isEmpty(); }
    // The group whose source the records came from; whether the group shown holds them.
    QString m_importedGroup;
    bool showsImportedRecords() const { return hasImportedRecords() && m_importedGroup == identifierOfSelectedMediaView(); }
    void setImportedList(QVariantList records);
    QList<QVariantMap> m_dataFormats;
    QString m_formatsGroup; // the group m_dataFormats were made for
    QHash<QString, FormatChoice> m_formatChoices; // the choice of each group left without an import
    QString m_dataFormatString;
    QList<textTagAttribute> m_textTagAttributes;
    QString m_delimiter = QStringLiteral("\n");
    QHash<QString, CCDImportDialogController *> m_dialogs;
    QString m_lastSelectedSource = QStringLiteral("music iTunes");
    QString m_lastFormatTitle;
    bool m_importButton = false;
    bool m_importResult = true;
    bool m_bIsFirstLoading = true;
    bool m_customEditorOpen = false;
    QPointer<QWidget> m_importPicturesAccView;
};
