#pragma once

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QThread>

class CCDVideoDecoder;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;

// Decodes the movie of the capture window on a thread of its own: opens it, plays it at its
// frame rate, pauses, seeks and steps one frame; each picture goes back to the window. Lives in
// the worker thread; its slots are called through queued connections.
class CCMovieDecoderWorker : public QObject
{
    Q_OBJECT
public:
    CCMovieDecoderWorker();
    ~CCMovieDecoderWorker() override;

public slots:
    void openMovie(const QString &path, quint64 token);
    void play();
    void pause();
    void seekTo(double seconds);
    void step();

signals:
    void frameReady(const QImage &image, double seconds, quint64 token);
    void playingChanged(bool playing);

private:
    void showNext();

    CCDVideoDecoder *m_decoder = nullptr;
    QTimer *m_timer = nullptr;
    quint64 m_token = 0;
};

// The movie view of the capture window: the current picture fitted into the view. Escape
// closes the window; Return goes on to the window, whose default button (Place) acts.
class CCMovieView : public QWidget
{
    Q_OBJECT
public:
    explicit CCMovieView(QWidget *parent = nullptr);
    void setFrame(const QImage &frame);
    QImage frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QImage m_frame;
};

// Movie frame capture: a small floating player (play, pause, a position slider, one frame on)
// of one movie file whose Place button puts the picture on screen into the front document as a
// picture named "QT_MOVIE_FILE" + the movie's path, at the page centre, replacing a selected
// picture when there is one. One shared window, made on first use; Insert > Image > Capture
// Movie Frame… asks for a movie and opens it, as does a movie dropped on the canvas or picked
// in a picture catalogue.
class CCMovieFrameCapture : public QDialog
{
    Q_OBJECT
public:
    static CCMovieFrameCapture *sharedMovieFrameCapture();
    ~CCMovieFrameCapture() override;
    // Installs the menu command and the canvas's hand-over of movies. Called once at start-up.
    static void install();
    // The height of the controller bar under the movie.
    static constexpr int kControllerBarHeight = 16;

    // Opens the movie and sizes the window to it; false (and no movie) when it cannot be read.
    bool setMovieReference(const QString &path);
    // Shows the window when a movie is set.
    void openMovieFrameCapture();
    QString sourcePath() const { return m_sourcePath; }
    void setSourcePath(const QString &path) { m_sourcePath = path; }
    bool hasMovie() const { return m_hasMovie; }
    QSize naturalSize() const { return m_naturalSize; }
    // The picture on screen and its time.
    QImage currentFrame() const;
    double currentSeconds() const { return m_seconds; }

    // The buttons' actions.
    void openMovie();
    void catchTheFrame();
    void togglePlaying();
    void stepForward();

    // The movie file types offered by the open panel.
    static QStringList movieFilePatterns();

protected:
    // Hiding the window (closing it, Escape) pauses the movie and keeps it.
    void hideEvent(QHideEvent *event) override;

private:
    CCMovieFrameCapture();
    void showFrame(const QImage &image, double seconds, quint64 token);

    QThread m_thread;
    CCMovieDecoderWorker *m_worker = nullptr;
    CCMovieView *m_view = nullptr;
    QToolButton *m_play = nullptr;
    QToolButton *m_step = nullptr;
    QSlider *m_position = nullptr;
    QPushButton *m_place = nullptr;
    QPushButton *m_open = nullptr;
    QString m_sourcePath;
    QSize m_naturalSize;
    double m_duration = 0;
    double m_seconds = 0;
    bool m_hasMovie = false;
    bool m_playing = false;
    quint64 m_token = 0;
};
