/*
 * Fills the components of a document window from data files, and reports through binding keys
 * whether each command applies at the moment. A command collects its components from the selection
 * or by walking the model, gets a file from the chooser held by CCImportLinks where one is needed,
 * and hands both to validateAndSetIfCanDataArrays, which reads and checks in one pass and stores
 * in a second. Picture lists go their own way: their lines become paths written straight to the
 * selection. Bound controls, context menu items and setValueForKey all end in the same command
 * methods.
 */
#include "mainwindow/CCDataFileCommands.h"

#include "barcode/Barcode.h"
#include "barcode/CFTBarCode.h"
#include "document/CComponent.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCImportLinks.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTFileField.h"
#include "model/FTModelNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/KeyValueArrayController.h"
#include "widgets/IArrayController.h"
#include "platform/KeyValueObject.h"
#include "platform/UndoManager.h"
#include "widgets/GUIBinder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// The key strings also serve as the object names of the context menu items, so changing one
// changes both.
const QString kFileFieldKey = QStringLiteral("openDataFileForFileField");
const QString kBarcodeKey = QStringLiteral("openDataFileForBarcode");
const QString kUpdateKey = QStringLiteral("updateLinkedData");
const QString kLastOptionsKey = QStringLiteral("lastOpenFileDataOptions");

// Null for a null wrapper and for a component of another kind, so callers use the result as a type
// test as well.
CFTFileField *fileField(const CComponent *w)
{
    return w ? dynamic_cast<CFTFileField *>(w->ftComponent()) : nullptr;
}

CFTBarCode *barcode(const CComponent *w)
{
    return w ? dynamic_cast<CFTBarCode *>(w->ftComponent()) : nullptr;
}

// A barcode keeps its options in its symbology, not in the component itself. A component that is
// neither kind gives default-constructed options.
FTOpenFileDataOptions ownOptions(const CComponent *w)
{
    if (CFTFileField *field = fileField(w))
        return field->ftOpenFileDataOptions();
    if (CFTBarCode *b = barcode(w))
        return b->symbology()->ftOpenFileDataOptions();
    return {};
}

// Fills "%1$@", "%2$i", "%2i", "%@" and "%i" from `args` in order of their numbers (or of their
// places).
QString formatWithArguments(const QString &format, const QVariantList &args)
{
    // Group 1 is an explicit argument number, group 2 a width, group 3 the kind. So "%2$i" is
    // argument 2 without a width, while "%2i" is the next argument in a width of 2.
    static const QRegularExpression placeholder(QStringLiteral("%(?:(\\d+)\\$)?(\\d*)([@i])"));
    QString out;
    qsizetype last = 0;
    int next = 0;
    auto it = placeholder.globalMatch(format);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += format.mid(last, m.capturedStart() - last);
        // Explicit numbers count from 1 and do not advance `next`. With "%2i, error: %@" the
        // indexes are 0 and then 1. An index outside the list gives an empty QVariant, which
        // prints as 0 or as nothing.
        const int index = m.captured(1).isEmpty() ? next++ : m.captured(1).toInt() - 1;
        const QVariant value = args.value(index);
        const int width = m.captured(2).toInt();
        // The width pads with spaces on the left: 7 in width 2 becomes " 7", and 12 stays "12". A
        // missing width reads as 0, meaning no padding; "%@" ignores the width.
        out += m.captured(3) == QLatin1String("i") ? QStringLiteral("%1").arg(value.toLongLong(), width)
                                                   : value.toString();
        last = m.capturedEnd();
    }
    return out + format.mid(last);
}

// Searches the rows of the barcode type list by id; a type without a row gives an empty name.
QString symbologyName(int type)
{
    for (const QVariant &row : CComponent::barcodeTypes()->content()) {
        const QVariantMap map = row.toMap();
        if (map.value(QStringLiteral("id")).toInt() == type)
            return map.value(QStringLiteral("lname")).toString();
    }
    return QString();
}

// One component's file, checked and read, waiting to be stored.
struct CheckedFile
{
    // Not owned; the wrapper has to stay alive until the storing loop has used it.
    CComponent *wrapper;
    bool isField;
    FTOpenFileDataOptions options;
    QStringList lines;
};

} // namespace

