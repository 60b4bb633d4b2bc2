#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QWidget>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class QToolButton;

// A row of template previews in perspective: the selected one faces the viewer, the others
// stand turned to its left and right, each over its mirrored reflection. The arrow keys, a
// click on a picture, the wheel and the two step buttons move the selection. Pictures are
// scaled and given their reflections on a rendering thread, at the size the view shows; the
// thread is stopped and joined when the view goes.
class CCDCoverView : public QWidget
{
    Q_OBJECT
public:
    explicit CCDCoverView(QWidget *parent = nullptr);
    ~CCDCoverView() override;

    // The pictures and names to show; the selection goes to `selected`.
    void setDesktopImages(const QList<QImage> &images, const QStringList &names, int selected);
    int count() const { return int(m_sources.size()); }
    int selectedIndex() const { return m_selected; }
    // Moves the selection by `delta`, clamped to the row; emits selectionMoved when it moved.
    void moveSelection(int delta);
    void setSelectedIndex(int index);
    QToolButton *incrementButton() const { return m_btnIncrement; }
    QToolButton *decrementButton() const { return m_btnDecrement; }
    // The rectangle (before perspective) the picture at `index` takes; empty when out of view.
    QRect slotRect(int index) const;
    // Whether the rendering thread is running (it starts with the first request).
    bool isRenderThreadRunning() const;
    // How many renderings are done and waiting to be shown (tests wait for them).
    int renderedCount() const;
    // Stops the rendering thread and waits for it.
    void stopRendering();

Q_SIGNALS:
    void selectionMoved(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Rendered
    {
        QImage image, reflection;
    };
    void updateButtons();
    void request(int index, const QSize &size);
    void renderLoop();
    QSize cellSize() const;

    QList<QImage> m_sources;
    QStringList m_names;
    int m_selected = -1;
    QToolButton *m_btnIncrement, *m_btnDecrement;
    QHash<int, Rendered> m_rendered;     // by index, at cellSize()
    QSize m_renderedSize;
    int m_generation = 0;

    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    struct Request
    {
        int index, generation;
        QImage source;
        QSize size;
    };
    std::deque<Request> m_queue;
    QHash<int, bool> m_requested;
    bool m_stop = false;
    bool m_running = false;
};
