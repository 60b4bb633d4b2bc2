#pragma once

#include <QProxyStyle>

// The program's style: the platform's own, except that the chevron of a tool bar or menu bar
// too narrow for its items is drawn here. The base style reads that chevron from a PNG file,
// and reading the first PNG makes Qt load every picture plug-in, which the launch should not
// wait for.
class CCApplicationStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
