/*
 * Plays one movie in a small floating window and puts the picture on screen into the front
 * document. A worker on its own thread decodes; the window sends it queued calls and gets pictures
 * and playing state back as signals. Both sides hold a token: the window raises it for each movie
 * it is given, the worker stamps it on its pictures, and pictures with an older token are dropped.
 * One shared window serves the menu command and the canvas, and is deleted with its thread at
 * application end.
 */
#include "media/movies/CCMovieFrameCapture.h"

#include "document/CCDocument.h"
#include "foundation/CDDImage.h"
#include "foundation/CDDImageRegistry.h"
#include "foundation/FTBundle.h"
#include "import/video/CCDVideoDecoder.h"
#include "mainwindow/CCContentMakers.h"
#include "mainwindow/CCMainWindowController.h"
#include "media/catalog/CCFrontWindow.h"
#include "platform/KeyValueObjectController.h"
#include "platform/ProgramEnd.h"
#include "shell/CCMainMenuBar.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kBelowMovie = 55; // the window's height beyond the movie and its bar
constexpr int kPlainWidth = 320;
// The slider counts thousandths of the movie's length, whatever that length is: 250 stands for 30
// s in a movie of 120 s.
constexpr int kSliderSteps = 1000;

} // namespace

// ---- Worker ---------------------------------------------------------------------------------

CCMovieDecoderWorker::CCMovieDecoderWorker()
    : m_decoder(new CCDVideoDecoder)
{
}

CCMovieDecoderWorker::~CCMovieDecoderWorker()
{
    // Runs in the worker's own thread, through the deleteLater tied to the thread's finish, so no
    // slot is using the decoder at this point.
    delete m_decoder;
}

void CCMovieDecoderWorker::openMovie(const QString &path, quint64 token)
{
    // Playing stops first, so the timer does not go on asking for frames after the decoder has
    // changed movies.
    pause();
    // Taken over before the first picture is sent, since the window drops pictures that carry
    // another token.
    m_token = token;
    if (!m_decoder->open(path))
        return;
    QImage first;
    double at = 0;
    if (m_decoder->nextFrame(&first, &at))
        emit frameReady(first, at, m_token);
}

void CCMovieDecoderWorker::play()
{
    // With no open movie nothing starts and no signal goes out, so the window's button keeps its
    // play icon.
    if (!m_decoder->isOpen())
        return;
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &CCMovieDecoderWorker::showNext);
    }
    // The frame time becomes whole milliseconds: 0.04 s gives 40. The floor of 1 matters because a
    // timer with interval 0 would fire without pause. Calling start on a running timer restarts
    // it.
    m_timer->start(std::max(1, int(std::lround(m_decoder->frameSeconds() * 1000))));
    emit playingChanged(true);
}

void CCMovieDecoderWorker::pause()
{
    // Remembers whether the timer was running, so that playingChanged(false) is sent for a real
    // change and not for each pause of a movie already at rest.
    const bool was = m_timer && m_timer->isActive();
    if (m_timer)
        m_timer->stop();
    if (was)
        emit playingChanged(false);
}

// Leaves the timer as it is, so a movie that was playing keeps playing after the seek. A failed
// seek sends nothing and the old picture stays.
void CCMovieDecoderWorker::seekTo(double seconds)
{
    QImage image;
    double at = 0;
    if (m_decoder->seek(seconds, &image, &at))
        emit frameReady(image, at, m_token);
}

void CCMovieDecoderWorker::step()
{
    // A step ends playback, otherwise the next timeout would replace the picture just stepped to.
    pause();
    showNext();
}

// Serves both the play timer and the single step. When no frame is left it pauses, which also
// turns the window's button back to play; after a step the timer is already stopped, so no signal
// follows.
void CCMovieDecoderWorker::showNext()
{
    QImage image;
    double at = 0;
    if (m_decoder->nextFrame(&image, &at)) {
        emit frameReady(image, at, m_token);
        return;
    }
    pause(); // the end of the movie
}

// ---- Movie view -------------------------------------------------------------------------------

CCMovieView::CCMovieView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("movieView"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(1, 1);
    // The view has no size wishes of its own; it takes the room the layout leaves above the bar
    // and buttons.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void CCMovieView::setFrame(const QImage &frame)
{
    m_frame = frame;
    update();
}

void CCMovieView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_frame.isNull())
        return;
    // Fits the picture inside the view, enlarging small ones too, and centres it on black. A 640 x
    // 480 picture in a 320 x 200 view is drawn about 266.7 x 200, with some 26.7 free on either
    // side.
    const QSizeF shown = QSizeF(m_frame.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown), m_frame);
}

