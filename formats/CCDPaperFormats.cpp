// The paper database: the standard papers and the user's custom papers.

#include "formats/CCDPaperFormats.h"

#include "formats/CCDDesignElementFormat.h"
#include "formats/FTFormatsXml.h"
#include "formats/FTUserSettingsFile.h"
#include "foundation/FTUnits.h"

#include <QFileInfo>
#include <QSettings>

#include <memory>

namespace {

// Turns the XML resource of standard papers into shared paper objects, and keeps the user's own
// papers in a list backed by the settings file. The two halves have separate state: getShared()
// fills one database through parseXmlFile() and parseBytes(), while the static custom paper
// methods work on one process-wide list. parseBytes() reads the fields of a paper, then expands
// its label grids, then adds default fold lines; the order matters because each step works on the
// labels left by the one before. Custom papers are added and removed through changeCustomList().
const QString kDatabase = QStringLiteral("Vosk_PaperFormats");
const QString kCustomKey = QStringLiteral("FTCustomPaperFormats");
// Upper limit for the grid cells of one paper, summed over its labels and counting the labels read
// themselves. A grid of 100 x 100 still passes.
constexpr qint64 kMaxGridLabels = 10000;

// An empty pointer means the resource has not been read yet, so resetting it makes the next
// getShared() read again.
std::unique_ptr<CCDPaperFormats> &sharedDatabase()
{
    static std::unique_ptr<CCDPaperFormats> db;
    return db;
}

struct CustomState
{
    // Set even when the load finds nothing, so an empty list is not read again on each access.
    bool loaded = false;
    QList<CCDPaperFormatPtr> list;
    // What the settings file held under the key when this process last read or wrote it:
    // when the file holds something else, another instance changed the list meanwhile.
    QVariant stored;
};

CustomState &custom()
{
    static CustomState state;
    return state;
}

float length(const QString &text, int *units)
{
    // Starts as millimetres, which is what the caller gets if the conversion leaves the unit
    // alone.
    cardUnits unit = kMillimeters;
    const float v = GetFloatFromCFStringWithUnits(text, &unit);
    *units = unit;
    return v;
}

// Reads one label record. The paper must already have its maker and units from earlier fields of
// its record, because both are used here.
CCDLabelFormat readLabel(const FTFormatsXml::Node &record, CCDPaperFormat &paper)
{
    CCDLabelFormat label;
    label.setLabelType(0);
    // Starts from the paper's units, so a label without any length leaves them as they are. Each
    // length read replaces the value, and the last one is what the paper gets.
    int units = paper.Units();
    for (const FTFormatsXml::Node &f : record.children) {
        const QString &t = f.text;
        if (f.is(QLatin1StringView("LabelType"))) {
            const int type = FTLabelTypeFromString(t);
            // The custom element type is stored as 0, the same value a label has when it names no
            // type.
            label.setLabelType(type == kDocTypeCustomElement ? 0 : type);
        } else if (f.is(QLatin1StringView("LeftMargin"))) {
            label.setX(length(t, &units));
        } else if (f.is(QLatin1StringView("TopMargin"))) {
            label.setY(length(t, &units));
        } else if (f.is(QLatin1StringView("Width"))) {
            label.setWidth(length(t, &units));
        } else if (f.is(QLatin1StringView("Height"))) {
            label.setHeight(length(t, &units));
        } else if (f.is(QLatin1StringView("Diameter"))) {
            // A round label has a single length in the record; filling both sides lets the grid
            // and fold line steps use width and height for it as well.
            label.setWidth(length(t, &units));
            label.setHeight(length(t, &units));
        } else if (f.is(QLatin1StringView("HoleDiameter"))) {
            label.setHoleDiameter(length(t, &units));
        } else if (f.is(QLatin1StringView("CornerRadius"))) {
            label.setCornerRadius(length(t, &units));
        } else if (f.is(QLatin1StringView("HSpace"))) {
            label.setHSpace(length(t, &units));
        } else if (f.is(QLatin1StringView("VSpace"))) {
            label.setVSpace(length(t, &units));
        } else if (f.is(QLatin1StringView("LabelDescription"))) {
            label.setDescription(t);
        } else if (f.is(QLatin1StringView("Rows"))) {
            label.setRows(GetIntFromCFString(t));
        } else if (f.is(QLatin1StringView("Columns"))) {
            label.setColumns(GetIntFromCFString(t));
        } else if (f.is(QLatin1StringView("IsEllipse"))) {
            // Only the low byte counts: 1 gives true, while 256 has a low byte of 0 and gives
            // false.
            label.setEllipse((GetIntFromCFString(t) & 0xff) != 0);
        } else if (f.is(QLatin1StringView("FoldLines"))) {
            label.setFoldLines(FTFormatsXml::readFoldLines(f, false));
        }
    }
    paper.setUnits(units);
    // This maker's double inserts are treated as plain DVD inserts. The test runs after the loop
    // because the type may come anywhere among the label's fields.
    if (label.labelType() == kDocTypeDVDDoubleInsert && paper.manufacturer() == QLatin1String("Avery"))
        label.setLabelType(kDocTypeDVDInsert);
    return label;
}

// Labels without fold lines take those of their design element, stretched to their size.
void addDefaultFoldLines(CCDPaperFormat &paper)
{
    // Works by reference, so the lines are set on the paper's own labels.
    for (CCDLabelFormat &label : paper.labelArray()) {
        if (!label.foldLines().empty() || FTKeepsFoldLinesUnturned(label.labelType()))
            continue;
        const std::optional<CCDDesignElementFormat> format =
            CCDDesignElementFormat::designElementFormat(label.labelType());
        if (!format || format->getFoldLines().empty())
            continue;
        // True when one of the two is wider than high and the other is not. A square counts as not
        // wider.
        const bool turned = (label.width() > label.height()) != (format->getWidth() > format->getHeight());
        FTFoldLineList lines = format->getFoldLines();
        double fw = format->getWidth(), fh = format->getHeight();
        // The element's sides are swapped and its lines rotated together, so that the differences
        // below compare like with like. For a 130 x 100 label and a 100 x 120 element, the turned
        // element is 120 x 100: the width grows by 10 and the height by 0.
        if (turned) {
            std::swap(fw, fh);
            lines = rotateFoldLines(label.labelType(), lines);
        }
        lines = calculateNewFoldLinesWidth(label.labelType(), lines, label.width() - fw);
        lines = calculateNewFoldLinesHeigth(label.labelType(), lines, label.height() - fh);
        label.setFoldLines(lines);
    }
}

QVariantList dictionaries(const QList<CCDPaperFormatPtr> &papers)
{
    QVariantList list;
    list.reserve(papers.size());
    for (const CCDPaperFormatPtr &p : papers)
        list.append(CCDPaperFormat::dictionaryFromPaperFormat(*p));
    return list;
}

// Makes one paper from one stored entry; used both for loading and as the converter handed to
// changeList(). An entry that is not a map is read as an empty map and still yields a paper.
CCDPaperFormatPtr paperFrom(const QVariant &entry)
{
    return std::make_shared<CCDPaperFormat>(CCDPaperFormat::paperFormatFromDictionary(entry.toMap()));
}

QList<CCDPaperFormatPtr> papersFrom(const QVariantList &stored)
{
    QList<CCDPaperFormatPtr> list;
    for (const QVariant &entry : stored)
        list.append(paperFrom(entry));
    return list;
}

// Applies a change of the custom list and stores it under the file's lock, merged with what
// another instance stored meanwhile, so that neither loses its papers.
bool changeCustomList(const std::function<void(QList<CCDPaperFormatPtr> &)> &change, QString *error)
{
    CustomState &state = custom();
    return FTUserSettingsFile::changeList(kCustomKey, state.list, state.stored, change, dictionaries, paperFrom, error);
}

// Must run before changeCustomList(), which works on the list and the stored value as they are and
// does not load them itself.
void ensureCustomLoaded()
{
    if (!custom().loaded)
        CCDPaperFormats::loadCustomFormats();
}

} // namespace

