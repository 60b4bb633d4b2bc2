#pragma once

#include <QFileDialog>
#include <QFileIconProvider>

#include <functional>

// The file dialog for documents. A document is a folder package ("….voskdoc"), which a plain
// file dialog shows as a folder to go into: this one shows packages with a document's icon,
// and choosing one (a double click, Return, or a typed name) picks it instead of entering it.
// Saving onto an existing package asks before replacing it, as for any file.
class CCDocumentFileDialog : public QFileDialog
{
    Q_OBJECT
public:
    enum class Mode { Open, Save };
    CCDocumentFileDialog(QWidget *parent, const QString &title, const QString &folder, Mode mode);

    // The chosen document (empty until one is chosen).
    QString chosenDocument() const { return m_chosen; }
    static bool isDocumentPackage(const QString &path);

    // Asks before replacing an existing document (true: replace). Tests answer it.
    using ReplaceQuestion = std::function<bool(QWidget *dialog, const QString &path)>;
    static void setReplaceQuestion(ReplaceQuestion question);

    // The dialog run modally; empty when cancelled.
    static QString chooseDocument(QWidget *parent, const QString &title, const QString &folder, Mode mode);

public Q_SLOTS:
    void accept() override;

private:
    // Takes `path` (a package) as the choice; false when the user kept the old one.
    bool choosePackage(const QString &path);

    class IconProvider : public QFileIconProvider
    {
    public:
        using QFileIconProvider::icon;
        QIcon icon(const QFileInfo &info) const override;
        // The Type column: "Lumora Document" for a package, not "Folder".
        QString type(const QFileInfo &info) const override;
    };
    IconProvider m_icons;
    Mode m_mode;
    QString m_chosen;
    bool m_choosing = false;
};