void CCMovieView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        window()->close();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore(); // the window's default button
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- Capture window -----------------------------------------------------------------------------

namespace {

// The QPointer turns null when the window is deleted, so a stale address is never handed out.
QPointer<CCMovieFrameCapture> &sharedCapture()
{
    static QPointer<CCMovieFrameCapture> shared;
    return shared;
}

// The window and its decoding thread go with the application.
void releaseCapture()
{
    delete sharedCapture().data();
}

} // namespace

CCMovieFrameCapture *CCMovieFrameCapture::sharedMovieFrameCapture()
{
    QPointer<CCMovieFrameCapture> &shared = sharedCapture();
    if (!shared) {
        shared = new CCMovieFrameCapture;
        ProgramEnd::atApplicationEnd(releaseCapture);
    }
    return shared;
}

CCMovieFrameCapture::CCMovieFrameCapture()
    : QDialog(nullptr, Qt::Tool)
{
    setObjectName(QStringLiteral("MovieFrameCapture"));
    setWindowTitle(FTLocalizedString("Capture Movie Frame", "vosk"));
    setModal(false);
    setAttribute(Qt::WA_QuitOnClose, false);
    // A floating panel: the document window stays the front one while this one has the focus.
    setProperty(CCMainWindowController::panelKeepsFrontProperty(), true);

    m_view = new CCMovieView(this);
    m_play = new QToolButton(this);
    m_play->setObjectName(QStringLiteral("playPause"));
    m_play->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_play->setAutoRaise(true);
    m_step = new QToolButton(this);
    m_step->setObjectName(QStringLiteral("stepForward"));
    m_step->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    m_step->setAutoRaise(true);
    m_position = new QSlider(Qt::Horizontal, this);
    m_position->setObjectName(QStringLiteral("position"));
    m_position->setRange(0, kSliderSteps);
    for (QWidget *w : std::initializer_list<QWidget *>{m_play, m_step, m_position}) {
        // None of the controls takes the focus, so clicking them leaves Escape and Return with the
        // movie view.
        w->setFixedHeight(kControllerBarHeight);
        w->setFocusPolicy(Qt::NoFocus);
    }
    m_play->setFixedWidth(kControllerBarHeight + 4);
    m_step->setFixedWidth(kControllerBarHeight + 4);
    m_play->setIconSize(QSize(12, 12));
    m_step->setIconSize(QSize(12, 12));
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(2);
    bar->addWidget(m_play);
    bar->addWidget(m_step);
    bar->addWidget(m_position, 1);

    m_open = new QPushButton(FTLocalizedString("Open", "cc") + QChar(0x2026), this);
    m_open->setObjectName(QStringLiteral("openMovie"));
    // Keeps Open from becoming the default button when it gets the focus; Return stays with Place.
    m_open->setAutoDefault(false);
    m_place = new QPushButton(FTLocalizedString("Place", "vosk"), this);
    m_place->setObjectName(QStringLiteral("place"));
    m_place->setDefault(true);
    auto *below = new QWidget(this);
    below->setFixedHeight(kBelowMovie);
    auto *buttons = new QHBoxLayout(below);
    buttons->setContentsMargins(8, 8, 8, 8);
    buttons->addWidget(m_open);
    buttons->addStretch(1);
    buttons->addWidget(m_place);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addLayout(bar);
    layout->addWidget(below);
    // The layout must not impose its own minimum, because setMovieReference sizes the window to
    // the movie, however small.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    setMinimumSize(1, 1);

    connect(m_play, &QToolButton::clicked, this, &CCMovieFrameCapture::togglePlaying);
    connect(m_step, &QToolButton::clicked, this, &CCMovieFrameCapture::stepForward);
    connect(m_open, &QPushButton::clicked, this, &CCMovieFrameCapture::openMovie);
    connect(m_place, &QPushButton::clicked, this, &CCMovieFrameCapture::catchTheFrame);
    // Follows the knob while it is dragged. Value 250 in a 90 s movie asks for 22.5 s.
    connect(m_position, &QSlider::sliderMoved, this, [this](int value) {
        if (m_duration > 0)
            QMetaObject::invokeMethod(m_worker, "seekTo", Qt::QueuedConnection,
                                      Q_ARG(double, m_duration * value / kSliderSteps));
    });
    // This signal comes before the slider's value is updated, so the seek waits one turn of the
    // event loop and then reads the new value.
    connect(m_position, &QSlider::actionTriggered, this, [this](int action) {
        // Clicks on the track move by a page; the knob's drag is followed above.
        if (action != QAbstractSlider::SliderMove && m_duration > 0)
            QTimer::singleShot(0, this, [this] {
                QMetaObject::invokeMethod(m_worker, "seekTo", Qt::QueuedConnection,
                                          Q_ARG(double, m_duration * m_position->value() / kSliderSteps));
            });
    });

    // Made without a parent, since Qt does not move an object that has one to another thread.
    m_worker = new CCMovieDecoderWorker;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &CCMovieDecoderWorker::frameReady, this, &CCMovieFrameCapture::showFrame);
    // m_playing follows the worker's reports, not the clicks, so the icon also changes when the
    // movie ends by itself.
    connect(m_worker, &CCMovieDecoderWorker::playingChanged, this, [this](bool playing) {
        m_playing = playing;
        m_play->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    });
    m_thread.setObjectName(QStringLiteral("movie frame capture"));
    m_thread.start();

    resize(kPlainWidth, 240 + kBelowMovie);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

