// Pictures from the application's own resources, by number.
#pragma once

class QPixmap;

namespace wendrake::ui {

// A new picture read from the resources, or nullptr when there is none of that number.
QPixmap* readApplicationPicture(int id);
// How many pictures have been read so far (each read decodes the picture again).
int applicationPictureReads();

}  // namespace wendrake::ui
