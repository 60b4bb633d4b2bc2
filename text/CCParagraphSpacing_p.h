#pragma once

// Reading and setting one of a paragraph style's spacings, for simple texts and text blocks.

#include "text/CCTextAttributes.h"
#include "text/CDDText.h"

#include <QTextBlockFormat>

namespace CCText {

inline float paragraphSpacing(const QTextBlockFormat &f, paragraphSpacingType t)
{
    switch (t) {
    case kLineSpacing:
        return float(lineSpacing(f));
    case kSpacingBefore:
        return float(f.topMargin());
    case kSpacingAfter:
        return float(f.bottomMargin());
    }
    return 0;
}

inline void setParagraphSpacing(QTextBlockFormat &f, paragraphSpacingType t, float v)
{
    switch (t) {
    case kLineSpacing:
        setLineSpacing(f, double(v));
        break;
    case kSpacingBefore:
        f.setTopMargin(double(v));
        break;
    case kSpacingAfter:
        f.setBottomMargin(double(v));
        break;
    }
}

} // namespace CCText