CCDataFileCommands::CCDataFileCommands(CCMainWindowController *controller)
    : CCWindowCommands(controller)
    , m_controller(controller)
{
    // Bound items follow the selection and every edit (a field added, a file chosen).
    const auto announce = [this] {
        // The pointer clears itself when the controller is destroyed, so a late notification does
        // nothing.
        if (m_controller)
            for (const QString &key : {kFileFieldKey, kBarcodeKey, kUpdateKey})
                m_controller->didChangeValueForKey(key);
    };
    NotificationCenter::defaultCenter()->addObserver(this, QString::fromLatin1(kFTSelectionOfObjectsChanged),
                                                     static_cast<const FTWindowControllerLink *>(controller),
                                                     [announce](const Notification &) { announce(); });
    // Using `this` as the context ends the connection together with this object. Without an undo
    // manager at construction, only selection changes are announced.
    if (UndoManager *undo = controller->undoManager())
        connect(undo, &UndoManager::didCloseUndoGroup, this, announce);
}

void CCDataFileCommands::attachToWindows()
{
    CCMainWindowController::attachCommands(&staticMetaObject, [](CCMainWindowController *controller) {
        return new CCDataFileCommands(controller);
    });
}

CCDataFileCommands *CCDataFileCommands::of(CCMainWindowController *controller)
{
    return controller ? controller->findCommands<CCDataFileCommands>() : nullptr;
}

// Holds the same four keys as keys(); the two lists have to stay in step.
bool CCDataFileCommands::handlesKey(const QString &key)
{
    return key == kFileFieldKey || key == kBarcodeKey || key == kUpdateKey || key == kLastOptionsKey;
}

QStringList CCDataFileCommands::keys() const
{
    return {kFileFieldKey, kBarcodeKey, kUpdateKey, kLastOptionsKey};
}

// The name has to equal the one performAction compares with, or the announced action would be
// turned down there.
QStringList CCDataFileCommands::answeredActions() const
{
    return {QStringLiteral("openListImagePathesSelect:")};
}

// Builds a new list on each call, skipping selected objects that are not CComponent. It opens no
// groups itself, and is empty when the controller is gone.
QList<CComponent *> CCDataFileCommands::selectedLeaves() const
{
    QList<CComponent *> wrappers;
    if (!m_controller || !m_controller->selectedComponentsController())
        return wrappers;
    for (KeyValueObject *object : m_controller->selectedComponentsController()->selectedObjects())
        if (auto *w = qobject_cast<CComponent *>(object))
            wrappers << w;
    return wrappers;
}

int CCDataFileCommands::countSelected(bool fileFields) const
{
    int count = 0;
    for (CComponent *w : selectedLeaves())
        count += fileFields ? fileField(w) != nullptr : barcode(w) != nullptr;
    return count;
}

QVariant CCDataFileCommands::valueForKey(const QString &key) const
{
    if (key == kLastOptionsKey)
        return QVariant::fromValue(m_lastOptions);
    // Needs no chooser, since the files are already named in the components. Each read of this key
    // walks the whole design element.
    if (key == kUpdateKey)
        return linkedComponents().isEmpty() ? kv::notApplicableMarker() : QVariant();
    // Exactly one field (or barcode) in the selection, and a panel to choose its file with.
    const bool applies = CCImportLinks::dataFileChooser() && countSelected(key == kFileFieldKey) == 1;
    // An invalid QVariant means "applies". The exact count limits only what bindings and the menu
    // offer: openDataFile itself starts from the first match among several.
    return applies ? QVariant() : kv::notApplicableMarker();
}

void CCDataFileCommands::setValueForKey(const QVariant &value, const QString &key)
{
    if (key == kLastOptionsKey) {
        // A value of another type leaves the stored options as they were.
        if (value.canConvert<FTOpenFileDataOptions>())
            m_lastOptions = value.value<FTOpenFileDataOptions>();
    } else if (key == kFileFieldKey) {
        openDataFileForFileField();
    } else if (key == kBarcodeKey) {
        openDataFileForBarcode();
    } else if (key == kUpdateKey) {
        updateLinkedData();
    }
}

