#pragma once

#include "mainwindow/CCWindowCommands.h"
#include "model/FTOpenFileDataOptions.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <optional>

class CComponent;
class CCMainWindowController;
class QMenu;

// The data files of one document window: choosing the file (and how it is read) for a
// data-file field or a barcode fed from a file, reading every linked file again ("Update Linked
// Data"), and choosing a text file that lists the pictures of a merged picture.
//
// A data file is read into its components only when every file involved passed its checks:
// the options and the lines of every component then change together, as one undo step.
//
// Keys of the window controller: "openDataFileForFileField", "openDataFileForBarcode" and
// "updateLinkedData" (null when the command applies, the not-applicable marker when not;
// writing runs it), and "lastOpenFileDataOptions". Action: "openListImagePathesSelect:".
// Attached to every new window once `attachToWindows` has run (the program's start-up).
class CCDataFileCommands : public CCWindowCommands
{
    Q_OBJECT
public:
    static void attachToWindows();
    // The module attached to the controller; null when none is.
    static CCDataFileCommands *of(CCMainWindowController *controller);

    static bool handlesKey(const QString &key);
    QStringList keys() const override;
    QVariant valueForKey(const QString &key) const override;
    void setValueForKey(const QVariant &value, const QString &key) override;
    QStringList answeredActions() const override;
    // Actions sent to the window ("openListImagePathesSelect:"); false for one it does not answer.
    bool performAction(const QString &action, const QVariant &argument) override;
    // Adds "Edit File Data…" (and the barcode's data file) to the canvas's context menu.
    void addContextMenuItems(QMenu *menu) override;

    const FTOpenFileDataOptions &lastOpenFileDataOptions() const { return m_lastOptions; }
    void setLastOpenFileDataOptions(const FTOpenFileDataOptions &options) { m_lastOptions = options; }

    // The data-file panel for the first selected data-file field (or barcode); on OK the
    // selection takes the file.
    void openDataFileForFileField();
    void openDataFileForBarcode();
    // Checks the data files of the given components and, when every one is good, reads them in:
    // with `options`, every data-file field and barcode among them takes those options (a
    // barcode also starts reading from the file); without, each reads the file its own options
    // name. A missing file, a file that does not read or barcode data that the symbology
    // refuses answers false and changes nothing (refused barcode data is reported first).
    bool validateAndSetIfCanDataArrays(const QList<CComponent *> &wrappers,
                                       const std::optional<FTOpenFileDataOptions> &options);
    // The same; with `startFeedingBarcodes` the selected barcodes that took a typed value or a
    // counter take part too (the user chose a data file for them).
    bool validateAndSetIfCanDataArrays(const QList<CComponent *> &wrappers,
                                       const std::optional<FTOpenFileDataOptions> &options,
                                       bool startFeedingBarcodes);

    // The components of the current design element that read a linked file (every page and
    // master page, groups opened up).
    QList<CComponent *> linkedComponents() const;
    // Reads every linked file again and tells the outcome.
    void updateLinkedData();

    // A picture list from a text file for the selected merged pictures.
    void openListImagePathesSelect();
    // The panel's end: the lines of the file read with `options` become the paths of the
    // selected merged pictures.
    void listImagePathesChosen(const FTOpenFileDataOptions &options);
    // Non-empty lines as paths: absolute ones as they stand, others under `baseFolder`.
    static QStringList imagePathsFromLines(const QStringList &lines, const QString &baseFolder);

private:
    explicit CCDataFileCommands(CCMainWindowController *controller);
    QList<CComponent *> selectedLeaves() const;
    int countSelected(bool fileFields) const;
    void openDataFile(bool fileFields);
    void presentBarcodeErrors(CComponent *wrapper, const QVariantList &errors);
    void alert(const QString &title, const QString &text, const QString &button, bool warning);

    QPointer<CCMainWindowController> m_controller;
    FTOpenFileDataOptions m_lastOptions;
};
