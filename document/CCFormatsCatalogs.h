#pragma once

#include "document/CCDocumentLinks.h"

#include <functional>

class CCDDesignElementFormat;

// The shape the documents take from a format of the formats library.
CCDesignElementShape CCDesignElementShapeOf(const CCDDesignElementFormat &format);

// The design-element formats and the papers of the formats library, as the documents reach
// them through CCDocumentServices.
class CCFormatsDesignElementCatalog : public CCDesignElementCatalog
{
public:
    std::optional<CCDesignElementShape> designElementFormat(int kind, const QString &id) const override;
    QString designElementUserName(int kind, const QString &id) const override;
};

class CCFormatsPaperCatalog : public CCPaperCatalog
{
public:
    using ChooserHook = std::function<void(const QString &paperId, int kind, CFTADocument *element)>;

    QString firstPaperIdForDesignElementType(int kind) const override;
    std::optional<QSizeF> paperSizeForPaperId(const QString &id) const override;
    void showInPaperChooser(const QString &paperId, int kind, CFTADocument *element) override;

    // The paper chooser lives in the interface layer, which installs how it is reached.
    void setChooserHook(ChooserHook hook) { m_chooser = std::move(hook); }

private:
    ChooserHook m_chooser;
};

// Installs both catalogs (made once, for the whole run) in CCDocumentServices; the hook, when
// given, shows a paper in the paper chooser. Called at start-up.
void CCInstallFormatsCatalogs(CCFormatsPaperCatalog::ChooserHook chooser = {});
