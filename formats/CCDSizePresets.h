#pragma once

#include "formats/CCDDesignElementFormat.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class CCDSizePresets;
using CCDSizePresetsPtr = std::shared_ptr<CCDSizePresets>;

// A named set of dimensions for one kind of design element. Predefined presets come from the
// resource "SizePresets"; the user's own live under "UserSizePresets" in "CustomPapers.plist".
class CCDSizePresets
{
public:
    CCDSizePresets() = default;

    QString getName() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    int getDesignType() const { return m_format.type; }
    void setDesignType(int t) { m_format.type = t; }
    double getWidth() const { return m_format.width; }
    void setWidth(double v) { m_format.width = v; }
    double getHeight() const { return m_format.height; }
    void setHeight(double v) { m_format.height = v; }
    double getCornerRadius() const { return m_format.cornerRadius; }
    void setCornerRadius(double v) { m_format.cornerRadius = v; }
    double getInnerDiameter() const { return m_format.innerDiameterLarge; }
    void setInnerDiameter(double v) { m_format.innerDiameterLarge = v; }
    double getOuterDiameter() const { return m_format.outerDiameter; }
    void setOuterDiameter(double v) { m_format.outerDiameter = v; }
    double getLeftIndent() const { return m_format.leftIndent; }
    void setLeftIndent(double v) { m_format.leftIndent = v; }
    double getLeftHeightIndent() const { return m_format.leftHeightIndent; }
    void setLeftHeightIndent(double v) { m_format.leftHeightIndent = v; }
    double getRightIndent() const { return m_format.rightIndent; }
    void setRightIndent(double v) { m_format.rightIndent = v; }
    double getRightHeightIndent() const { return m_format.rightHeightIndent; }
    void setRightHeightIndent(double v) { m_format.rightHeightIndent = v; }
    double getSkewHeight() const { return m_format.skewHeight; }
    void setSkewHeight(double v) { m_format.skewHeight = v; }
    double getSkewLength() const { return m_format.skewLength; }
    void setSkewLength(double v) { m_format.skewLength = v; }
    int getUnits() const { return m_format.units; }
    void setUnits(int u) { m_format.units = u; }
    bool isHorizontal() const { return m_format.horizontal; }
    void setHorizontal(bool h) { m_format.horizontal = h; }
    FTFoldLineList *getFoldLines() { return &m_format.foldLines; }
    const FTFoldLineList &foldLines() const { return m_format.foldLines; }
    void setFoldLines(const FTFoldLineList &lines) { m_format.foldLines = lines; }
    const _SDesignElementFormat &getFormat() const { return m_format; }
    // Copies every field a preset uses (all but the small hole and the ellipse flag).
    void setFormat(const _SDesignElementFormat *format);
    bool isRectangular() const { return false; }

    // ---- The lists -----------------------------------------------------------------------------

    // Null while "SizePresets" cannot be read (each call tries again).
    static const QList<CCDSizePresetsPtr> *sharedSizePresets();
    static bool loadSizePresets();
    // Starts reading the database on a thread of its own; the first load takes that reading.
    static void prefetchSizePresets();
    static std::optional<QList<CCDSizePresetsPtr>> parseSizePresets(const QByteArray &bytes);
    // Loaded on first use.
    static const QList<CCDSizePresetsPtr> &userSizePresets();
    // Reads the user presets, moving custom design elements of earlier versions into them
    // while the settings file holds no presets yet, and writes them back in the current form.
    // Answers false (with the reason) when writing failed.
    static bool loadUserPresets(QString *error = nullptr);
    static bool saveUserPresets(QString *error = nullptr);

    // The presets of the kind's group (3, 17, 33 and 34 form one group) in list order.
    static QList<CCDSizePresetsPtr> predefinedSizePresetsWithDocumentType(int type);
    static QList<CCDSizePresetsPtr> userSizePresetsWithDocumentType(int type);

    // Changes of the user list; each writes the list at once. They answer false, with the
    // reason in `error`, when the settings file could not be written.
    static bool saveAsUserPreset(const CCDSizePresetsPtr &preset, QString *error = nullptr);
    static bool saveUserPreset(const CCDSizePresetsPtr &preset, QString *error = nullptr);
    static bool removeUserPreset(const QString &name, int type, QString *error = nullptr);
    static bool renameUserPreset(const QString &newName, const QString &oldName, int type, QString *error = nullptr);

    // Names: never the bare base, never one a preset of the group already has.
    static QString getUniquePresetNameWithName(const QString &name, int type);
    static bool isValidPresetName(const QString &name, int type);
    static QString designElementUserName(int type, const QString &identifier)
    {
        return CCDDesignElementFormat::designElementUserName(type, identifier);
    }

    static void resetForTesting();

private:
    QString m_name = QStringLiteral("");
    _SDesignElementFormat m_format;
};
