#include "platform/fonts.h"

#include <QFont>

QString DialogFontFamily() {
    return QStringLiteral("DejaVu Sans");
}

void InstallFontSubstitutes() {
    QFont::insertSubstitution(QStringLiteral("Tahoma"), DialogFontFamily());
    QFont::insertSubstitution(QStringLiteral("MS Shell Dlg"), DialogFontFamily());
}
