#pragma once

// The version the executable carries; also the application version Qt reports.
#define VELTO_VERSION_TEXT "1.0.2+2"