bool CCDataFileCommands::performAction(const QString &action, const QVariant &)
{
    if (action == QLatin1String("openListImagePathesSelect:")) {
        openListImagePathesSelect();
        return true;
    }
    return false;
}

void CCDataFileCommands::addContextMenuItems(QMenu *menu)
{
    // Adds an item only when the key reads as an invalid QVariant, so the menu offers what bound
    // controls would. The item writes the key, which runs the command the same way; the lambda
    // copies `key` because it outlives this call.
    const auto add = [this, menu](const QString &key, const char *title) {
        if (valueForKey(key).isValid())
            return;
        menu->addSeparator();
        QAction *item = menu->addAction(lableFor(FTLocalizedString(title, "cc"), kLabelEllipsis));
        item->setObjectName(key);
        QPointer<CCDataFileCommands> self(this);
        connect(item, &QAction::triggered, this, [self, key] {
            if (self)
                self->setValueForKey(QVariant(), key);
        });
    };
    add(kFileFieldKey, "Edit File Data");
    add(kBarcodeKey, "Barcode Data File");
}

void CCDataFileCommands::openDataFileForFileField()
{
    openDataFile(true);
}

void CCDataFileCommands::openDataFileForBarcode()
{
    openDataFile(false);
}

// The first match only supplies the panel's starting options. The chosen ones go to every
// data-file field in the selection and to barcodes already fed from a file, so choosing a file for
// a field also changes such a barcode selected with it.
void CCDataFileCommands::openDataFile(bool fileFields)
{
    const CCImportLinks::DataFileChooser &choose = CCImportLinks::dataFileChooser();
    if (!choose || !m_controller)
        return;
    const QList<CComponent *> leaves = selectedLeaves();
    const auto first = std::find_if(leaves.begin(), leaves.end(),
                                    [fileFields](CComponent *w) { return fileFields ? fileField(w) != nullptr : barcode(w) != nullptr; });
    if (first == leaves.end())
        return;
    // A local guard, because the window can close while the panel is up: testing it afterwards
    // touches no member of this object. The selection is then read again, so the pointers in
    // `leaves` are not used after the panel.
    QPointer<CCMainWindowController> controller(m_controller);
    const std::optional<FTOpenFileDataOptions> chosen = choose(controller, ownOptions(*first));
    if (!chosen || !controller)
        return;
    // Choosing a file for a barcode makes it read its data from the file.
    validateAndSetIfCanDataArrays(selectedLeaves(), chosen, !fileFields);
}

// Leaves barcodes with another input type alone, which is what an update of existing links needs.
bool CCDataFileCommands::validateAndSetIfCanDataArrays(const QList<CComponent *> &wrappers,
                                                       const std::optional<FTOpenFileDataOptions> &options)
{
    return validateAndSetIfCanDataArrays(wrappers, options, false);
}

