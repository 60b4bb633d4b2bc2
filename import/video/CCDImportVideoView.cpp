/*
 * Stacks the imported video records above a catalog of preview pictures in a vertical splitter.
 * Pictures are stored first through setImportedImages and appear only once loadVideosPreview is
 * called. The pane heights are restored on construction and saved on destruction.
 */
#include "import/video/CCDImportVideoView.h"

#include "foundation/FTBundle.h"
#include "import/core/CCDDragTextImageView.h"
#include "import/music/CCDImportMusicView.h"
#include "import/core/CCDImportSplitPosition.h"

#include <QSplitter>
#include <QVBoxLayout>

CCDImportVideoView::CCDImportVideoView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("video"));
    m_splitView = new QSplitter(Qt::Vertical, this);
    m_splitView->setObjectName(QStringLiteral("videoSplit"));
    m_splitView->setHandleWidth(5);
    m_splitView->setChildrenCollapsible(false);
    m_importObjectView = new CCDDragTextImageView(m_splitView);
    auto *pictureView = new QWidget(m_splitView);
    pictureView->setObjectName(QStringLiteral("videoPictures"));
    m_pictCatalog = CCDImportPictureCatalog::make(pictureView);
    m_pictCatalog->setPlaceholderText(FTLocalizedString("No Pictures", "vosk"));
    auto *pictureLayout = new QVBoxLayout(pictureView);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    pictureLayout->addWidget(m_pictCatalog);
    pictureView->setMinimumHeight(90);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitView);
    // Restored last, when both panes are in the splitter and can take their heights.
    loadObjectViewHeight();
}

CCDImportVideoView::~CCDImportVideoView()
{
    // Saved here because the splitter is a child widget, deleted only after this body has run.
    saveObjectViewHeight();
}

void CCDImportVideoView::loadVideosPreview()
{
    m_pictCatalog->clearMatrix();
    m_pictCatalog->changeBySearch(m_imagesArray);
    m_pictCatalog->scrollToOrigin();
    // The "No Pictures" text is cleared when there are pictures and set again for an empty list.
    m_pictCatalog->setPlaceholderText(m_imagesArray.isEmpty() ? FTLocalizedString("No Pictures", "vosk") : QString());
}

void CCDImportVideoView::loadObjectViewHeight()
{
    CCDImportSplitPosition::load(m_splitView, QStringLiteral("video"));
}

void CCDImportVideoView::saveObjectViewHeight()
{
    CCDImportSplitPosition::save(m_splitView, QStringLiteral("video"));
}
