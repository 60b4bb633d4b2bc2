#pragma once

#include "import/core/CCDImportDialogController.h"

#include <QPointer>
#include <QWidget>

// The import sources that read a disc project instead of showing a dialog: "music crispel"
// (Disc Project: a Brasero project of the desktop's burning application, as music records) and
// "video iDvd" (an iDVD project package: its menu and button texts, and its pictures and
// movies). Each asks for the project in an open panel, reads it on the long-work runner with a
// time-out and ends as a dialog does; a project that cannot be read is said in a message and
// imports nothing. Cancelling the panel keeps the project chosen before.
class CCDDiscProjectImport : public CCDImportDialogController
{
    Q_OBJECT
public:
    enum Kind { Brasero, IDVD };
    static constexpr int kTimeLimitMs = 20000;

    explicit CCDDiscProjectImport(Kind kind, QObject *parent = nullptr);
    ~CCDDiscProjectImport() override;

    void beginSheetModalForWindow(QWidget *window) override;
    int tag() const override { return m_kind == Brasero ? 5 : 6; }
    QString importSourceID() const override;
    bool isImported() const override { return !m_records.isEmpty(); }
    bool isLaunched() const override { return m_wasLaunched; }
    std::optional<QVariantList> getData() const override;
    std::optional<QList<QVariantMap>> getArtWorks() const override;

    // Reads a project (on the runner when it is installed and idle).
    void readProject(const QString &path);
    Q_INVOKABLE void loadData(const QVariant &path);

    const QString &currentProject() const { return m_currentProject; }
    // The message of the last project that could not be read ("" when it was read).
    const QString &lastError() const { return m_lastError; }

Q_SIGNALS:
    void projectRead();

private:
    void finish(const QString &path, bool ok, const QVariantList &records, const QList<QVariantMap> &pictures,
                const QString &error);

    Kind m_kind;
    QPointer<QWidget> m_window;
    QString m_currentProject;
    QVariantList m_records;
    QList<QVariantMap> m_pictures;
    QString m_lastError;
    bool m_wasLaunched = false;
};
