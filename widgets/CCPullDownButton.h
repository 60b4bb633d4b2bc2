#pragma once

#include <QPushButton>

class QMenu;

// A pull-down button drawn from a picture ("sort"), with a pressed picture ("sort_select")
// while its menu is open. The picture fills the button from its left end.
class CCPullDownButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CCPullDownButton(QWidget *parent = nullptr);

    QMenu *pullDownMenu() const { return m_menu; }
    void setPullDownMenu(QMenu *menu);
    bool isMenuOpen() const { return m_drawAlternateImage; }
    // The picture for the present state.
    virtual QString imageName() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    virtual void drawImage(QPainter &painter, const QString &name);

private:
    void menuClosed();

    QMenu *m_menu = nullptr;
    bool m_drawAlternateImage = false;
};

// The gear pull-down of the panels ("gearT", "gearT_select"), drawn at its size, centred.
class CCGearPullDownButton : public CCPullDownButton
{
    Q_OBJECT

public:
    explicit CCGearPullDownButton(QWidget *parent = nullptr);
    QString imageName() const override;
    QSize sizeHint() const override;

protected:
    void drawImage(QPainter &painter, const QString &name) override;
};