CCDPaperFormats &CCDPaperFormats::getShared()
{
    if (!sharedDatabase()) {
        // The database is put in place before it is parsed. If parsing fails it stays empty, and
        // later calls return it without another attempt.
        sharedDatabase() = std::make_unique<CCDPaperFormats>();
        sharedDatabase()->parseXmlFile();
    }
    return *sharedDatabase();
}

CCDPaperFormats CCDPaperFormats::fromBytes(const QByteArray &bytes)
{
    CCDPaperFormats db;
    // The parse result is dropped: malformed bytes and a missing root both give a database without
    // papers.
    db.parseBytes(bytes);
    return db;
}

void CCDPaperFormats::parseXmlFile()
{
    // No file where the resource belongs is the case of no resource path at all.
    if (!QFileInfo::exists(FTFormatsXml::resourceFile(kDatabase))) {
        FTFormatsXml::log(QStringLiteral("Invalid XML file (0)"));
        return;
    }
    QByteArray bytes;
    if (!FTFormatsXml::readResource(kDatabase, &bytes) || bytes.isEmpty())
        return;
    FTFormatsXml::countParse(kDatabase);
    switch (parseBytes(bytes)) {
    case ParseResult::Malformed:
        FTFormatsXml::log(QStringLiteral("Invalid XML file (1)"));
        break;
    case ParseResult::NoRoot:
        FTFormatsXml::log(QStringLiteral("Invalid XML file (2)"));
        break;
    case ParseResult::Ok:
        break;
    }
}

