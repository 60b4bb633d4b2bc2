#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

// The template categories and the template index of the new-project assistant, read once from
// the templates folder: "TemplateCategories.xml" (the category tree) and "Templates.txt" (one
// template a line: file name;display name;categories, read as Mac OS Roman). "All" opens the
// tree, "My Templates" (the user's folder) and "Custom Folder" (a folder the user chose,
// "VoskRecentAssistantCustomFolder") close it.
class CCDTemplateCategories
{
public:
    struct Node
    {
        QVariantMap entry;          // "Category ID", "Category Name", "Category Path", …
        QList<Node> folders;
        QString id() const { return entry.value(QStringLiteral("Category ID")).toString(); }
        QString name() const { return entry.value(QStringLiteral("Category Name")).toString(); }
        bool isGroup() const { return !folders.isEmpty() || entry.contains(QStringLiteral("Category Is Group")); }
    };

    // Reads the tree and the index from `templatesFolder` (the environment's when empty).
    explicit CCDTemplateCategories(const QString &templatesFolder = QString());

    const QList<Node> &tree() const { return m_tree; }
    // Template entries ({"ID", "Name", "Path", "Preffered Category"}) of a category: the user's
    // folders are listed afresh; a named category keeps the templates still on disk.
    QList<QVariantMap> templatesForCategory(const QString &id) const;
    const QList<QVariantMap> &allTemplates() const { return m_all; }

    QString customFolder() const { return m_customFolder; }
    // Makes `folder` the custom folder and stores it.
    void setCustomFolder(const QString &folder);

    // The entries of `entries` whose name (or display name of the file) holds `filter`,
    // ignoring case; entries without "Path" or a name are dropped.
    static QList<QVariantMap> filtered(const QList<QVariantMap> &entries, const QString &filter);
    static QString entryName(const QVariantMap &entry);

private:
    void loadIndex(const QString &folder);
    QList<QVariantMap> fill(Node &node);

    QList<Node> m_tree;
    QHash<QString, QList<QVariantMap>> m_byCategory;
    QList<QVariantMap> m_all;
    QString m_customFolder;
};
