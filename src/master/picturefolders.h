#pragma once

// Where product pictures and attached files lie. The link file names the
// picture folder the way it was written on the machine that made it
// (".\image\", "D:\data\image\"); backslashes become the folder separator
// and a relative folder is taken from the program folder. The documents
// folder is the picture folder with every "image" in its text replaced by
// "doc" (case-sensitive); for the default picture folder ".\image\" it is
// the "doc" folder under the program folder.

#include <QString>

namespace quelt {

/// A folder written with either separator, as a local folder path ending in
/// '/'; a relative one is taken from the program folder (`main_app_path`).
QString localFolder(const QString &folder);

/// The picture folder (`link_pic_path`), resolved as above.
QString pictureFolder();

/// The documents folder of attached files, resolved as above.
QString documentsFolder();

} // namespace quelt