// Appends the papers of the bytes to the database. Both failure results return before anything is
// added.
CCDPaperFormats::ParseResult CCDPaperFormats::parseBytes(const QByteArray &bytes)
{
    FTFormatsXml::Node root;
    switch (FTFormatsXml::parse(bytes, &root)) {
    case FTFormatsXml::Status::Malformed:
        return ParseResult::Malformed;
    case FTFormatsXml::Status::NoRoot:
        return ParseResult::NoRoot;
    case FTFormatsXml::Status::Ok:
        break;
    }
    m_formats.reserve(512);
    for (const FTFormatsXml::Node &record : root.children) {
        auto paper = std::make_shared<CCDPaperFormat>();
        // Kept aside until the whole record is read, since a custom size needs both sides.
        float pendingWidth = 0, pendingHeight = 0;
        int units = 0;
        for (const FTFormatsXml::Node &f : record.children) {
            const QString &t = f.text;
            if (f.is(QLatin1StringView("Manufacturer"))) {
                paper->setManufacturer(t);
            } else if (f.is(QLatin1StringView("ID"))) {
                paper->setId(t);
            } else if (f.is(QLatin1StringView("DirectToDisc"))) {
                // The presence of the element is enough; its text is not looked at.
                paper->setDirectToDisc(true);
            } else if (f.is(QLatin1StringView("IgnorePageSize"))) {
                paper->setIgnorePageSize(true);
            } else if (f.is(QLatin1StringView("PageSize"))) {
                paper->setPaperSize(t);
            } else if (f.is(QLatin1StringView("PageWidth"))) {
                pendingWidth = length(t, &units);
                paper->setUnits(units);
            } else if (f.is(QLatin1StringView("PageHeight"))) {
                pendingHeight = length(t, &units);
                paper->setUnits(units);
            } else if (f.is(QLatin1StringView("Labels"))) {
                // Labels are read with the units and maker the paper has at this point, so those
                // fields must come before the labels in the record.
                for (const FTFormatsXml::Node &l : f.children)
                    paper->addLabel(readLabel(l, *paper));
            } else if (f.is(QLatin1StringView("Models"))) {
                for (const FTFormatsXml::Node &model : f.children)
                    for (const FTFormatsXml::Node &d : model.children)
                        if (d.is(QLatin1StringView("Description")) && !d.text.isEmpty())
                            paper->addPrinter(d.text);
            }
        }
        // Grid copies follow the labels read, label by label, row by row.
        const int read = paper->labelCount();
        qint64 copies = 0;
        for (int i = 0; i < read; ++i) {
            // Taken by value, because addLabel() below extends the array this label comes from.
            const CCDLabelFormat label = paper->labelArray().at(i);
            const int rows = label.getRows(), columns = label.getColumns();
            if (rows <= 0 || columns <= 0)
                continue;
            // No sheet holds thousands of labels: a damaged grid is left unexpanded.
            copies += qint64(rows) * columns;
            if (copies > kMaxGridLabels) {
                FTFormatsXml::log(QStringLiteral("Label grid of %1 x %2 on paper \"%3\" is too large; not expanded")
                                      .arg(rows)
                                      .arg(columns)
                                      .arg(paper->idString()));
                continue;
            }
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < columns; ++c) {
                    // The first cell is the label that was read. A grid of 2 rows and 3 columns
                    // therefore adds five copies.
                    if (r == 0 && c == 0)
                        continue;
                    CCDLabelFormat copy = label.copy();
                    // The step is the label's width plus the gap: with x 10, width 50 and gap 5,
                    // the columns start at 10, 65 and 120.
                    copy.setX(label.x() + float(c) * (label.width() + label.getHSpace()));
                    copy.setY(label.y() + float(r) * (label.height() + label.getVSpace()));
                    paper->addLabel(copy);
                }
            }
        }
        // With only one side given, or a side of 0, no custom size is set.
        if (pendingWidth != 0 && pendingHeight != 0)
            paper->setCustomPaperSize(QSizeF(pendingWidth, pendingHeight));
        m_formats.append(paper);
        // A paper without a maker puts nothing into the maker list.
        if (!paper->manufacturer().isNull() && !m_manufacturers.contains(paper->manufacturer()))
            m_manufacturers.append(paper->manufacturer());
        // Runs after the grid is expanded so that the copies get their lines too. The list already
        // holds the paper, but it is the same shared object.
        addDefaultFoldLines(*paper);
    }
    return ParseResult::Ok;
}

CCDPaperFormatPtr CCDPaperFormats::paperFormatAtIndex(int index) const
{
    if (index < 0 || index >= paperCount()) {
        FTFormatsXml::log(QStringLiteral("Invalid Paper Index"));
        return nullptr;
    }
    return m_formats.at(index);
}

