/*
 * Builds the assistant's category tree and answers which templates each category offers. The
 * constructor puts "All" first, hangs the categories of the XML file under it in file order, reads
 * the index into one flat list and one list per category, then lets each category gather its
 * entries, and closes the tree with the user's two folders. Later lookups use these lists and add
 * a check of the disk, while the user's folders are listed anew on each call. The custom folder is
 * held in three places, a member, the last tree node and the settings, and setCustomFolder changes
 * them together.
 */
#include "shell/CCDTemplateCategories.h"

#include "foundation/CAEnvironment.h"
#include "foundation/FTBundle.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>

namespace {

const QString kCategoryId = QStringLiteral("Category ID");
const QString kPath = QStringLiteral("Path");
const QString kCustomFolderKey = QStringLiteral("VoskRecentAssistantCustomFolder");

// The group mark makes isGroup() true for these nodes although they have no folders below them.
CCDTemplateCategories::Node groupNode(const QString &id, const QString &name, const QString &path)
{
    CCDTemplateCategories::Node node;
    node.entry = {{kCategoryId, id},
                  {QStringLiteral("Category Name"), name},
                  {QStringLiteral("Category Path"), path},
                  {QStringLiteral("Category Is Group"), QStringLiteral("YES")}};
    return node;
}

// Finds the node of an identifier at any depth.
CCDTemplateCategories::Node *findNode(QList<CCDTemplateCategories::Node> &nodes, const QString &id)
{
    // Searches depth first and returns a pointer into the lists themselves, so that a child can be
    // added to the stored node. The pointer holds only until the list around it grows.
    for (CCDTemplateCategories::Node &node : nodes) {
        if (node.id() == id)
            return &node;
        if (CCDTemplateCategories::Node *found = findNode(node.folders, id))
            return found;
    }
    return nullptr;
}

QList<QVariantMap> packagesIn(const QString &folder)
{
    QList<QVariantMap> entries;
    // QDir takes an empty path as the current directory, so an empty folder must be answered
    // before the listing.
    if (folder.isEmpty())
        return entries;
    // Both files and directories with the suffix count as templates. The entries carry a path but
    // no name, so entryName() takes the name from the file.
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        if (info.suffix() == QLatin1String("voskdoc"))
            entries << QVariantMap{{kPath, info.absoluteFilePath()}};
    return entries;
}

} // namespace

CCDTemplateCategories::CCDTemplateCategories(const QString &templatesFolder)
{
    const QString folder = templatesFolder.isEmpty() ? CCEnvironment::templatePath() : templatesFolder;
    m_tree << groupNode(QStringLiteral("All"), FTLocalizedString("All", "vosk"), folder);

    QFile file(QDir(folder).filePath(QStringLiteral("TemplateCategories.xml")));
    QVariantList categories;
    if (file.open(QIODevice::ReadOnly)) {
        const auto result = PropertyList::read(file.read(4 * 1024 * 1024));
        categories = result.value.toMap().value(QStringLiteral("Categories")).toList();
    }
    if (!categories.isEmpty()) {
        // Entries in array order: a parent must stand before its children; an entry whose
        // parent is unknown is dropped with everything below it.
        for (const QVariant &value : categories) {
            Node node;
            node.entry = value.toMap();
            if (node.entry.isEmpty())
                continue;
            node.entry.insert(QStringLiteral("Category Path"), folder);
            const QString parent = node.entry.value(QStringLiteral("Category Parent ID")).toString();
            // An entry naming "All" as its parent is dropped like one whose parent is unknown.
            if (parent.isEmpty()) {
                m_tree << node;
            } else if (Node *owner = findNode(m_tree, parent); owner && owner->id() != QLatin1String("All")) {
                owner->folders << node;
            }
        }
        // The index must be read before the fill below, which gathers from the lists loadIndex()
        // makes. Without any category the index is not read, and "All" stays empty.
        loadIndex(folder);
        for (Node &node : m_tree)
            if (node.id() != QLatin1String("All"))
                fill(node);
    }

    const QString mine = CCEnvironment::userTemplatesPath();
    if (QDir().mkpath(mine))
        m_tree << groupNode(QStringLiteral("My Templates"), FTLocalizedString("My Templates", "vosk"), mine);
    const QString stored = QSettings().value(kCustomFolderKey).toString();
    // A stored folder that has since gone gives way to the home folder for this run; the setting
    // itself is left as it was.
    m_customFolder = !stored.isEmpty() && QFileInfo(stored).isDir() ? stored : QDir::homePath();
    m_tree << groupNode(QStringLiteral("Custom Folder"), FTLocalizedString("Custom Folder", "vosk"), m_customFolder);
}

