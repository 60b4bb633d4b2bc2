#pragma once

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QVariant>

// A colour well of the inspector: a framed swatch bound by "value" to a colour key. A click
// makes it the active well (drawn with a thick frame) and shows the application's colour
// panel on its colour; colours picked there go to this well alone, which writes them to its
// key. One well is active at a time; a second click, another well or disabling ends it.
class IColorWell : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueEdited)
public:
    explicit IColorWell(QWidget *parent = nullptr);
    ~IColorWell() override;

    QVariant value() const { return m_color; }
    // Shows a colour (from the binding) without writing it.
    void setValue(const QVariant &value);
    QColor color() const { return m_color; }

    bool isActive() const { return activeWell() == this; }
    void activate();
    void deactivate();
    static IColorWell *activeWell();

    // Takes a colour as the user's choice: shows it and writes it.
    void takeColor(const QColor &color);

Q_SIGNALS:
    void valueEdited();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor m_color = Qt::white;
};