CCDPaperFormatPtr CCDPaperFormats::paperFormatById(const QString &identifier) const
{
    // Every text contains the empty one, so without this check an empty identifier would find a
    // paper in any database that has one.
    if (identifier.isEmpty())
        return nullptr;
    return paperFormatByIdOrNil(identifier);
}

// Two passes over the list: with "A10" stored before "A1", a search for "A1" finds the second by
// equality, where containment alone would return the first. The null check matters because a null
// QString equals an empty one.
CCDPaperFormatPtr CCDPaperFormats::paperFormatByIdOrNil(const QString &identifier) const
{
    // A stored identifier names its own paper even when an earlier identifier contains it.
    for (const CCDPaperFormatPtr &p : m_formats)
        if (p->idString() == identifier && !p->idString().isNull())
            return p;
    for (const CCDPaperFormatPtr &p : m_formats)
        if (p->idString().contains(identifier))
            return p;
    return nullptr;
}

// Does not load the custom papers: until something else has done so, only the standard ones are
// searched.
CCDPaperFormatPtr CCDPaperFormats::paperFormatByDesignElementType(int type) const
{
    auto fits = [type](const CCDPaperFormatPtr &p) { return !p->directToDisc() && p->labelIndexWithType(type) >= 0; };
    for (const CCDPaperFormatPtr &p : m_formats)
        if (fits(p))
            return p;
    for (const CCDPaperFormatPtr &p : custom().list)
        if (fits(p))
            return p;
    return nullptr;
}

// Hands out the list itself, so a caller's edits show up at once but reach the file only with a
// later save. Loading again replaces the contents.
QList<CCDPaperFormatPtr> &CCDPaperFormats::sharedCustomFormats()
{
    ensureCustomLoaded();
    return custom().list;
}

void CCDPaperFormats::loadCustomFormats()
{
    CustomState &state = custom();
    state.loaded = true;
    state.list.clear();
    QVariantMap root;
    const FTUserSettingsFile::State fileState = FTUserSettingsFile::read(&root);
    // Takes the file's value even when the list below comes from the older preferences, since
    // later comparisons are made with the file. Without the key it is an invalid QVariant.
    state.stored = root.value(kCustomKey);
    QVariantList stored;
    // The key decides, not its contents: an empty list in the file means no custom papers, and the
    // older preferences are not consulted.
    if (fileState == FTUserSettingsFile::State::Ok && root.contains(kCustomKey))
        stored = root.value(kCustomKey).toList();
    else
        stored = QSettings().value(kCustomKey).toList(); // the older preferences
    state.list = papersFrom(stored);
}

bool CCDPaperFormats::saveCustomFormats(QString *error)
{
    ensureCustomLoaded();
    // The empty change stores the list as it stands, including edits made through
    // sharedCustomFormats().
    return changeCustomList([](QList<CCDPaperFormatPtr> &) {}, error);
}

bool CCDPaperFormats::updateCustomFormats(QString *error)
{
    // The result is kept because the reload follows either way. After a failed save, the reload
    // drops unsaved changes. It also makes new paper objects, so pointers taken earlier no longer
    // belong to the list.
    const bool ok = saveCustomFormats(error);
    loadCustomFormats();
    return ok;
}

bool CCDPaperFormats::insertCustomPaperFormat(const CCDPaperFormatPtr &paper, int index, QString *error)
{
    ensureCustomLoaded();
    return changeCustomList(
        [&](QList<CCDPaperFormatPtr> &list) { list.insert(qBound(0, index, int(list.size())), paper); }, error);
}

bool CCDPaperFormats::addCustomPaperFormat(const CCDPaperFormatPtr &paper, QString *error)
{
    ensureCustomLoaded();
    return changeCustomList([&](QList<CCDPaperFormatPtr> &list) { list.append(paper); }, error);
}

bool CCDPaperFormats::removeCustomPaperFormat(const CCDPaperFormatPtr &paper, QString *error)
{
    ensureCustomLoaded();
    // Compares pointers, not contents: the caller must pass the object from the list, and an equal
    // paper made separately removes nothing.
    return changeCustomList([&](QList<CCDPaperFormatPtr> &list) { list.removeAll(paper); }, error);
}

// Exact match only, unlike the standard search; with duplicate identifiers the first one wins.
CCDPaperFormatPtr CCDPaperFormats::customFormatByID(const QString &identifier)
{
    for (const CCDPaperFormatPtr &p : sharedCustomFormats())
        if (p->idString() == identifier)
            return p;
    return nullptr;
}

void CCDPaperFormats::resetForTesting()
{
    // References obtained from getShared() dangle after this.
    sharedDatabase().reset();
    custom() = CustomState();
}
