#pragma once

#include <QWidget>

// Two tabs in one picture: edit the foreground or the background of a page. A click on a tab
// that is not active switches to it and sends editBackButton().
class CCDTabButton : public QWidget
{
    Q_OBJECT

public:
    explicit CCDTabButton(QWidget *parent = nullptr);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    bool editBackground() const { return !m_foreground; }
    void setEditBackground(bool flag);

    QSize sizeHint() const override;

signals:
    void editBackButton(CCDTabButton *sender);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_tag = 87;
    bool m_foreground = true;
};