void CCDTemplateCategories::loadIndex(const QString &folder)
{
    QFile file(QDir(folder).filePath(QStringLiteral("Templates.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The index is ASCII; Mac OS Roman is the historical reading of its upper half, which
    // Qt's decoders do not name, so the upper half is taken as Latin-1.
    const QString text = QString::fromLatin1(file.read(1024 * 1024));
    // Every line break character ends a line, so CR LF leaves an empty line between its two.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]")));
    // The "ID" is the number of the line, counting empty and skipped ones. Two templates on lines
    // ended by CR LF get the numbers 0 and 2.
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(QLatin1Char(';'));
        // The slash test keeps the file name inside the templates folder.
        if (fields.size() < 3 || fields[0].isEmpty() || fields[0].contains(QLatin1Char('/')))
            continue;
        const QString path = QDir(folder).filePath(fields[0] + QStringLiteral(".voskdoc"));
        if (!QFileInfo::exists(path))
            continue;
        // "General,Music" lists a template under both categories and makes General, the first, its
        // preferred one.
        const QStringList ids = fields[2].split(QLatin1Char(','), Qt::SkipEmptyParts);
        QVariantMap entry{{QStringLiteral("ID"), i}, {QStringLiteral("Name"), fields[1]}, {kPath, path}};
        if (!ids.isEmpty())
            entry.insert(QStringLiteral("Preffered Category"), ids.first().trimmed());
        m_all << entry;
        for (const QString &id : ids)
            m_byCategory[id.trimmed()] << entry;
    }
}

// Settles the list of one category and stores it under its identifier, so that a group can later
// be looked up like a leaf.
QList<QVariantMap> CCDTemplateCategories::fill(Node &node)
{
    const QString id = node.id();
    if (id.isEmpty())
        return {};
    QList<QVariantMap> list;
    if (m_byCategory.contains(id)) {
        // The preferred category becomes the one the entry is listed under: a template indexed as
        // "General,Music" prefers Music in the Music list, while its entry in "All" still prefers
        // General.
        for (QVariantMap entry : m_byCategory.value(id)) {
            entry.insert(QStringLiteral("Preffered Category"), id);
            list << entry;
        }
    } else {
        // A group lists its children's templates, each once.
        for (Node &child : node.folders)
            for (const QVariantMap &entry : fill(child)) {
                // The path decides what is the same template, since the preferred category differs
                // between two children's copies. The first child's copy stays.
                const bool known = std::any_of(list.cbegin(), list.cend(), [&](const QVariantMap &e) {
                    return e.value(kPath) == entry.value(kPath);
                });
                if (!known)
                    list << entry;
            }
    }
    m_byCategory.insert(id, list);
    return list;
}

QList<QVariantMap> CCDTemplateCategories::templatesForCategory(const QString &id) const
{
    if (id == QLatin1String("My Templates"))
        return packagesIn(CCEnvironment::userTemplatesPath());
    if (id == QLatin1String("Custom Folder"))
        return packagesIn(m_customFolder);
    if (id == QLatin1String("All"))
        return m_all;
    // The index was read once, so a package deleted since then is left out here.
    QList<QVariantMap> present;
    for (const QVariantMap &entry : m_byCategory.value(id))
        if (QFileInfo::exists(entry.value(kPath).toString()))
            present << entry;
    return present;
}

void CCDTemplateCategories::setCustomFolder(const QString &folder)
{
    m_customFolder = folder;
    // Relies on the constructor adding the custom folder's node last; a node added after it would
    // get the path instead.
    m_tree.last().entry.insert(QStringLiteral("Category Path"), folder);
    QSettings settings;
    settings.setValue(kCustomFolderKey, folder);
    settings.sync();
}

QString CCDTemplateCategories::entryName(const QVariantMap &entry)
{
    const QString name = entry.value(QStringLiteral("Name")).toString();
    if (!name.isEmpty())
        return name;
    // Only the last suffix goes: "Road.Trip.voskdoc" gives "Road.Trip".
    return QFileInfo(entry.value(kPath).toString()).completeBaseName();
}

QList<QVariantMap> CCDTemplateCategories::filtered(const QList<QVariantMap> &entries, const QString &filter)
{
    QList<QVariantMap> kept;
    for (const QVariantMap &entry : entries) {
        if (entry.value(kPath).toString().isEmpty())
            continue;
        const QString name = entryName(entry);
        if (name.isEmpty())
            continue;
        if (!filter.isEmpty() && !name.contains(filter, Qt::CaseInsensitive))
            continue;
        kept << entry;
    }
    return kept;
}
