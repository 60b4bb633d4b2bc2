#pragma once

#include <QSplitter>

// A plain splitter whose divider thickness the owner sets (1 point in the import dialogs,
// 5 in the import panes); 0 until set.
class CCSplitViewWithDivider : public QSplitter
{
    Q_OBJECT

public:
    explicit CCSplitViewWithDivider(QWidget *parent = nullptr);
    explicit CCSplitViewWithDivider(Qt::Orientation orientation, QWidget *parent = nullptr);

    double dividerThickness() const { return m_dividerWidth; }
    void setDividerWidth(double width);

private:
    double m_dividerWidth = 0;
};

// The same splitter under the product layer's name.
class CCDSplitViewWithDivider : public CCSplitViewWithDivider
{
    Q_OBJECT

public:
    using CCSplitViewWithDivider::CCSplitViewWithDivider;
};
