#pragma once

#include "formats/CCDLabelFormat.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace formatstest {

// The small databases of these tests (tests/formats/data/fixture/formats/).
QString fixtureResources();

// While it lives, the databases are read from `resourceFolder` (its formats/ subfolder) and
// every cached list starts afresh; the caches are dropped again at its end.
class ResourceScope
{
public:
    explicit ResourceScope(const QString &resourceFolder = fixtureResources());
    ~ResourceScope();

private:
    QByteArray m_previous;
};

// A resource folder of its own in a temporary folder, with the given database files.
class TemporaryResources
{
public:
    TemporaryResources();
    QString path() const { return m_dir.path(); }
    void write(const QString &database, const QByteArray &bytes);

private:
    QTemporaryDir m_dir;
};

// A private "CustomPapers.plist" and preferences for one test: the settings file lives in a
// temporary folder, the older list and papers in the preferences are cleared, and every cache
// of papers, presets and custom elements starts afresh.
class SettingsScope
{
public:
    SettingsScope();
    ~SettingsScope();
    QString settingsPath() const;

private:
    QTemporaryDir m_dir;
};

// The messages the formats library writes to the log while it lives.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    QStringList messages() const;
};

void resetAllCaches();

} // namespace formatstest

inline void PrintTo(const _foldLine &l, std::ostream *os)
{
    *os << '(' << l.x1 << ", " << l.y1 << ", " << l.x2 << ", " << l.y2 << ')';
}
