/*
 * Supplies the dialog font family and registers it as Qt's fallback where the requested fonts are
 * missing.
 */
#include "platform/fonts.h"

#include <QFont>

#include "platform/utf8_text.h"

QString DialogFontFamily() {
    return Utf8("DejaVu Sans");
}

void InstallFontSubstitutes() {
    QFont::insertSubstitution(Utf8("Tahoma"), DialogFontFamily());
    QFont::insertSubstitution(Utf8("MS Shell Dlg"), DialogFontFamily());
}
