#include "document/ui/CCExportCommand.h"

namespace CCExportCommand {

namespace {

Maker &installed()
{
    static Maker maker;
    return maker;
}

} // namespace

void setMaker(Maker maker)
{
    installed() = std::move(maker);
}

QAction *make(CCDocument *document, QWidget *window)
{
    return installed() ? installed()(document, window) : nullptr;
}

} // namespace CCExportCommand
