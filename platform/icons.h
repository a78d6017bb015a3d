#pragma once

#include <QIcon>
#include <QPixmap>

// The application icon: a gas detector's face with a green status light, drawn at the
// usual icon sizes.
QIcon ApplicationIcon();

// The write status images, by status value: 0 not attempted (a grey dot), 1 written (a
// green tick), 2 failed (a red cross). Other values give an empty image.
QPixmap StatusImage(int status, int size = 16);
