/*
 * Keeps one text view and the comment of a document page in step, in both directions. The window
 * is built on the first call that needs it, from the saved frame and typing style. From then on
 * updateControls copies the comment of the followed window's page into the view, and textDidChange
 * writes typed text back to the page and queues a notice for the thumbnails. The flag m_updating
 * separates the two directions: while it is set, changes to the view are not treated as typing.
 */
#include "mainwindow/CCPageCommentController.h"

#include "document/CADocument.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCPageCommands.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "platform/NotificationCenter.h"
#include "platform/ProgramEnd.h"

#include <QApplication>
#include <QEvent>
#include <QSettings>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
const QString kFrame = QStringLiteral("DocumentPagesCommentWindowFrame");
const QString kColor = QStringLiteral("CommentTextViewTypingAttributesColor");
const QString kFont = QStringLiteral("CommentTextViewTypingAttributesFont");
} // namespace

namespace {
// Turns null by itself once the controller is deleted, so deleteShared never deletes it twice.
QPointer<CCPageCommentController> g_shared;

// The window goes while the application can still tear widgets down.
void deleteShared()
{
    delete g_shared.data();
}
} // namespace

CCPageCommentController *CCPageCommentController::sharedPageCommentController()
{
    if (!g_shared) {
        g_shared = new CCPageCommentController();
        ProgramEnd::atApplicationEnd(deleteShared);
    }
    return g_shared;
}

CCPageCommentController::CCPageCommentController()
{
    NotificationCenter *center = NotificationCenter::defaultCenter();
    for (const QString &name : {CCPageNotices::CurrentPageChanges, CCPageNotices::PagesChanges})
        center->addObserver(this, name, nullptr, [this](const Notification &) { updateControls(); });
    // The active document window is the one whose page shows.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        // When focus goes to the comment window or a dialog the cast gives null, and the document
        // window followed so far stays in place.
        if (auto *window = qobject_cast<CCDocumentWindow *>(QApplication::activeWindow()))
            setMainWindowController(window->windowController());
    });
}

CCPageCommentController::~CCPageCommentController()
{
    // The window has no parent widget to delete it. The text view is its child and goes with it.
    delete m_window.data();
}

void CCPageCommentController::loadWindow()
{
    if (m_window)
        return;
    auto *window = new QWidget(nullptr, Qt::Tool);
    window->setObjectName(QStringLiteral("DocumentPagesComment"));
    window->setWindowTitle(FTLocalizedString("Page Comment", "cc"));
    // Typing a comment keeps the document window in front: its page is the one commented.
    window->setProperty(CCMainWindowController::panelKeepsFrontProperty(), true);
    m_commentTextView = new QTextEdit(window);
    m_commentTextView->setObjectName(QStringLiteral("commentTextView"));
    m_commentTextView->setAcceptRichText(false);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_commentTextView);
    const QByteArray frame = QSettings().value(kFrame).toByteArray();
    if (frame.isEmpty() || !window->restoreGeometry(frame))
        window->resize(260, 180);
    window->installEventFilter(this);
    m_window = window;
    // The typing style of the last session.
    QSettings settings;
    // A missing setting reads as an empty string, which makes an invalid colour, so the view keeps
    // its default.
    const QColor color(settings.value(kColor).toString());
    if (color.isValid())
        m_commentTextView->setTextColor(color);
    QFont font;
    if (settings.contains(kFont) && font.fromString(settings.value(kFont).toString()))
        m_commentTextView->setCurrentFont(font);
    // Connected after the saved style is applied, so restoring it does not write it back to the
    // settings.
    connect(m_commentTextView, &QTextEdit::textChanged, this, &CCPageCommentController::textDidChange);
    connect(m_commentTextView, &QTextEdit::currentCharFormatChanged, this, &CCPageCommentController::typingAttributesChanged);
    // A document window may have been active before this controller began to listen for focus
    // changes, so it is picked up here.
    if (auto *active = qobject_cast<CCDocumentWindow *>(QApplication::activeWindow()))
        m_mainWindowController = active->windowController();
    updateControls();
}

