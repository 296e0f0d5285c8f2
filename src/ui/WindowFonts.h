// The windows are laid out for Tahoma 8 pt. Where the system lacks Tahoma
// (a Linux desktop), the metric-compatible Tahoma built into the program is
// loaded for it, so texts fit their controls.
#pragma once

void LoadWindowFonts();
