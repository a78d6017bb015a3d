#pragma once

class QCoreApplication;

// The tool speaks Russian whatever the workstation's locale: Qt's own texts (the file
// dialog's caption and buttons, Yes and No of the message boxes) are put into Russian too,
// from the toolkit's translations installed on the system. False, and Qt's English stays,
// when they are not installed.
bool InstallToolkitTranslation(QCoreApplication& application);
