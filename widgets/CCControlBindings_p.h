#pragma once

#include "widgets/CCBinding.h"

namespace lumora::detail {

// The binding of `name` for the control's class, or null when the control has none.
CCBinding *createControlBinding(QObject *control, const QString &name, KeyValueObject *object,
                                const QString &keyPath, const BindingOptions &options);

} // namespace lumora::detail