CCMovieFrameCapture::~CCMovieFrameCapture()
{
    // The thread must have ended before the m_thread member is destroyed; wait blocks until the
    // slot being run has returned.
    m_thread.quit();
    m_thread.wait();
}

bool CCMovieFrameCapture::setMovieReference(const QString &path)
{
    // A second decoder, local to this call, gives size, length and success at once, without
    // waiting for the worker, which opens the file for itself later.
    CCDVideoDecoder movie;
    // Raised even when opening fails, so pictures of the previous movie still in the queue cannot
    // reappear in the emptied view.
    ++m_token;
    if (path.isEmpty() || !movie.open(path)) {
        m_hasMovie = false;
        m_naturalSize = QSize();
        m_duration = 0;
        m_view->setFrame(QImage());
        QMetaObject::invokeMethod(m_worker, "pause", Qt::QueuedConnection);
        return false;
    }
    m_hasMovie = true;
    m_sourcePath = path;
    m_naturalSize = movie.naturalSize();
    m_duration = movie.durationSeconds();
    m_seconds = 0;
    m_view->setFrame(QImage());
    {
        const QSignalBlocker block(m_position);
        m_position->setValue(0);
    }
    // Seeks are computed as a share of the length, so without a known length the slider is of no
    // use.
    m_position->setEnabled(m_duration > 0);
    QMetaObject::invokeMethod(m_worker, "openMovie", Qt::QueuedConnection, Q_ARG(QString, path),
                              Q_ARG(quint64, m_token));

    // The movie's size with the controller bar under it, 320 wide at most.
    double w = m_naturalSize.width(), h = m_naturalSize.height() + kControllerBarHeight;
    if (w <= 0)
        w = kPlainWidth;
    // The bar's 16 is part of the height being scaled. For 1920 x 1080, 1096 shrinks to about
    // 182.7, and the window becomes 320 wide and 183 + 55 = 238 high.
    if (w > kPlainWidth) {
        h = h / w * kPlainWidth;
        w = kPlainWidth;
    }
    const QPoint topLeft = pos();
    resize(int(std::lround(w)), int(std::lround(h)) + kBelowMovie);
    move(topLeft);
    return true;
}

void CCMovieFrameCapture::openMovieFrameCapture()
{
    if (!m_hasMovie)
        return;
    show();
    raise();
    activateWindow();
    // The view gets the keyboard, so Escape closes and Return places right away.
    m_view->setFocus();
}

QImage CCMovieFrameCapture::currentFrame() const
{
    return m_view->frame();
}

void CCMovieFrameCapture::showFrame(const QImage &image, double seconds, quint64 token)
{
    if (token != m_token)
        return; // a picture of the movie shown before
    m_view->setFrame(image);
    m_seconds = seconds;
    // While the user holds the knob, arriving pictures do not pull it away.
    if (m_duration > 0 && !m_position->isSliderDown()) {
        const QSignalBlocker block(m_position);
        // A picture time beyond the stated length is held at the slider's end. At 30 s of 120 s
        // the value is 250.
        m_position->setValue(int(std::lround(std::min(1.0, seconds / m_duration) * kSliderSteps)));
    }
}

