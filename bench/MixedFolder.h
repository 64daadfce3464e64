#pragma once
// A folder of benchmark entries like a user's: files and subfolders,
// numbered and non-ASCII names, and a few links (to the subfolder "target").

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Makes `folder` with `count` entries.
inline void fillMixedFolder(const std::string& folder, int count) {
    ::mkdir(folder.c_str(), 0755);
    ::mkdir((folder + "/target").c_str(), 0755);
    for (int i = 0; i < count; ++i) {
        std::string name;
        switch (i % 10) {
        case 0:
            name = "Résumé " + std::to_string(i) + ".pdf";
            break;
        case 1:
            name = "写真 " + std::to_string(i) + ".png";
            break;
        case 2:
            name = "Report " + std::to_string(i) + " (final).docx";
            break;
        case 3:
            name = "Folder " + std::to_string(i);
            break;
        default:
            name = "IMG_" + std::to_string(10000 + i) + ".jpg";
            break;
        }
        const std::string path = folder + "/" + name;
        if (i % 10 == 3) {
            ::mkdir(path.c_str(), 0755);
        } else if (i % 100 == 5) {
            if (::symlink("target", path.c_str()) != 0) std::abort();
        } else {
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd < 0) std::abort();
            ::close(fd);
        }
    }
}