bool CCPageCommentController::eventFilter(QObject *watched, QEvent *event)
{
    // Hiding counts too, so the frame is stored when the window goes away as well as while it is
    // moved.
    if (watched == m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Hide))
        QSettings().setValue(kFrame, m_window->saveGeometry());
    return QObject::eventFilter(watched, event);
}

QWidget *CCPageCommentController::window()
{
    loadWindow();
    return m_window;
}

QTextEdit *CCPageCommentController::commentTextView()
{
    loadWindow();
    return m_commentTextView;
}

void CCPageCommentController::setMainWindowController(CCMainWindowController *controller)
{
    if (controller == m_mainWindowController)
        return;
    m_mainWindowController = controller;
    updateControls();
}

bool CCPageCommentController::windowVisible()
{
    // Asking builds the window if need be; a newly built one is hidden, so the first answer is
    // false.
    return window()->isVisible();
}

void CCPageCommentController::setWindowVisible(bool visible)
{
    if (visible) {
        window()->show();
        window()->raise();
        updateControls();
    } else {
        window()->hide();
    }
    for (CCDocument *document : CCDocumentList::documents())
        for (CCWindowController *c : document->windowControllers())
            if (auto *controller = dynamic_cast<CCMainWindowController *>(c))
                if (CCPageCommands *commands = CCPageCommands::of(controller))
                    if (QAction *a = commands->action(QStringLiteral("togglePageCommentWindowVisible:")))
                        a->setChecked(visible);
}

void CCPageCommentController::toggleWindowVisible()
{
    setWindowVisible(!windowVisible());
}

void CCPageCommentController::updateControls()
{
    // Notices can arrive before the window is built. loadWindow calls this method again at its
    // end, so nothing is lost.
    if (!m_commentTextView)
        return;
    CCMainWindowController *c = m_mainWindowController;
    CFTCoreView *view = c ? c->ftView() : nullptr;
    // clear and setPlainText below emit textChanged, which without this flag would store the shown
    // text as an edit and mark the document changed.
    m_updating = true;
    if (view && !view->masterMode) {
        CFTCoreDoc *doc = c->ftDocument();
        const CFTCoreDoc::ftSide *page = doc ? doc->getPage(unsigned(view->pageIndex), false) : nullptr;
        const QString text = page ? page->getComment().getData() : QString();
        m_commentTextView->setReadOnly(false);
        // setPlainText resets the cursor and the undo history of the view, so equal text is left
        // alone, for instance when a notice arrives during typing.
        if (m_commentTextView->toPlainText() != text)
            m_commentTextView->setPlainText(text);
    } else {
        m_commentTextView->clear();
        m_commentTextView->setReadOnly(true);
    }
    m_updating = false;
}

void CCPageCommentController::textDidChange()
{
    CCMainWindowController *c = m_mainWindowController;
    // In master mode the view is empty and pageIndex is not used to look up a comment, so nothing
    // is written.
    if (m_updating || !c || !c->ftView() || c->ftView()->masterMode)
        return;
    const int index = c->ftView()->pageIndex;
    CFTCoreDoc *doc = c->ftDocument();
    if (CFTCoreDoc::ftSide *page = doc ? doc->getPage(unsigned(index), false) : nullptr) {
        page->setComment(CDDString(m_commentTextView->toPlainText()));
        // Not an undo step, but a change the document must not lose on closing.
        if (CADocument *document = c->document()) {
            document->updateChangeCount(1);
            Q_EMIT document->documentEditedChanged();
        }
    }
    // The notice carries the page index in a list, the form the thumbnail list expects: page 2 is
    // sent as a list holding 2.
    Notification n;
    n.name = CCPageNotices::ContentOfPagesChanges;
    n.object = QVariant::fromValue(QVariantList{index});
    NotificationQueue::defaultQueue()->enqueue(n, NotificationQueue::PostASAP, NotificationQueue::NoCoalescing);
}

void CCPageCommentController::typingAttributesChanged()
{
    if (m_updating)
        return;
    QSettings settings;
    // HexArgb keeps the alpha, and loadWindow can parse it back: opaque red is stored as
    // #ffff0000.
    settings.setValue(kColor, m_commentTextView->textColor().name(QColor::HexArgb));
    settings.setValue(kFont, m_commentTextView->currentFont().toString());
    settings.sync();
}
