#pragma once

#include <QList>
#include <QString>

class QIcon;

// The pictures of the main image list: picture n of an object kind is its kind code, the others belong to
// commands and windows. Picture 0 is the program's own icon; every other picture is an icon of the icon
// theme the program sets, named in one table.

// How many pictures the list holds (numbers 0 to MainPictureCount() - 1).
int MainPictureCount();

// The icon theme name of a picture; an empty text for picture 0 and for numbers outside the list.
QString MainPictureIconName(int number);

// The program's own icon, compiled into the program.
QIcon ProgramIcon();

// Makes the program's icon theme the one QIcon::fromTheme looks in.
void UseProgramIconTheme();

// The whole list, picture n at index n.
QList<QIcon> LoadMainPictures();
