#pragma once

#include <QString>

// Who the program says it is to the services it asks (map tiles, web image search): the
// application's name and version, "Lumora/<version>" (defined with the bundle information).
QString FTUserAgent();
