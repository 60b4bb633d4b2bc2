#pragma once

#include <QWidget>

class QAbstractScrollArea;

// The corner above a table's vertical scroller, drawn as a 17-point header strip so that it
// continues the header.
class CCTableCornerView : public QWidget
{
    Q_OBJECT

public:
    explicit CCTableCornerView(QWidget *parent = nullptr);

    // The grey (0..255) of row k (0..16) of the strip, from the top.
    static int rowGrey(int row);
    // Puts a new corner view above the vertical scroller of a table and answers it.
    static CCTableCornerView *install(QAbstractScrollArea *table);

    QSize sizeHint() const override { return QSize(16, 17); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