bool CCDataFileCommands::validateAndSetIfCanDataArrays(const QList<CComponent *> &wrappers,
                                                       const std::optional<FTOpenFileDataOptions> &options,
                                                       bool startFeedingBarcodes)
{
    // First every file is checked and read; nothing is stored yet.
    QList<CheckedFile> checked;
    for (CComponent *w : wrappers) {
        const bool isField = fileField(w) != nullptr;
        CFTBarCode *b = barcode(w);
        // A barcode not yet fed from a file takes part only when options are given and the caller
        // asks for it; otherwise its typed value or counter stays.
        const bool isFedBarcode = b && (w->isBarcodeFromFile() || (options && startFeedingBarcodes));
        if (!isField && !isFedBarcode)
            continue;
        const FTOpenFileDataOptions used = options ? *options : ownOptions(w);
        // A component without a file is skipped and does not fail the rest. The exception is an
        // old-version barcode during an update, which has no file to read again and fails the
        // whole run.
        if (used.file().isEmpty()) {
            if (!isField && !options && w->isBarcodeFromFileSavedInOldVersion())
                return false;
            continue;
        }
        // Also refuses a folder. No message appears here, unlike for the two failures below.
        if (!QFileInfo(used.file()).isFile())
            return false;
        QString error;
        const std::optional<QStringList> lines = readDataFromFile(used, &error);
        // Either sign of failure counts: no lines, or lines together with an error text. Past this
        // test `lines` can be dereferenced.
        if (!lines || !error.isEmpty()) {
            alert(FTLocalizedString("Unable to read the data file.", "cc"), error, FTLocalizedString("OK", "cc"), true);
            return false;
        }
        // Only barcodes have their lines checked for content; a field takes whatever was read.
        if (b) {
            const QVariantList errors = b->symbology()->validateDataArray(*lines);
            if (!errors.isEmpty()) {
                presentBarcodeErrors(w, errors);
                return false;
            }
        }
        // Components that passed wait here. If the third of three files is bad, the return above
        // leaves the first two components untouched.
        checked << CheckedFile{w, isField, used, *lines};
    }
    // Every check passed: options and lines change together, as one step.
    UndoManager *undo = m_controller ? m_controller->undoManager() : nullptr;
    // With nothing to store, the loop below does nothing and the answer is still true.
    if (undo)
        undo->beginUndoGrouping();
    for (const CheckedFile &file : checked) {
        CComponent *w = file.wrapper;
        const QVariant options = QVariant::fromValue(file.options);
        if (file.isField) {
            w->setValueForKey(options, QStringLiteral("fileFieldOptions"));
            w->setValueForKey(file.lines, QStringLiteral("fileFieldDataArray"));
        } else {
            // 1 is the value linkedComponents looks for in inputType(). It is written only when
            // the barcode is not already fed from a file.
            if (!w->isBarcodeFromFile())
                w->setValueForKey(1, QStringLiteral("barcodeInputType"));
            w->setValueForKey(options, QStringLiteral("barcodeDataArrayOptions"));
            w->setValueForKey(file.lines, QStringLiteral("barcodeDataArray"));
        }
    }
    if (undo)
        undo->endUndoGrouping();
    return true;
}

void CCDataFileCommands::presentBarcodeErrors(CComponent *wrapper, const QVariantList &errors)
{
    constexpr int kShown = 10;
    const CFTBarCode *b = barcode(wrapper);
    QString suggestion = FTLocalizedString("Please check the data in the file and try again.\n\n", "cc");
    // Without a barcode the type is -1. The arguments are numbered here, so a translation may put
    // the name and the count in another order.
    suggestion += formatWithArguments(FTLocalizedString("%1$@: First %2$i errors:", "cc"),
                                      {symbologyName(b ? b->typeOfBarcode() : -1), kShown});
    const QString line = FTLocalizedString("\n Line No.:%2i, error: %@", "cc");
    // Three errors give three lines, 25 give ten. The size is cast because std::min needs both
    // arguments to be of one type.
    for (int i = 0; i < std::min<int>(kShown, int(errors.size())); ++i) {
        const QVariantMap error = errors.at(i).toMap();
        suggestion += formatWithArguments(line, {error.value(QStringLiteral("strN")), error.value(QStringLiteral("error"))});
    }
    suggestion += QStringLiteral("\n\n");
    QApplication::beep();
    alert(FTLocalizedString("Some errors occurred while reading the data from file", "cc"), suggestion,
          FTLocalizedString("OK", "cc"), true);
}

// Shows one button with the caller's caption. The title is both the window title and the main
// text, with `text` as the smaller text below it.
void CCDataFileCommands::alert(const QString &title, const QString &text, const QString &button, bool warning)
{
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information, title, title, QMessageBox::NoButton,
                    m_controller ? m_controller->window() : nullptr);
    box.setObjectName(QStringLiteral("DataFileAlert"));
    box.setInformativeText(text);
    box.addButton(button, QMessageBox::AcceptRole);
    // Run as the window's sheet, so the window is the front one again when it ends.
    if (m_controller)
        m_controller->runSheet(&box);
    else
        box.exec();
}

