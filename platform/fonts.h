#pragma once

#include <QString>

// The family that stands in for the dialog fonts "Tahoma" and "MS Shell Dlg": a sans-serif
// family with Cyrillic glyphs.
QString DialogFontFamily();

// Maps "Tahoma" and "MS Shell Dlg" to the dialog font family for the whole application.
void InstallFontSubstitutes();