void CCMovieFrameCapture::togglePlaying()
{
    QMetaObject::invokeMethod(m_worker, m_playing ? "pause" : "play", Qt::QueuedConnection);
}

void CCMovieFrameCapture::stepForward()
{
    QMetaObject::invokeMethod(m_worker, "step", Qt::QueuedConnection);
}

QStringList CCMovieFrameCapture::movieFilePatterns()
{
    QStringList patterns;
    for (const char *ext : {"mov", "mp4", "m4v", "avi", "mkv", "webm", "mpg", "mpeg", "ts", "mts", "m2ts", "ogv", "flv",
                            "wmv", "3gp", "3g2", "dv", "mxf"})
        patterns << QStringLiteral("*.") + QLatin1String(ext);
    return patterns;
}

void CCMovieFrameCapture::openMovie()
{
    QFileDialog panel(this, FTLocalizedString("Open", "cc"));
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setNameFilter(FTLocalizedString("Movies", "cc") + QStringLiteral(" (") + movieFilePatterns().join(QLatin1Char(' '))
                        + QLatin1Char(')'));
    if (!m_sourcePath.isEmpty())
        panel.setDirectory(QFileInfo(m_sourcePath).absolutePath());
    // Cancelling leaves the current movie and its path untouched.
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return;
    // The old path is cleared before the new movie is tried; if that cannot be opened, no path
    // remains and the next panel is not steered to a folder.
    setSourcePath(QString());
    const QString path = panel.selectedFiles().first();
    if (!setMovieReference(path)) {
        QApplication::beep();
        return;
    }
    openMovieFrameCapture();
}

void CCMovieFrameCapture::catchTheFrame()
{
    CCMainWindowController *controller = CCFrontWindow();
    if (!controller || !controller->ftView() || !m_hasMovie)
        return;
    QImage frame = m_view->frame();
    if (frame.isNull())
        return;
    // A decoded picture can differ in shape from the movie's natural size, so the ratio is
    // deliberately not kept: 720 x 576 with a natural size of 1024 x 576 is widened.
    if (!m_naturalSize.isEmpty() && frame.size() != m_naturalSize)
        frame = frame.scaled(m_naturalSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const CDDImageRef image = CDDImage::fromImage(frame);
    const QString name = QStringLiteral("QT_MOVIE_FILE") + m_sourcePath;
    // The name goes to the newest frame of the movie.
    if (!CDDImageRegistry::setName(image, name)) {
        // When the name is refused, it is taken from the picture that holds it and then given to
        // the new one.
        if (const CDDImageRef older = CDDImageRegistry::imageNamed(name))
            CDDImageRegistry::clearName(older);
        CDDImageRegistry::setName(image, name);
    }
    CCContentMakers *makers = CCContentMakers::of(controller);
    if (!makers)
        return;
    makers->insertImage(image, makers->pageCentre(), true);
    controller->setNeedsDisplay();
}

void CCMovieFrameCapture::hideEvent(QHideEvent *event)
{
    // Queued, so a picture already on its way may still arrive in the hidden window.
    QMetaObject::invokeMethod(m_worker, "pause", Qt::QueuedConnection);
    QDialog::hideEvent(event);
}

void CCMovieFrameCapture::install()
{
    CCMainMenuBar::setCommand(QStringLiteral("captureMovieFrame:"),
                              {[](QAction *) {
                                   CCMovieFrameCapture *capture = sharedMovieFrameCapture();
                                   // A movie set earlier is shown again where it was left; the
                                   // file panel appears when there is none.
                                   if (capture->hasMovie())
                                       capture->openMovieFrameCapture();
                                   else
                                       capture->openMovie();
                               },
                               [](QAction *) { return CCFrontWindow() != nullptr; },
                               [] { return true; }});
    // A movie dropped on the canvas or picked in a picture catalogue.
    CCContentMakers::setMovieOpener([](const QString &path) {
        CCMovieFrameCapture *capture = sharedMovieFrameCapture();
        // False tells the caller that the file could not be opened as a movie; the window is then
        // not brought up.
        if (!capture->setMovieReference(path))
            return false;
        capture->openMovieFrameCapture();
        return true;
    });
}