QList<CComponent *> CCDataFileCommands::linkedComponents() const
{
    QList<CComponent *> linked;
    CFTCoreDoc *element = m_controller ? m_controller->ftDocument() : nullptr;
    if (!element)
        return linked;
    // Read from the model: only the components that take part get a wrapper.
    const auto takesPart = [](CFTComponent *c) {
        // A field is decided here and never reaches the barcode test; it takes part as soon as it
        // names a file.
        if (auto *field = dynamic_cast<CFTFileField *>(c))
            return !field->ftOpenFileDataOptions().file().isEmpty();
        auto *b = dynamic_cast<CFTBarCode *>(c);
        if (!b || b->symbology()->inputType() != 1)
            return false;
        // A barcode an older version stored with data but no file takes part (and fails).
        return !b->symbology()->ftOpenFileDataOptions().file().isEmpty() || !b->symbology()->dataArray().isEmpty();
    };
    // Ordinary pages come before master pages, and each front before its back.
    // validateAndSetIfCanDataArrays stops at the first failure, so this order decides which bad
    // file is reported. A component for which no wrapper is returned is left out.
    for (bool master : {false, true})
        for (int page = 0; page < element->getSidesCount(master); ++page)
            for (bool back : {false, true})
                for (CFTComponent *c : GetRespondingComponentsFromComponents(element->GetComponents(page, back, master), 1))
                    if (takesPart(c))
                        if (CComponent *w = CComponent::componentWithFTComponent(c, m_controller->document()))
                            linked << w;
    return linked;
}

void CCDataFileCommands::updateLinkedData()
{
    UndoManager *undo = m_controller ? m_controller->undoManager() : nullptr;
    // Taken before the files are read, to tell whether storing changed anything: if it is 41
    // before and 41 after, no step is named.
    const quint64 serial = undo ? undo->changeSerial() : 0;
    // True also when no component is linked. After an unreadable file or refused barcode data the
    // user sees two alerts, first the specific one from the check, then the general one below.
    if (validateAndSetIfCanDataArrays(linkedComponents(), std::nullopt)) {
        // Files that changed nothing leave no step; the name goes to none but this one.
        if (undo && undo->changeSerial() != serial)
            undo->setActionName(FTLocalizedString("Update Linked Data", "cc"));
        alert(FTLocalizedString("Update Complete.", "cc"),
              FTLocalizedString("All data from linked files have been updated successfully.", "cc"),
              FTLocalizedString("Close", "cc"), false);
    } else {
        alert(FTLocalizedString("Unable to update linked data.", "cc"),
              FTLocalizedString("Some of the files linked to data fields are missing or contain invalid data. Please "
                                "checked the linked files and try again.",
                                "cc"),
              FTLocalizedString("OK", "cc"), true);
    }
}

void CCDataFileCommands::openListImagePathesSelect()
{
    const CCImportLinks::DataFileChooser &choose = CCImportLinks::dataFileChooser();
    if (!choose || !m_controller)
        return;
    // The panel can outlast this object, so `self` is tested before any member is used again.
    QPointer<CCDataFileCommands> self(this);
    const std::optional<FTOpenFileDataOptions> chosen = choose(m_controller, m_lastOptions);
    if (chosen && self)
        listImagePathesChosen(*chosen);
}

void CCDataFileCommands::listImagePathesChosen(const FTOpenFileDataOptions &options)
{
    // Kept before the file is read, so the next panel starts from this choice even when reading
    // fails.
    m_lastOptions = options;
    QString error;
    const std::optional<QStringList> lines = readDataFromFile(options, &error);
    if (!lines || !error.isEmpty()) {
        alert(FTLocalizedString("Unable to read the data file.", "cc"), error, FTLocalizedString("OK", "cc"), true);
        return;
    }
    // Relative lines are resolved against the folder of the list file, not the program's working
    // folder. Without a file name the base is empty and lines stay as written.
    const QString base = options.file().isEmpty() ? QString() : QFileInfo(options.file()).absolutePath();
    if (m_controller)
        m_controller->setValueForKeyPath(imagePathsFromLines(*lines, base),
                                         QStringLiteral("selectedComponentsController.selectedObjects.imageMergedDataArray"));
}

// With the base "/data/lists", "../img/a.png" becomes "/data/img/a.png" and "/pics/b.png" stays.
// Empty lines are dropped, so positions can differ from the file's line numbers. Whether a picture
// exists is not checked.
QStringList CCDataFileCommands::imagePathsFromLines(const QStringList &lines, const QString &baseFolder)
{
    QStringList paths;
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('/')) || baseFolder.isEmpty())
            paths << line;
        else
            paths << QDir::cleanPath(baseFolder + QLatin1Char('/') + line);
    }
    return paths;
}
